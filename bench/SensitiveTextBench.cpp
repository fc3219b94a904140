#include "ai/SensitiveText.h"

#include <benchmark/benchmark.h>

using namespace vellumix;

namespace {

// What image analysis reads off a 2880 x 1800 screenshot of a desktop with an editor, a terminal
// and a mail client: 120 lines of interface labels, shell output, code and prose, and a few
// secrets among them.
VisionAnalysis screenshotAnalysis() {
    const QString texts[] = {
        "File  Edit  View  Selection  Go  Run  Terminal  Help",
        "EXPLORER    OPEN EDITORS    VELLUMIX",
        "src/ai/SensitiveText.cpp    src/ai/VisionAnalysis.h    CMakeLists.txt",
        "$ cmake --build build --target vellumix_core -j2",
        "[42/413] Building CXX object src/CMakeFiles/vellumix_core.dir/ai/Routing.cpp.o",
        "user@workstation:~/projects/vellumix$ git log --oneline | head -5",
        "1d94e76 Tests: the fake model servers' answers live in one shared header",
        "drwxr-xr-x  2 user user  4096 Jan 15 10:30 Documents",
        "-rw-r--r--  1 user user 18234 Jan 15 10:31 report-2024-01-15.pdf",
        "Qt 6.4.2, GCC 12.2.0, kernel 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC",
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.",
        "Meeting moved to 15.01.2024 at 10:30 in room 4.12, about 1,250 participants expected",
        "Total: $12,345.67 (incl. 19% VAT)   Invoice 2024-0042   Due in 30 days",
        "for (const OCRLine& line : analysis.lines) { spans.push_back(find(line)); }",
        "See https://github.com/org/repo/issues?state=open&page=2 for the discussion",
        "Downloaded 1.2 GB of 3.4 GB (35 %) - 00:12:34 remaining",
        "Inbox (24)   Sent   Drafts   Archive   Spam   Trash",
        "Re: Quarterly numbers - please review before Friday's meeting with the board",
        "Screen resolution 2880 x 1800 at 120 Hz, scaling 200 %",
        "PID   USER   PR  NI    VIRT    RES    SHR S  %CPU  %MEM     TIME+ COMMAND",
        "  1234 user   20   0 4123456 234567  98765 S  12.3   2.9   1:23.45 vellumix",
        "Settings   Appearance   Shortcuts   Assistant   About",
        "if (!kinds.testFlag(source.kind)) { continue; }",
        "The quick brown fox jumps over the lazy dog while the build finishes.",
        "commit message: Merge pull request #1234 from feature/sensitive-text",
        "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2",
        "Connected to Wi-Fi \"Office-5G\"   Signal 78 %   Battery 64 %",
        "Tuesday, 16 January 2024   09:41",
        "Build succeeded: 413 targets, 0 warnings, 2 minutes 14 seconds",
        "ThisIsAVeryLongIdentifierName = makeAnnotationCanvasViewTest();",
    };
    const QString secrets[] = {
        "From: John Doe <john.doe@example.com>   To: ops-team@company.io",
        "export AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
        "curl https://api.example.com/v1/data?access_token=abc123def456&limit=20",
        "Card: 4111 1111 1111 1111   Exp 12/27   CVC ***",
        "Call me at +44 20 7946 0958 or (555) 123-4567",
        "ssh root@203.0.113.7 -p 2222   # fe80::1%eth0",
        "Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jV",
        "STRIPE_KEY=sk_live_51HqLyjWDarjtT1zdp7dc   "
        "GITHUB_TOKEN=ghp_16C7e42F292c6912E7710c838347Ae178B4a",
    };
    VisionAnalysis analysis;
    const double lineHeight = 28;
    const double charWidth = 14;
    int row = 0;
    for (int block = 0; block < 4; ++block) {
        for (const QString& text : texts) {
            const double x = 40 + (row % 3) * 960;
            const double y = 60 + (row / 3) * 44;
            analysis.lines.push_back(
                {text, QRectF(x, y, std::min(900.0, text.size() * charWidth), lineHeight),
                 OCRLineSize::regular});
            ++row;
        }
    }
    for (int i = 0; i < 8; ++i) {
        analysis.lines[std::size_t(i * 15 + 7)].text = secrets[i];
    }
    return analysis;
}

void BM_FindSensitiveTextAllKinds(benchmark::State& state) {
    const VisionAnalysis analysis = screenshotAnalysis();
    findSensitiveText(analysis); // compiles the patterns once, as the first real call does
    std::size_t found = 0;
    for (auto _ : state) {
        const auto matches = findSensitiveText(analysis);
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["lines"] = double(analysis.lines.size());
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_FindSensitiveTextAllKinds)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
