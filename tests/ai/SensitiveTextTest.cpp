#include "ai/SensitiveText.h"

#include <QFont>
#include <QFontMetricsF>

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string_view>

using namespace vellumix;

// Readable failures: texts print as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using K = SensitiveKind;

constexpr SensitiveKinds tokenLike = K::tokenUrl | K::jwt | K::secret;

QString spanText(const QString& line, const SensitiveSpan& span) {
    return line.mid(span.start, span.length);
}

// Each line holds exactly one span of its kind, with the given text.
struct Found {
    SensitiveKind kind;
    QString line;
    QString span;
};

const Found truePositives[] = {
    {K::email, "Contact: john.doe@example.com for access", "john.doe@example.com"},
    {K::email, "first_last+tag@mail.example.co.uk", "first_last+tag@mail.example.co.uk"},
    {K::email, "To: <alice@example.org>", "alice@example.org"},
    {K::email, "mailto:ops-team@company.io.", "ops-team@company.io"},
    {K::email, "From: Bob (bob.smith42@gmail.com)", "bob.smith42@gmail.com"},
    {K::email, "ADMIN@EXAMPLE.DE", "ADMIN@EXAMPLE.DE"},
    {K::email, "user@sub-domain.example.museum wrote:", "user@sub-domain.example.museum"},
    {K::email, "Reply-To: a.b@c.io,", "a.b@c.io"},
    {K::email, "OCR read jane.roe@ example.com", "jane.roe@ example.com"},

    {K::tokenUrl, "GET https://api.example.com/v1/data?access_token=abc123def456 200",
     "https://api.example.com/v1/data?access_token=abc123def456"},
    {K::tokenUrl, "https://user:hunter2@db.example.com:5432/app",
     "https://user:hunter2@db.example.com:5432/app"},
    {K::tokenUrl, "Open https://example.com/cb#access_token=ya29.a0AfH6SM&expires_in=3600.",
     "https://example.com/cb#access_token=ya29.a0AfH6SM&expires_in=3600"},
    {K::tokenUrl, "https://b.s3.amazonaws.com/o.png?X-Amz-Signature=abcd1234ef&X-Amz-Expires=300",
     "https://b.s3.amazonaws.com/o.png?X-Amz-Signature=abcd1234ef&X-Amz-Expires=300"},
    {K::tokenUrl, "postgres://admin:s3cretpw@10.0.0.5/db", "postgres://admin:s3cretpw@10.0.0.5/db"},
    {K::tokenUrl, "key at https://example.com/?api_key=XYZ123456 here",
     "https://example.com/?api_key=XYZ123456"},
    {K::tokenUrl, "example.com/login?session=abcdef123 (expires)",
     "example.com/login?session=abcdef123"},
    {K::tokenUrl, "(see https://hooks.example.com/x?sig=deadbeef)",
     "https://hooks.example.com/x?sig=deadbeef"},
    {K::tokenUrl, "www.example.com/auth?code=4AX4Xfwq", "www.example.com/auth?code=4AX4Xfwq"},

    {K::ipAddress, "Server at 192.168.1.1 is up", "192.168.1.1"},
    {K::ipAddress, "inet 10.0.0.255/24 brd", "10.0.0.255"},
    {K::ipAddress, "Mask: 255.255.255.0.", "255.255.255.0"},
    {K::ipAddress, "ssh root@203.0.113.7", "root@203.0.113.7"},
    {K::ipAddress, "upstream 1.2.3.4:443", "1.2.3.4"},
    {K::ipAddress, "inet6 fe80::1%lo0 prefixlen 64", "fe80::1%lo0"},
    {K::ipAddress, "2001:db8:85a3::8a2e:370:7334", "2001:db8:85a3::8a2e:370:7334"},
    {K::ipAddress, "2001:0db8:85a3:0000:0000:8a2e:0370:7334",
     "2001:0db8:85a3:0000:0000:8a2e:0370:7334"},
    {K::ipAddress, "mapped ::ffff:192.0.2.128", "::ffff:192.0.2.128"},
    {K::ipAddress, "listening on [::1]:8080", "::1"},

    {K::phoneNumber, "+1 (555) 123-4567", "+1 (555) 123-4567"},
    {K::phoneNumber, "Tel. +44 20 7946 0958", "+44 20 7946 0958"},
    {K::phoneNumber, "+49 30 12345678", "+49 30 12345678"},
    {K::phoneNumber, "+33 1 23 45 67 89", "+33 1 23 45 67 89"},
    {K::phoneNumber, "+4915112345678", "+4915112345678"},
    {K::phoneNumber, "Call (555) 123-4567 now", "(555) 123-4567"},
    {K::phoneNumber, "555-123-4567", "555-123-4567"},
    {K::phoneNumber, "555.123.4567", "555.123.4567"},
    {K::phoneNumber, "020 7946 0958", "020 7946 0958"},
    {K::phoneNumber, "Mobil: 0171 1234567", "0171 1234567"},
    {K::phoneNumber, "Tel:555-1234.", "555-1234"},
    {K::phoneNumber, "Fax 030/1234567", "030/1234567"},

    {K::cardNumber, "4111 1111 1111 1111", "4111 1111 1111 1111"},
    {K::cardNumber, "Card: 4111-1111-1111-1111 exp 12/27", "4111-1111-1111-1111"},
    {K::cardNumber, "4111111111111111", "4111111111111111"},
    {K::cardNumber, "MC 5555 5555 5555 4444", "5555 5555 5555 4444"},
    {K::cardNumber, "Amex 3782 822463 10005", "3782 822463 10005"},
    {K::cardNumber, "6011 1111 1111 1117", "6011 1111 1111 1117"},
    {K::cardNumber, "4012888888881881.", "4012888888881881"},
    {K::cardNumber, "2223 0031 2200 3222", "2223 0031 2200 3222"},
    {K::cardNumber, "4111 11 11 1111 1111", "4111 11 11 1111 1111"},
    {K::cardNumber, "Diners 3056 9309 0259 04", "3056 9309 0259 04"},

    {K::jwt,
     "Bearer eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jV",
     "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jV"},
    {K::jwt, "id_token=eyJhbGciOiJub25lIn0.eyJzdWIiOiJib2IifQ.",
     "eyJhbGciOiJub25lIn0.eyJzdWIiOiJib2IifQ."},

    {K::secret, "STRIPE_KEY sk_live_51HqLyjWDarjtT1zdp7dc", "sk_live_51HqLyjWDarjtT1zdp7dc"},
    {K::secret, "export GITHUB_TOKEN=ghp_16C7e42F292c6912E7710c838347Ae178B4a",
     "ghp_16C7e42F292c6912E7710c838347Ae178B4a"},
    {K::secret, "aws_access_key_id = AKIAIOSFODNN7EXAMPLE", "AKIAIOSFODNN7EXAMPLE"},
    {K::secret, "aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
     "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"},
    {K::secret, "Secret access key wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY",
     "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"},
    {K::secret, "sha d41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427e"},
    {K::secret, "DB_PASSWORD=hunter22", "hunter22"},
    {K::secret, R"("password": "correct-horse-battery",)", "correct-horse-battery"},
    {K::secret, "Authorization: Bearer abcdef0123456789XYZ", "abcdef0123456789XYZ"},
    {K::secret, "key AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY",
     "AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY"},
    {K::secret, "SLACK=xoxb-2345678901-abcdefABCDEF", "xoxb-2345678901-abcdefABCDEF"},
    {K::secret, "-----BEGIN RSA PRIVATE KEY-----", "-----BEGIN RSA PRIVATE KEY-----"},
    {K::secret, "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7",
     "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7"},
    {K::secret, "token: a8Fk2LmQ9xZr7TbW", "a8Fk2LmQ9xZr7TbW"},
    {K::secret, "id Q29uZ3JhdHVsYXRpb25zIHlvdSBmb3VuZA== ok",
     "Q29uZ3JhdHVsYXRpb25zIHlvdSBmb3VuZA=="},
};

// As OCR reads them off terminals and dialogs: '@' as '©', spaces around dots, colons and
// underscores, underscores read as spaces or bars, capitals read in lower case, keys cut by
// spaces, and junk before a line.
const Found ocrReadings[] = {
    {K::email, "Jane Doe <omar.rossi91@example. com>", "omar.rossi91@example. com"},
    {K::email, "From: lena.berg45©mailbox.org", "lena.berg45©mailbox.org"},
    {K::tokenUrl, "DATABASE _URL=postgres: //app : 5GBw90yqoyb@100. 253.173.73:5432/orders",
     "postgres: //app : 5GBw90yqoyb@100. 253.173.73:5432/orders"},
    {K::tokenUrl, "IDATABASE_URL=postgres://app :MUIM89KGhf0@115.212.156.180:5432/orders",
     "postgres://app :MUIM89KGhf0@115.212.156.180:5432/orders"},
    {K::ipAddress, "from 137 .72.222.168 failed", "137 .72.222.168"},
    {K::ipAddress, "$ ssh deploy@101.58. 239.251", "deploy@101.58. 239.251"},
    {K::jwt,
     "Bearer eyJhbGci0iJIUZI1NiJ9.eyJzdWIi0iI3NzgxODci0X0 . 7Kxej cCDTUVOGF58F4zGYn7\" https://a",
     "eyJhbGci0iJIUZI1NiJ9.eyJzdWIi0iI3NzgxODci0X0 . 7Kxej cCDTUVOGF58F4zGYn7"},
    {K::secret, "JAWS _ACCESS_KEY_ID=AKIA7X5LPINIE7IV44A0", "AKIA7X5LPINIE7IV44A0"},
    {K::secret, "id AKlA7X5LPJNIE7IV44ao", "AKlA7X5LPJNIE7IV44ao"},
    {K::secret, "AWS SECRET | ACCESS , KEY=3DgAQmHZcb+HeuEvZj Cr/mLFonHMqz1nFsZgrORZ",
     "3DgAQmHZcb+HeuEvZj Cr/mLFonHMqz1nFsZgrORZ"},
    {K::secret, "GITHUB TOKEN=ghp | GrzKLhYHuHtNNi7bOTyHIaZeGbgJH7 j 3wC30",
     "ghp | GrzKLhYHuHtNNi7bOTyHIaZeGbgJH7 j 3wC30"},
    {K::secret, "token ghp GrzKLhYHuHtNNi7bOTyHIaZeGbgJH7xyz",
     "ghp GrzKLhYHuHtNNi7bOTyHIaZeGbgJH7xyz"},
    {K::secret, "key sk_live_51HqLyjWDarjtT1zdp7dc and then Some", "sk_live_51HqLyjWDarjtT1zdp7dc"},
    {K::secret, "the key sk_live_nabWZru8pBqm8f]VJBJvwrzW.", "sk_live_nabWZru8pBqm8f]VJBJvwrzW."},
    {K::secret, "rotated the key sk_live_ VP2Z8VBDZiBWBp7V7WYS5Kox4.",
     "sk_live_ VP2Z8VBDZiBWBp7V7WYS5Kox4"},
    {K::secret, "rotated the key sk_live NEaYYUwwySNUe34a93Fph8az.",
     "sk_live NEaYYUwwySNUe34a93Fph8az"},
    {K::secret, "|aws_secret_access_key = Nh/KUIdR706 lwh2AKtz+FzoXdrG",
     "Nh/KUIdR706 lwh2AKtz+FzoXdrG"},
};

// Each line holds nothing of its kind.
struct Ignored {
    SensitiveKind kind;
    QString line;
};

const Ignored falsePositives[] = {
    {K::email, "@username mentioned you"},
    {K::email, "ssh user@localhost"},
    {K::email, "icon@2x.png"},
    {K::email, "name@ is incomplete"},
    {K::email, "foo@bar"},
    {K::email, "a@b.c"},
    {K::email, "npm i vellumix@1.2.3"},
    {K::email, "john at example dot com"},
    {K::email, "Follow us @example.app"},

    {K::tokenUrl, "https://example.com/search?q=token"},
    {K::tokenUrl, "https://docs.example.com/api-keys#create"},
    {K::tokenUrl, "https://example.com/?key="},
    {K::tokenUrl, "https://user@host.com/path"},
    {K::tokenUrl, "https://example.com/page?id=42&lang=en"},
    {K::tokenUrl, "http://localhost:8080/"},
    {K::tokenUrl, "https://github.com/org/repo/blob/main/token.cpp"},
    {K::tokenUrl, "https://example.com/?monkey=banana"},
    {K::tokenUrl, "https://example.com/?token={token}"},
    {K::tokenUrl, "https://example.com/?code=ab"},

    {K::ipAddress, "Version 1.2.3"},
    {K::ipAddress, "release v1.2.3.4"},
    {K::ipAddress, "version 2.0.1.3"},
    {K::ipAddress, "Build 10.0.22621.2428"},
    {K::ipAddress, "256.1.1.1"},
    {K::ipAddress, "1.2.3.4.5"},
    {K::ipAddress, "192.168.1"},
    {K::ipAddress, "192.168.01.1"},
    {K::ipAddress, "at 12:30:45"},
    {K::ipAddress, "ether 00:1A:2B:3C:4D:5E"},
    {K::ipAddress, "std::vector<int> Note:: x"},
    {K::ipAddress, "pi 3.14159"},

    {K::phoneNumber, "2024-01-15"},
    {K::phoneNumber, "Due 15.01.2024"},
    {K::phoneNumber, "01/15/2024"},
    {K::phoneNumber, "12:30:45"},
    {K::phoneNumber, "version 10.0.19041"},
    {K::phoneNumber, "1.2.3"},
    {K::phoneNumber, "$1,234.56"},
    {K::phoneNumber, "12 345 678 items"},
    {K::phoneNumber, "€ 912 345 678"},
    {K::phoneNumber, "1999-2001"},
    {K::phoneNumber, "ISBN 978-3-16-148410-0"},
    {K::phoneNumber, "Order 1234567"},
    {K::phoneNumber, "192.168.100.200"},
    {K::phoneNumber, "+1234567 -890"},
    {K::phoneNumber, "10:30 - 11:45"},
    {K::phoneNumber, "12.34.567"},

    {K::cardNumber, "4111 1111 1111 1112"},
    {K::cardNumber, "1234 5678 1234 5670"},
    {K::cardNumber, "0000 0000 0000 0000"},
    {K::cardNumber, "Order 9876543210123"},
    {K::cardNumber, "7992739871300"},
    {K::cardNumber, "4111 1111 1111 1111 1111 11"},
    {K::cardNumber, "IBAN DE89 3704 0044 0532 0130 00"},
    {K::cardNumber, "+4111111111111111"},
    {K::cardNumber, "4111 1111 1111"},

    {K::jwt, "eyJ"},
    {K::jwt, "eyJhbGciOiJIUzI1NiJ9"},
    {K::jwt, "eyes.are.blue"},
    {K::jwt, "eyJ.abc.def"},

    {K::secret, "internationalization"},
    {K::secret, "AnnotationCanvasViewTest.cpp"},
    {K::secret, "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6"},
    {K::secret, "ThisIsAVeryLongIdentifierName"},
    {K::secret, "getElementsByTagName('div')"},
    {K::secret, "https://github.com/org/repo/blob/main/src/ai/SensitiveText.cpp"},
    {K::secret, "The quick brown fox jumps over the lazy dog"},
    {K::secret, "XCB_XTEST_FAKE_INPUT_REQUEST"},
    {K::secret, "NSWindowDidBecomeKeyNotification"},
    {K::secret, "screenshot-2024-01-15-123456.png"},
    {K::secret, "/home/user/Documents/Screenshots/Annual_Report_2024"},
    {K::secret, "Password: Required"},
    {K::secret, "Password: ********"},
    {K::secret, "token: expired"},
    {K::secret, "ffffffffffffffff0000000000000000"},
    {K::secret, "12345678901234567890123"},
    {K::secret, "--enable-experimental-features"},
    {K::secret, "sk-learn-classification-model"},
    {K::secret, "Donaudampfschifffahrtsgesellschaft"},
    {K::secret, "x264encoderSettingsDialog"},
    {K::secret, "base64EncodedStringForDisplay"},
    {K::secret, "kube-system   coredns-5d78c9869d-7xk2p   1/1   Running"},
    {K::secret, "Your password: is required to continue"},
    {K::secret, "compass: 12 km north"},
    {K::secret, "MONKEY=Banana 42"},
    {K::secret, "SESSION_TOKEN=please replace this"},
    {K::email, "Write to team@example. Then call"},
};

TEST(SensitivePatterns, FindTheTruePositives) {
    std::vector<Found> all(std::begin(truePositives), std::end(truePositives));
    all.insert(all.end(), std::begin(ocrReadings), std::end(ocrReadings));
    for (const Found& found : all) {
        const auto spans = findSensitiveSpans(found.line, found.kind);
        ASSERT_EQ(spans.size(), 1u) << found.line.toStdString();
        EXPECT_EQ(spans[0].kind, found.kind) << found.line.toStdString();
        EXPECT_EQ(spanText(found.line, spans[0]).toStdString(), found.span.toStdString())
            << found.line.toStdString();
    }
}

TEST(SensitivePatterns, IgnoreTheLookalikes) {
    for (const Ignored& ignored : falsePositives) {
        const auto spans = findSensitiveSpans(ignored.line, ignored.kind);
        EXPECT_TRUE(spans.empty()) << ignored.line.toStdString() << " → "
                                   << spanText(ignored.line, spans[0]).toStdString();
    }
}

TEST(SensitivePatterns, OrdinaryScreenTextHoldsNothing) {
    const QString lines[] = {
        "File  Edit  View  Selection  Go  Run  Terminal  Help",
        "$ cmake --build build --target vellumix_core -j2",
        "[42/413] Building CXX object src/CMakeFiles/vellumix_core.dir/ai/Routing.cpp.o",
        "Meeting moved to 15.01.2024 at 10:30 - room 4.12, about 1,250 participants",
        "Total: $12,345.67 (incl. 19% VAT)  Invoice 2024-0042",
        "Qt 6.4.2, GCC 12.2.0, kernel 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC",
        "drwxr-xr-x  2 user user  4096 Jan 15 10:30 Documents",
        "Screen resolution 2880 x 1800 at 120 Hz, scaling 200 %",
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.",
        "See https://github.com/org/repo/issues?state=open&page=2 for details",
        "commit message: Merge pull request #1234 from feature/sensitive-text",
        "Downloaded 1.2 GB of 3.4 GB (35 %) — 00:12:34 remaining",
    };
    for (const QString& line : lines) {
        const auto spans = findSensitiveSpans(line);
        EXPECT_TRUE(spans.empty())
            << line.toStdString() << " → " << spanText(line, spans[0]).toStdString();
    }
}

TEST(SensitiveMerge, OverlapsBecomeOneSpanWithTheMostSpecificKind) {
    // URL with token, JWT and an "e-mail" (pw@example.com) on top of each other.
    const QString url =
        "https://u:pw@example.com/?access_token=eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0."
        "abcDEF123";
    const QString line = "open " + url + " now";
    auto spans = findSensitiveSpans(line);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], (SensitiveSpan{K::jwt, 5, int(url.size())}));

    spans = findSensitiveSpans(line, K::tokenUrl | K::email);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], (SensitiveSpan{K::tokenUrl, 5, int(url.size())}));

    // A known prefix, an assignment and high entropy on one key: one secret.
    spans = findSensitiveSpans("GITHUB_TOKEN=ghp_16C7e42F292c6912E7710c838347Ae178B4a");
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], (SensitiveSpan{K::secret, 13, 40}));

    // Separate findings stay separate, in text order.
    const QString two = "bob@example.com, 10.1.2.3 and +44 20 7946 0958";
    spans = findSensitiveSpans(two);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spanText(two, spans[0]), "bob@example.com");
    EXPECT_EQ(spans[1].kind, K::ipAddress);
    EXPECT_EQ(spans[2].kind, K::phoneNumber);
    EXPECT_TRUE(findSensitiveSpans(two, {}).empty());
}

OCRLine line(const QString& text, const QRectF& rect) {
    return OCRLine{text, rect, OCRLineSize::regular};
}

// The box a span really takes when `text` is drawn in `family` at 20 px, and the line's.
std::pair<QRectF, OCRLine> drawnSpan(const QString& family, const QString& text, int start,
                                     int length) {
    QFont font(family);
    font.setPixelSize(20);
    const QFontMetricsF metrics(font);
    const double left = metrics.horizontalAdvance(text.left(start));
    const double right = metrics.horizontalAdvance(text.left(start + length));
    const OCRLine drawn =
        line(text, QRectF(40, 100, metrics.horizontalAdvance(text), metrics.height()));
    return {QRectF(40 + left, 100, right - left, metrics.height()), drawn};
}

TEST(SensitiveBoxes, SpanBoxesCoverTheDrawnTextInProportionalAndMonospacedFaces) {
    const struct {
        const char* text;
        const char* secret;
    } cases[] = {
        {"Signed in as jane.doe@example.com", "jane.doe@example.com"},
        {"Last login from 192.168.10.24 on Tuesday", "192.168.10.24"},
        {"API key  sk_live_51HqLyjWDarjtT1zdp7dc", "sk_live_51HqLyjWDarjtT1zdp7dc"},
        {"mmmm WWWW export TOKEN=ghp_16C7e42F292c6912E7710c838347Ae178B4a and more text", "ghp_"},
        {"illi.jl,il;ll ii 4242 4242 4242 4242 MMMWWWMMM", "4242 4242 4242 4242"},
    };
    for (const QString family : {"DejaVu Sans", "DejaVu Sans Mono", "Liberation Serif"}) {
        for (const auto& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            const int start = int(text.indexOf(QString::fromUtf8(c.secret)));
            const int length = c.secret == std::string_view("ghp_") ? 40 : int(strlen(c.secret));
            const auto [truth, drawn] = drawnSpan(family, text, start, length);
            const QRectF box = sensitiveSpanRect(drawn, start, length);
            EXPECT_TRUE(box.contains(truth))
                << family.toStdString() << ": " << c.text << " box " << box.left() << "…"
                << box.right() << " text " << truth.left() << "…" << truth.right();
            // And it stays a box around the span, not the line.
            EXPECT_LT(box.width(), drawn.rect.width() * 0.85) << c.text;
        }
    }
}

TEST(SensitiveBoxes, RedactionAreasReachBelowTheLettersWithinThePicture) {
    EXPECT_EQ(redactionAreaFor(QRectF(100, 50, 200, 20), QSize(800, 600)), QRectF(98, 45, 204, 30));
    EXPECT_EQ(redactionAreaFor(QRectF(0, 590, 50, 8), QSize(800, 600)), QRectF(0, 588, 52, 12));
    // Lines set tightly above and below keep their letters; lines beside it or overlapping it
    // (its own) do not hold it back.
    const std::vector<QRectF> lines{QRectF(120, 28, 100, 19), QRectF(90, 72, 50, 20),
                                    QRectF(310, 40, 80, 20), QRectF(100, 48, 300, 24)};
    EXPECT_EQ(redactionAreaFor(QRectF(100, 50, 200, 20), QSize(800, 600), lines),
              QRectF(98, 47, 204, 25));
    // A descender above reaching into the box: no growth past the box on that side.
    EXPECT_EQ(redactionAreaFor(QRectF(100, 50, 200, 20), QSize(800, 600), {QRectF(0, 30, 200, 22)}),
              QRectF(98, 50, 204, 25));
}

TEST(SensitiveBoxes, SpanBoxesAreClampedAndLongSpansTakeTheLine) {
    // 33 characters over 330 pixels.
    const OCRLine contact = line("Contact: john.doe@example.com now", QRectF(100, 50, 330, 20));
    const QRectF start = sensitiveSpanRect(contact, 0, 7);
    EXPECT_EQ(start.left(), 100);
    EXPECT_EQ(sensitiveSpanRect(contact, 26, 7).right(), 430);
    EXPECT_EQ(start.top(), 50);
    EXPECT_EQ(start.height(), 20);
    // 80 % of the characters or more: the whole line.
    EXPECT_LT(sensitiveSpanRect(contact, 0, 26).width(), 330);
    EXPECT_EQ(sensitiveSpanRect(contact, 0, 27), contact.rect);
    // A rect given right to left is the same line.
    const OCRLine flipped = line(contact.text, QRectF(430, 70, -330, -20));
    EXPECT_EQ(sensitiveSpanRect(flipped, 9, 20), sensitiveSpanRect(contact, 9, 20));
    EXPECT_EQ(sensitiveSpanRect(line("", QRectF(1, 2, 3, 4)), 0, 0), QRectF(1, 2, 3, 4));
}

// A line as the engine boxes it: 10-pixel glyphs from x = 100, words between spaces.
OCRLine boxedLine(const QString& text) {
    OCRLine boxed = line(text, QRectF(100, 50, 10 * text.size(), 20));
    int start = 0;
    for (const QString& word : text.split(u' ')) {
        boxed.words.push_back(
            {start, int(word.size()), QRectF(100 + 10 * start, 52, 10 * word.size(), 16)});
        for (int i = start; i < start + word.size(); ++i) {
            boxed.glyphs.push_back({i, 1, QRectF(101 + 10 * i, 52, 8, 16)});
        }
        start += int(word.size()) + 1;
    }
    return boxed;
}

TEST(SensitiveBoxes, EngineBoxesReachFromTheFirstGlyphToTheLast) {
    // "KEY=wJalr…" is one word: the key's box starts half a character before its own first
    // glyph, whatever the characters' widths, and ends at the word's edge.
    OCRLine env = boxedLine("AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG");
    EXPECT_EQ(sensitiveSpanRect(env, 22, 21), QRectF(QPointF(316, 52), QPointF(530, 68)));
    // Even where the last glyph's box falls short of it.
    env.glyphs.back().rect.setRight(520);
    EXPECT_EQ(sensitiveSpanRect(env, 22, 21).right(), 530);
    // Brackets and stops glued to a span are covered with it, to the word's edges.
    EXPECT_EQ(sensitiveSpanRect(boxedLine("mail (jane@x.io). ok"), 6, 9),
              QRectF(QPointF(150, 52), QPointF(270, 68)));
    // Words without glyphs count whole; a character of the span in no word falls back to the
    // estimate, within the line.
    OCRLine words = boxedLine("mail jane@example.com now");
    words.glyphs.clear();
    EXPECT_EQ(sensitiveSpanRect(words, 5, 16), QRectF(QPointF(150, 52), QPointF(310, 68)));
    words.words.erase(words.words.begin() + 1);
    const QRectF estimate = sensitiveSpanRect(words, 5, 16);
    EXPECT_GE(estimate.left(), 100);
    EXPECT_LE(estimate.right(), 350);
}

TEST(SensitiveBoxes, ValuesBesideCredentialLabelsInForms) {
    VisionAnalysis form;
    form.lines = {
        line("Password:", QRectF(10, 10, 80, 16)),  line("tdSe11FqoMH", QRectF(120, 10, 100, 16)),
        line("User name:", QRectF(10, 40, 80, 16)), line("admin", QRectF(120, 40, 50, 16)),
        line("API key", QRectF(10, 70, 60, 16)),    line("Required", QRectF(120, 70, 70, 16))};
    // A field the engine was unsure of counts too, after the lines.
    form.doubtfulLines = {line("Secret key:", QRectF(10, 100, 80, 16)),
                          line("Xq9-Rt2mKv", QRectF(120, 100, 90, 16))};
    const auto matches = findSensitiveText(form);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0], (SensitiveMatch{K::secret, 1, 0, 11, form.lines[1].rect}));
    EXPECT_EQ(matches[1].lineIndex, 7);
    EXPECT_EQ(analysisLine(form, 7).text, "Xq9-Rt2mKv");
    EXPECT_TRUE(findSensitiveText(form, K::email).empty());
    for (const char* label : {"Password", "API key:", "Access token", "passphrase :", "Secret"}) {
        EXPECT_TRUE(isCredentialLabel(QString::fromUtf8(label))) << label;
    }
    for (const char* other : {"Password reset link", "Keyboard", "Tokens used: 12", ""}) {
        EXPECT_FALSE(isCredentialLabel(QString::fromUtf8(other))) << other;
    }
}

TEST(SensitiveBoxes, MatchesNameTheirLineAndSpan) {
    VisionAnalysis analysis;
    analysis.lines = {line("Settings", QRectF(0, 0, 80, 20)),
                      line("Contact: john.doe@example.com now", QRectF(100, 50, 330, 20)),
                      line("4111 1111 1111 1111", QRectF(10, 90, 190, 18))};
    const auto matches = findSensitiveText(analysis);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0],
              (SensitiveMatch{K::email, 1, 9, 20, sensitiveSpanRect(analysis.lines[1], 9, 20)}));
    EXPECT_EQ(matches[1], (SensitiveMatch{K::cardNumber, 2, 0, 19, QRectF(10, 90, 190, 18)}));
    EXPECT_TRUE(findSensitiveText(analysis, K::phoneNumber).empty());
}

struct Request {
    const char* query;
    SensitiveKinds kinds;
    bool redaction;
};

TEST(SensitiveRequests, KindsAndVerbsFromPlainLanguage) {
    const Request requests[] = {
        {"redact the email addresses", K::email, true},
        {"Hide phone numbers and IPs", K::phoneNumber | K::ipAddress, true},
        {"blur all secrets", tokenLike, true},
        {"remove the API keys", tokenLike, true},
        {"Black out the credit card numbers", K::cardNumber, true},
        {"pixelate links", K::tokenUrl, true},
        {"mask passwords and JWTs", tokenLike, true},
        {"anonymize the e-mail addresses and phone numbers", K::email | K::phoneNumber, true},
        {"redact everything sensitive", allSensitiveKinds, true},
        {"hide private info", allSensitiveKinds, true},
        {"redact this", allSensitiveKinds, true},
        {"Censor!", allSensitiveKinds, true},
        {"redact everything except the IP addresses",
         allSensitiveKinds & ~SensitiveKinds(K::ipAddress), true},
        {"hide emails but not phone numbers", K::email, true},
        {"blur the background", {}, false},
        {"hide the toolbar", {}, false},
        {"remove the arrow", {}, false},
        // Removing a drawn thing is an annotation edit, whatever it is near.
        {"remove the box around the email", K::email, false},
        {"erase the link annotation", K::tokenUrl, false},
        {"cover the emails with a box", K::email, true},
        {"what is the IP address?", K::ipAddress, false},
        {"", {}, false},
    };
    for (const Request& request : requests) {
        EXPECT_EQ(sensitiveKindsForRequest(request.query), request.kinds) << request.query;
        EXPECT_EQ(isRedactionRequest(request.query), request.redaction) << request.query;
    }
}

// Garbage, huge and degenerate lines: no crash, no runaway matching, spans inside their text and
// boxes inside their lines.
TEST(SensitiveRobustness, GarbageLinesStayInsideTheirBoxes) {
    std::mt19937 random(20240115);
    const QString alphabet = "0123456789abcdefABCDEFxyz@.:/?=&+-_ %#()[]{}\"'eyJ";
    VisionAnalysis analysis;
    const QString pathological[] = {
        QString(10000, u'1'),
        QString("1.").repeated(5000),
        QString("a@").repeated(5000),
        QString(10000, u':'),
        QString("ab12").repeated(2500),
        QString("+1 ").repeated(3300),
        QString("eyJa.").repeated(2000),
        QString("https://").repeated(1250),
        QString("4111 ").repeated(2000),
        QString("x=").repeated(5000),
    };
    for (const QString& text : pathological) {
        analysis.lines.push_back(line(text, QRectF(0, 0, 2880, 20)));
    }
    for (int i = 0; i < 200; ++i) {
        QString text;
        const int length = i % 20 == 0 ? 10000 : int(random() % 120);
        for (int c = 0; c < length; ++c) {
            const unsigned pick = random() % 10;
            if (pick == 0) {
                text += QChar(char16_t(0xD800 + random() % 0x800)); // lone surrogates
            } else if (pick == 1) {
                text += QChar(char16_t(random() % 0xD800));
            } else {
                text += alphabet[random() % alphabet.size()];
            }
        }
        const double width = (random() % 4 == 0) ? 0 : double(random() % 3000) - 300;
        analysis.lines.push_back(line(text, QRectF(double(random() % 2880), double(random() % 1800),
                                                   width, double(random() % 40))));
    }
    analysis.lines.push_back(line("john@example.com", QRectF()));

    const auto matches = findSensitiveText(analysis);
    EXPECT_FALSE(matches.empty());
    for (const SensitiveMatch& match : matches) {
        ASSERT_GE(match.lineIndex, 0);
        ASSERT_LT(match.lineIndex, int(analysis.lines.size()));
        const OCRLine& owner = analysisLine(analysis, match.lineIndex);
        EXPECT_GE(match.start, 0);
        EXPECT_GT(match.length, 0);
        EXPECT_LE(match.start + match.length, owner.text.size());
        const QRectF box = owner.rect.normalized();
        EXPECT_GE(match.rect.left(), box.left() - 1e-6);
        EXPECT_LE(match.rect.right(), box.right() + 1e-6);
        EXPECT_GE(match.rect.top(), box.top() - 1e-6);
        EXPECT_LE(match.rect.bottom(), box.bottom() + 1e-6);
        EXPECT_GE(match.rect.width(), 0);
    }
}

} // namespace
