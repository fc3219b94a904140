#include "SensitiveText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

// Every pattern of sensitive text lives in this file: the table of regular expressions below
// and the checks that confirm or reject what they match.

namespace vellumix {

namespace {

// --- Character helpers -----------------------------------------------------------------------

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isAsciiLower(QChar c) {
    return c >= u'a' && c <= u'z';
}
bool isAsciiUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}
bool isAsciiLetter(QChar c) {
    return isAsciiLower(c) || isAsciiUpper(c);
}
bool isAsciiAlnum(QChar c) {
    return isAsciiLetter(c) || isAsciiDigit(c);
}
bool isVowel(QChar c) {
    return QStringView(u"aeiouyAEIOUY").contains(c);
}

// Whether `word` is one of `words`, ignoring case.
bool isOneOf(QStringView word, std::initializer_list<QStringView> words) {
    return std::any_of(words.begin(), words.end(), [&](QStringView candidate) {
        return word.compare(candidate, Qt::CaseInsensitive) == 0;
    });
}

struct ClassCounts {
    int lower = 0;
    int upper = 0;
    int digits = 0;
    int other = 0;

    int letterDigitClasses() const { return (lower > 0) + (upper > 0) + (digits > 0); }
};

ClassCounts countClasses(QStringView text) {
    ClassCounts counts;
    for (QChar c : text) {
        if (isAsciiLower(c)) {
            ++counts.lower;
        } else if (isAsciiUpper(c)) {
            ++counts.upper;
        } else if (isAsciiDigit(c)) {
            ++counts.digits;
        } else {
            ++counts.other;
        }
    }
    return counts;
}

// Shannon entropy in bits per character.
double shannonEntropy(QStringView text) {
    if (text.isEmpty()) {
        return 0;
    }
    std::array<int, 128> ascii{};
    int nonAscii = 0;
    for (QChar c : text) {
        if (c.unicode() < 128) {
            ++ascii[c.unicode()];
        } else {
            ++nonAscii; // counted as one symbol: the candidates here are ASCII anyway
        }
    }
    const double n = double(text.size());
    double bits = 0;
    auto add = [&](int count) {
        if (count > 0) {
            const double p = count / n;
            bits -= p * std::log2(p);
        }
    };
    std::for_each(ascii.begin(), ascii.end(), add);
    add(nonAscii);
    return bits;
}

// The share of a token's letters and digits lying in pronounceable pieces. Pieces are cut at
// non-alphanumerics, between letters and digits, before a capital after a lower-case letter and
// before the last capital of a run followed by lower case (HTMLParser → HTML, Parser). A piece is
// pronounceable when it has at least 3 letters of which 20–80 % are vowels, and is not wedged
// between digits ("9xkq4"); a run of capitals longer than 5 only when it stands alone
// (CONSTANT_CASE), since random upper-case runs glued to digits or lower case are vowel-rich by
// chance. Digit runs standing alone (dates, versions, counters in file names) are left out of
// the share.
double wordShare(QStringView token) {
    int counted = 0;
    int wordy = 0;
    qsizetype i = 0;
    while (i < token.size()) {
        if (!isAsciiAlnum(token[i])) {
            ++i;
            continue;
        }
        qsizetype partEnd = i;
        while (partEnd < token.size() && isAsciiAlnum(token[partEnd])) {
            ++partEnd;
        }
        const QStringView part = token.sliced(i, partEnd - i);
        qsizetype p = 0;
        while (p < part.size()) {
            qsizetype q = p + 1;
            if (isAsciiDigit(part[p])) {
                while (q < part.size() && isAsciiDigit(part[q])) {
                    ++q;
                }
            } else if (isAsciiUpper(part[p])) {
                while (q < part.size() && isAsciiUpper(part[q])) {
                    ++q;
                }
                if (q - p == 1) {
                    while (q < part.size() && isAsciiLower(part[q])) {
                        ++q;
                    }
                } else if (q < part.size() && isAsciiLower(part[q])) {
                    --q;
                }
            } else {
                while (q < part.size() && isAsciiLower(part[q])) {
                    ++q;
                }
            }
            const QStringView piece = part.sliced(p, q - p);
            const bool whole = piece.size() == part.size();
            const bool betweenDigits =
                p > 0 && isAsciiDigit(part[p - 1]) && q < part.size() && isAsciiDigit(part[q]);
            p = q;
            if (isAsciiDigit(piece[0])) {
                if (!whole) {
                    counted += int(piece.size());
                }
                continue;
            }
            counted += int(piece.size());
            const bool capitals = piece.size() > 1 && isAsciiUpper(piece[1]);
            if (piece.size() < 3 || betweenDigits || (capitals && piece.size() > 5 && !whole)) {
                continue;
            }
            const double vowels =
                double(std::count_if(piece.begin(), piece.end(), isVowel)) / piece.size();
            if (vowels >= 0.2 && vowels <= 0.8) {
                wordy += int(piece.size());
            }
        }
        i = partEnd;
    }
    return counted > 0 ? double(wordy) / counted : 1.0;
}

// --- Checks: each confirms a match, possibly narrowing its span, or rejects it ----------------

using Check = bool (*)(QStringView text, qsizetype& start, qsizetype& length);

// E-mail: "icon@2x.png" has the shape of an address but ends in a file extension.
bool checkEmail(QStringView text, qsizetype& start, qsizetype& length) {
    const QStringView address = text.sliced(start, length);
    const QStringView tld = address.sliced(address.lastIndexOf(u'.') + 1);
    return !isOneOf(tld, {u"png", u"jpg", u"jpeg", u"gif", u"svg", u"webp", u"bmp", u"ico", u"tif",
                          u"tiff", u"heic", u"pdf", u"txt", u"log", u"json", u"xml", u"yaml",
                          u"yml", u"html"});
}

// Query and fragment parameters whose value is a credential, compared lower-cased without
// '-', '_' and '.': exact names, then endings ("X-Amz-Signature", "client_secret").
bool isSecretParameter(QStringView name) {
    QString key;
    for (QChar c : name) {
        if (isAsciiAlnum(c)) {
            key += c.toLower();
        }
    }
    if (isOneOf(key, {u"key", u"sig", u"auth", u"code", u"session", u"sid", u"pwd", u"pass"})) {
        return true;
    }
    static constexpr std::array<QStringView, 12> endings{
        u"token",     u"secret",    u"signature",  u"password",  u"passwd",     u"apikey",
        u"accesskey", u"secretkey", u"privatekey", u"sessionid", u"credential", u"credentials"};
    return std::any_of(endings.begin(), endings.end(),
                       [&](QStringView ending) { return key.endsWith(ending); });
}

// URL: trailing sentence punctuation is dropped; the URL counts when its authority carries
// user:password@ or a credential parameter has a value of at least 4 characters that is no
// placeholder ("{token}", "<key>", "$KEY").
bool checkTokenUrl(QStringView text, qsizetype& start, qsizetype& length) {
    QStringView url = text.sliced(start, length);
    while (!url.isEmpty()) {
        const QChar last = url.back();
        const bool unbalanced = (last == u')' && url.count(u'(') < url.count(u')')) ||
                                (last == u']' && url.count(u'[') < url.count(u']'));
        if (!QStringView(u".,;:!?'\"").contains(last) && !unbalanced) {
            break;
        }
        url.chop(1);
    }
    length = url.size();

    const qsizetype schemeEnd = url.indexOf(u"://");
    const QStringView rest = schemeEnd >= 0 ? url.sliced(schemeEnd + 3) : url;
    qsizetype authorityEnd = 0;
    while (authorityEnd < rest.size() && !QStringView(u"/?#").contains(rest[authorityEnd])) {
        ++authorityEnd;
    }
    const QStringView authority = rest.first(authorityEnd);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at > 0) {
        const qsizetype colon = authority.first(at).indexOf(u':');
        if (colon >= 0 && colon + 1 < at) {
            return true;
        }
    }

    const QStringView path = rest.sliced(authorityEnd);
    qsizetype i = 0;
    while (i < path.size() && path[i] != u'?' && path[i] != u'#') {
        ++i;
    }
    while (i < path.size()) {
        qsizetype end = i + 1;
        while (end < path.size() && !QStringView(u"&;#?").contains(path[end])) {
            ++end;
        }
        const QStringView parameter = path.sliced(i + 1, end - i - 1);
        const qsizetype equals = parameter.indexOf(u'=');
        if (equals > 0) {
            const QStringView value = parameter.sliced(equals + 1);
            if (value.size() >= 4 && !QStringView(u"{<$").contains(value[0]) &&
                isSecretParameter(parameter.first(equals))) {
                return true;
            }
        }
        i = end;
    }
    return false;
}

// The word just before a span, without a trailing ':' or '.'.
QStringView wordBefore(QStringView text, qsizetype start) {
    qsizetype end = start;
    while (end > 0 && text[end - 1].isSpace()) {
        --end;
    }
    while (end > 0 && (text[end - 1] == u':' || text[end - 1] == u'.')) {
        --end;
    }
    qsizetype begin = end;
    while (begin > 0 && isAsciiLetter(text[begin - 1])) {
        --begin;
    }
    return text.sliced(begin, end - begin);
}

// IPv4: four valid octets is also the shape of a 4-part version; a preceding "version", "v",
// "build" or "release" tells which.
bool checkIPv4(QStringView text, qsizetype& start, qsizetype&) {
    return !isOneOf(wordBefore(text, start),
                    {u"version", u"ver", u"v", u"build", u"release", u"revision", u"rev"});
}

bool isIPv4(QStringView text) {
    const auto octets = text.split(u'.');
    if (octets.size() != 4) {
        return false;
    }
    for (QStringView octet : octets) {
        if (octet.isEmpty() || octet.size() > 3 || (octet.size() > 1 && octet[0] == u'0') ||
            !std::all_of(octet.begin(), octet.end(), isAsciiDigit) || octet.toInt() > 255) {
            return false;
        }
    }
    return true;
}

// IPv6: groups of 1–4 hex digits, eight of them, or fewer around one "::"; an IPv4 address may
// stand for the last two; a zone ("%eth0") may follow. "::" alone, times (12:30:45) and MAC
// addresses (six groups) are not addresses.
bool checkIPv6(QStringView text, qsizetype& start, qsizetype& length) {
    QStringView address = text.sliced(start, length);
    if (const qsizetype zone = address.indexOf(u'%'); zone >= 0) {
        address.truncate(zone);
    }
    int groups = 0;
    const qsizetype lastColon = address.lastIndexOf(u':');
    if (address.sliced(lastColon + 1).contains(u'.')) {
        if (!isIPv4(address.sliced(lastColon + 1))) {
            return false;
        }
        groups += 2;
        address.truncate(lastColon + 1);
        if (!address.endsWith(u"::")) {
            address.chop(1);
        }
    }
    const qsizetype gap = address.indexOf(u"::");
    if (gap >= 0 && address.indexOf(u"::", gap + 1) >= 0) {
        return false;
    }
    auto countGroups = [&](QStringView part) {
        if (part.isEmpty()) {
            return true;
        }
        for (QStringView group : part.split(u':')) {
            if (group.isEmpty() || group.size() > 4) {
                return false;
            }
            ++groups;
        }
        return true;
    };
    if (gap < 0) {
        return countGroups(address) && groups == 8;
    }
    return countGroups(address.first(gap)) && countGroups(address.sliced(gap + 2)) && groups >= 1 &&
           groups <= 7;
}

struct DigitGroups {
    std::vector<int> sizes;
    QString separators; // between consecutive groups
    int digits = 0;
};

DigitGroups digitGroups(QStringView text) {
    DigitGroups result;
    int run = 0;
    QChar pending;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            if (run == 0 && !result.sizes.empty()) {
                result.separators += pending.isNull() ? QChar(u' ') : pending;
            }
            ++run;
            ++result.digits;
            pending = QChar();
        } else {
            if (run > 0) {
                result.sizes.push_back(run);
                run = 0;
            }
            if (c != u'(' && c != u')' && pending.isNull()) {
                pending = c;
            }
        }
    }
    if (run > 0) {
        result.sizes.push_back(run);
    }
    return result;
}

// A currency sign, a percent sign or a unit next to a number makes it an amount.
bool isAmount(QStringView text, qsizetype start, qsizetype length) {
    static const QStringView signs = u"$€£¥₹%";
    qsizetype before = start;
    while (before > 0 && text[before - 1] == u' ') {
        --before;
    }
    if (before > 0 && signs.contains(text[before - 1])) {
        return true;
    }
    qsizetype after = start + length;
    while (after < text.size() && text[after] == u' ') {
        ++after;
    }
    if (after < text.size() && signs.contains(text[after])) {
        return true;
    }
    qsizetype wordEnd = after;
    while (wordEnd < text.size() && isAsciiLetter(text[wordEnd])) {
        ++wordEnd;
    }
    return isOneOf(text.sliced(after, wordEnd - after),
                   {u"usd", u"eur", u"gbp", u"kb", u"mb", u"gb", u"ms", u"px", u"bytes"});
}

bool isYear(QStringView digits) {
    return digits.size() == 4 && (digits.startsWith(u"19") || digits.startsWith(u"20"));
}

// International phone numbers: 8–15 digits after the '+' (E.164), 10 at least when written
// without separators (so "+1234567" in a diff stat is no number).
bool checkInternationalPhone(QStringView text, qsizetype& start, qsizetype& length) {
    const DigitGroups groups = digitGroups(text.sliced(start, length));
    const int minimum = groups.sizes.size() == 1 ? 10 : 8;
    return groups.digits >= minimum && groups.digits <= 15 && !isAmount(text, start, length);
}

// National phone numbers with separators, 7–12 digits. Two groups need a trunk prefix ("0…",
// "(…)") unless they are the 3-4 local form, so ranges (1999-2001, 1000-2000) are no numbers.
// Dates, thousands groupings (12 345 678) and amounts are rejected; dots separate only numbers
// with a trunk prefix or the 3-3-4 form, never versions or IPv4 addresses.
bool checkNationalPhone(QStringView text, qsizetype& start, qsizetype& length) {
    const QStringView number = text.sliced(start, length);
    const DigitGroups groups = digitGroups(number);
    const auto& sizes = groups.sizes;
    if (groups.digits < 7 || groups.digits > 12 || isAmount(text, start, length)) {
        return false;
    }
    const bool trunk = number[0] == u'(' || number[0] == u'0';
    if (sizes.size() == 2 && !trunk && !(sizes[0] == 3 && sizes[1] == 4)) {
        return false;
    }
    const bool looksLikeDate =
        sizes.size() == 3 && groups.separators[0] == groups.separators[1] &&
        ((sizes[0] == 4 && sizes[1] <= 2 && sizes[2] <= 2 && isYear(number.first(4))) ||
         (sizes[0] <= 2 && sizes[1] <= 2 && sizes[2] == 4 && isYear(number.last(4))));
    if (looksLikeDate) {
        return false;
    }
    const bool thousands =
        sizes.size() >= 2 && sizes[0] <= 2 &&
        std::all_of(sizes.begin() + 1, sizes.end(), [](int s) { return s == 3; });
    if (thousands) {
        return false;
    }
    const std::vector<int> dotted{3, 3, 4};
    return !groups.separators.contains(u'.') || trunk || sizes == dotted;
}

// Payment cards: Luhn-valid, starting with a digit that card networks issue (2 Mastercard,
// 3 American Express/Diners/JCB, 4 Visa, 5 Mastercard/Maestro, 6 Discover/UnionPay/Maestro).
bool checkCard(QStringView text, qsizetype& start, qsizetype& length) {
    QString digits;
    for (QChar c : text.sliced(start, length)) {
        if (isAsciiDigit(c)) {
            digits += c;
        }
    }
    if (digits.size() < 13 || digits.size() > 19 || digits[0] < u'2' || digits[0] > u'6') {
        return false;
    }
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int digit = digits[digits.size() - 1 - i].unicode() - u'0';
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9) {
                digit -= 9;
            }
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

// Known key prefixes whose bodies are sometimes words ("sk-learn-…"): the body must hold a
// digit or a capital.
bool checkPrefixedKey(QStringView text, qsizetype& start, qsizetype& length) {
    const ClassCounts counts = countClasses(text.sliced(start, length).sliced(3));
    return counts.digits > 0 || counts.upper > 0;
}

// A value assigned to a password, secret or token name: not masked (all one character), no
// placeholder, and either holding a digit, a symbol or an inner capital, or 12 characters long
// (so the labels "Password: Required" or "token: expired" stay).
bool checkAssignedValue(QStringView text, qsizetype& start, qsizetype& length) {
    const QStringView value = text.sliced(start, length);
    if (std::all_of(value.begin(), value.end(), [&](QChar c) { return c == value[0]; }) ||
        QStringView(u"<${[(").contains(value[0])) {
        return false;
    }
    const ClassCounts counts = countClasses(value.sliced(1));
    return counts.digits > 0 || counts.other > 0 || counts.upper > 0 || value.size() >= 12;
}

// The value of a credential's line (NAME=value): no placeholder and not masked, its pieces
// (OCR may cut it with spaces) no words, and together what `checkAssignedValue` asks of a value.
bool checkLineValue(QStringView text, qsizetype& start, qsizetype& length) {
    QString joined;
    for (QStringView piece : text.sliced(start, length).split(u' ', Qt::SkipEmptyParts)) {
        const bool word = piece.size() >= 4 && countClasses(piece).lower == piece.size() &&
                          std::any_of(piece.begin(), piece.end(), isVowel);
        if (word) {
            return false;
        }
        joined += piece;
    }
    qsizetype from = 0;
    qsizetype size = joined.size();
    return size >= 6 && checkAssignedValue(joined, from, size);
}

// Hex secrets (32+ digits): random hex scores 3.26 bits per character at the 1st percentile
// for 32 digits, and its alphabet caps it at 4; 3.0 keeps out runs like "ffffffff00000000…".
bool checkHexSecret(QStringView text, qsizetype& start, qsizetype& length) {
    const QStringView hex = text.sliced(start, length);
    const ClassCounts counts = countClasses(hex);
    return counts.digits > 0 && counts.digits < hex.size() && shannonEntropy(hex) >= 3.0;
}

// High-entropy tokens of 20+ characters from the base64/base64url alphabet.
// - A run of 12+ characters between '-' and '_': names with random suffixes (pod and container
//   names such as "coredns-5d78c9869d-7xk2p") are not keys.
// - Two of lower case, upper case and digits: single-class runs are words or numbers.
// - Entropy of at least 3.5 bits per character: random base62 strings of 20 characters score
//   3.65 at the 1st percentile (median 4.0, rising with length), English words of that length
//   2.9–3.5. Identifiers and paths reach 4 bits too, though, as they use many distinct letters,
//   so entropy alone cannot tell them apart; hence:
// - less than 60 % of the letters and digits in pronounceable pieces (see wordShare):
//   identifiers, paths and CONSTANT_CASE names score 0.65–1, random tokens 0.2 in the median.
// By sampling, these catch 97 % of random base62 and base64 tokens of 20 characters and 99 % of
// 30 or more; 93 % and 99 % of lower-case-and-digit ones; 83 % and 97 % of base64url ones, whose
// '-' and '_' may cut them short.
bool checkHighEntropy(QStringView text, qsizetype& start, qsizetype& length) {
    const QStringView token = text.sliced(start, length);
    qsizetype longestRun = 0;
    qsizetype run = 0;
    for (QChar c : token) {
        run = (c == u'-' || c == u'_') ? 0 : run + 1;
        longestRun = std::max(longestRun, run);
    }
    return longestRun >= 12 && countClasses(token).letterDigitClasses() >= 2 &&
           shannonEntropy(token) >= 3.5 && wordShare(token) < 0.6;
}

// --- The table -------------------------------------------------------------------------------

struct Pattern {
    SensitiveKind kind;
    const char* regex;
    // The capture group holding the sensitive span: 0 for the whole match.
    int group = 0;
    Check check = nullptr;
};

// Each expression starts with a negative look-behind on its own characters, so that a match can
// only begin at the start of a run (no quadratic scans of long lines), and uses possessive
// quantifiers where a backtrack could not succeed.
const Pattern patternTable[] = {
    // E-mail addresses: local part, '@' (OCR reads it as '©' or '®' at times, and sometimes
    // puts a space after it; one before it would be a mention, "follow us @example.app"),
    // dot-separated host labels and a letter TLD (OCR may put a space before a lower-case one).
    {SensitiveKind::email,
     R"((?<![\w.%+\-])[A-Za-z0-9][A-Za-z0-9._%+\-]{0,63}+[@©®] ?+)"
     R"((?:[A-Za-z0-9][A-Za-z0-9\-]{0,62}+\.(?: (?=[a-z]{2,6}(?![\w\-])))?+)+)"
     R"([A-Za-z]{2,24}+(?![\w\-]|\.\w))",
     0, checkEmail},

    // Credentials in URLs and connection strings, scheme://user:password@host, with the spaces
    // OCR puts around ':', '//' and '@' (which it may also read as '©' or '®') and next to the
    // host's dots.
    {SensitiveKind::tokenUrl,
     R"((?<![\w.+\-])[A-Za-z][A-Za-z0-9+.\-]{1,15}+ ?: ?// ?[^\s:@/]{1,64}+ ?: ?[^\s:@/]{3,64}+)"
     R"( ?[@©®] ?[^\s"'<>`]++(?:(?<=\.) [^\s"'<>`]++|(?= \.) [^\s"'<>`]++)*+)"},

    // URLs with a scheme or "www.", and bare host/path URLs with a query or fragment.
    {SensitiveKind::tokenUrl,
     R"((?<![\w.+\-])(?:[A-Za-z][A-Za-z0-9+.\-]{1,15}+://|www\.)[^\s<>"'`]++)", 0, checkTokenUrl},
    {SensitiveKind::tokenUrl,
     R"((?<![\w.@/:\-])(?:[A-Za-z0-9\-]++\.)++[A-Za-z]{2,}+(?::\d++)?+/)"
     R"([^\s<>"'`?#]*+[?#][^\s<>"'`]++)",
     0, checkTokenUrl},

    // IPv4: four octets 0–255 without leading zeros, not part of a longer dotted number (OCR
    // may put a space after a dot), with the login of an ssh target before it (user@).
    {SensitiveKind::ipAddress,
     R"((?<![\w.\-@©®])(?:[A-Za-z0-9._\-]{1,32}+[@©®])?+)"
     R"((?:(?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(?:\. ?+| \.)){3})"
     R"((?:25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(?![\w\-]|\.\d))",
     0, checkIPv4},
    // IPv6 candidates: hex digits and colons, an IPv4 tail and a zone; checkIPv6 validates.
    {SensitiveKind::ipAddress,
     R"((?<![\w:.])(?:[0-9A-Fa-f]{0,4}+:){2,7}+(?:\d{1,3}(?:\.\d{1,3}){3}|[0-9A-Fa-f]{1,4}+)?+)"
     R"((?:%[A-Za-z0-9]{1,16}+)?+(?![\w:]|\.\d))",
     0, checkIPv6},

    // Phone numbers: "+CC" then groups, or national groups with separators and an optional
    // "(area)" code.
    {SensitiveKind::phoneNumber,
     R"((?<![\w+])\+\d{1,3}+(?:[ .\-]?+\(?+\d{1,5}+\)?+){1,6}+(?!\w|[.,\-/:]\d))", 0,
     checkInternationalPhone},
    {SensitiveKind::phoneNumber,
     R"((?<![\w+])(?<!\d[.,/: \-])(?:\(\d{2,5}+\)[ .\-]?+|\d{2,5}+[ .\-/])\d{2,8}+)"
     R"((?:[ .\-]\d{2,8}+){0,4}+(?!\w|[.,\-/:]\d))",
     0, checkNationalPhone},

    // Card numbers: 13–19 digits, single spaces or dashes anywhere between them (groups of 4,
    // Amex 4-6-5, or stray spaces from OCR).
    {SensitiveKind::cardNumber, R"((?<![\d+])(?<!\d[ \-])\d(?:[ \-]?+\d){12,18}+(?![ \-]?\d))", 0,
     checkCard},

    // JWTs: base64url header starting {" (eyJ), payload and signature; OCR may read a dot as a
    // comma and put spaces around it.
    {SensitiveKind::jwt,
     R"((?<![\w\-.])eyJ[A-Za-z0-9_\-]{8,}+ ?[.,] ?[A-Za-z0-9_\-]{8,}+ ?[.,] ?[A-Za-z0-9_\-]*+)"
     R"((?![\w\-]))"},

    // Keys with known prefixes.
    {SensitiveKind::secret, // AWS access key IDs; OCR reads some capitals in lower case
     R"((?<![A-Za-z0-9])(?:A[KS][I1l|]A|AGPA|AIDA|AROA|ANPA|ANVA|AIPA))"
     R"([0-9A-Za-z]{16}(?![A-Za-z0-9]))"},
    {SensitiveKind::secret, // GitHub tokens; OCR reads the underscore as a space or a bar
     R"((?<![A-Za-z0-9])(?:gh[pousr](?:_| ?\| ?| )[A-Za-z0-9]{30,}+)"
     R"(|github_pat_[A-Za-z0-9_]{30,}+))"},
    {SensitiveKind::secret, // Stripe keys; OCR may read an underscore as a space, or add one
     R"((?<![A-Za-z0-9])(?:sk|pk|rk)[_ ](?:live|test)(?:_ ?+| )[A-Za-z0-9]{10,}+)"},
    {SensitiveKind::secret, // Slack tokens
     R"((?<![A-Za-z0-9])xox[abposre]-[A-Za-z0-9\-]{10,}+)", 0, checkPrefixedKey},
    {SensitiveKind::secret, // Google API keys
     R"((?<![A-Za-z0-9])AIza[A-Za-z0-9_\-]{35}(?![A-Za-z0-9_\-]))"},
    {SensitiveKind::secret, // GitLab personal access tokens
     R"((?<![A-Za-z0-9])glpat-[A-Za-z0-9_\-]{20,}+)"},
    {SensitiveKind::secret, // npm tokens
     R"((?<![A-Za-z0-9])npm_[A-Za-z0-9]{36}(?![A-Za-z0-9]))"},
    {SensitiveKind::secret, // OpenAI and Anthropic style keys
     R"((?<![A-Za-z0-9\-])sk-(?:proj-|ant-)?+[A-Za-z0-9_\-]{20,}+)", 0, checkPrefixedKey},
    {SensitiveKind::secret, // PEM private-key blocks
     R"(-----BEGIN (?:[A-Z]{1,10}+ ){0,3}PRIVATE KEY-----)"},

    // Bearer tokens and values assigned to credential names (GITHUB_TOKEN=…, "password": "…").
    {SensitiveKind::secret, R"((?<![A-Za-z0-9])[Bb]earer\s++([A-Za-z0-9._~+/\-]{16,}+=*+))", 1},
    {SensitiveKind::secret,
     R"((?i)(?<![a-z0-9])(?:password|passwd|passphrase|client_secret|secret|api[_\-]?key|)"
     R"(access[_\-]?key|secret[_\-]?key|private[_\-]?key|auth[_\-]?token|access[_\-]?token|)"
     R"(refresh[_\-]?token|token)["']?\s*+[:=]\s*+["']?+([^\s"',;&]{6,}+))",
     1, checkAssignedValue},

    // A credential's whole line in an env file or shell (NAME=value, export NAME=value): the
    // value runs to the line's end, since OCR breaks long keys with spaces and reads the name's
    // underscores as spaces (so CONSTANT_CASE names may hold spaces; lower-case ones may not).
    {SensitiveKind::secret,
     R"(^[\s|!\[\]]*+(?:export\s++)?+)"
     R"((?:(?:[A-Z][A-Z0-9]*+[_ .,|\-]{1,3}+)*?)"
     R"((?:KEY|TOKEN|SECRET|PASSWORD|PASSWD|PASS|PWD)(?:[_ ]ID)?)"
     R"(|(?:[a-z][a-z0-9]*+_)*?(?:key|token|secret|password|passwd|pass|pwd)(?:_id)?))"
     R"( ?+[=:] ?+["']?+(\S.*?)["']?\s*+$)",
     1, checkLineValue},

    // Long hex secrets, then any other high-entropy token.
    {SensitiveKind::secret, R"((?<![A-Za-z0-9])[0-9a-fA-F]{32,}+(?![A-Za-z0-9]))", 0,
     checkHexSecret},
    {SensitiveKind::secret, R"((?<![A-Za-z0-9+/_\-])[A-Za-z0-9+/_\-]{20,}+={0,2}+(?![=]))", 0,
     checkHighEntropy},
};

struct CompiledPattern {
    const Pattern* source;
    QRegularExpression regex;
};

const std::vector<CompiledPattern>& compiledPatterns() {
    static const std::vector<CompiledPattern> compiled = [] {
        std::vector<CompiledPattern> all;
        for (const Pattern& pattern : patternTable) {
            QRegularExpression regex(QString::fromUtf8(pattern.regex));
            Q_ASSERT_X(regex.isValid(), "sensitive text pattern", qPrintable(regex.errorString()));
            regex.optimize();
            all.push_back({&pattern, std::move(regex)});
        }
        return all;
    }();
    return compiled;
}

// Lone surrogates become U+FFFD (same length, so offsets stay): garbage OCR output must match
// like any other text.
QString withoutLoneSurrogates(const QString& text) {
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            clean[i] = QChar::ReplacementCharacter;
        }
    }
    return clean;
}

int specificity(SensitiveKind kind) {
    const auto& order = sensitiveKindsBySpecificity;
    return int(std::find(order.begin(), order.end(), kind) - order.begin());
}

// Overlapping spans become one covering both, labelled with the more specific kind.
std::vector<SensitiveSpan> mergeOverlapping(std::vector<SensitiveSpan> spans) {
    std::sort(spans.begin(), spans.end(), [](const SensitiveSpan& a, const SensitiveSpan& b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    std::vector<SensitiveSpan> merged;
    for (const SensitiveSpan& span : spans) {
        if (merged.empty() || span.start >= merged.back().end()) {
            merged.push_back(span);
            continue;
        }
        SensitiveSpan& last = merged.back();
        last.length = std::max(last.end(), span.end()) - last.start;
        if (specificity(span.kind) < specificity(last.kind)) {
            last.kind = span.kind;
        }
    }
    return merged;
}

// Keys and tokens run on across what OCR puts into them: a space, or a bar or bracket read for
// an I, l or J ("7Kxej cCDTUV…", "…pBqm8f]VJBJ…"). A span of those kinds takes in each following
// piece of key characters after one such break that holds a digit or a capital after its first
// character (no word does) and ends at a space, a quote, another break or the line's end.
void extendAcrossBreaks(QStringView text, std::vector<SensitiveSpan>& spans) {
    const auto isKeyChar = [](QChar c) {
        return isAsciiAlnum(c) || QStringView(u"+/=_-.").contains(c);
    };
    const QStringView breaks = u" |[]!";
    for (SensitiveSpan& span : spans) {
        if (span.kind != SensitiveKind::secret && span.kind != SensitiveKind::jwt) {
            continue;
        }
        for (;;) {
            const qsizetype from = span.end() + 1;
            if (from >= text.size() || !breaks.contains(text[from - 1])) {
                break;
            }
            qsizetype to = from;
            while (to < text.size() && isKeyChar(text[to])) {
                ++to;
            }
            const QStringView piece = text.sliced(from, to - from);
            const bool ends = to == text.size() || breaks.contains(text[to]) || text[to] == u'"' ||
                              text[to] == u'\'';
            const ClassCounts inner = countClasses(piece.size() > 1 ? piece.sliced(1) : piece);
            if (piece.size() < 2 || !ends || (inner.digits == 0 && inner.upper == 0)) {
                break;
            }
            span.length = int(to - span.start);
        }
    }
}

} // namespace

QString sensitiveKindName(SensitiveKind kind) {
    switch (kind) {
    case SensitiveKind::email:
        return QStringLiteral("Email address");
    case SensitiveKind::tokenUrl:
        return QStringLiteral("URL with token");
    case SensitiveKind::ipAddress:
        return QStringLiteral("IP address");
    case SensitiveKind::phoneNumber:
        return QStringLiteral("Phone number");
    case SensitiveKind::cardNumber:
        return QStringLiteral("Card number");
    case SensitiveKind::jwt:
        return QStringLiteral("JWT");
    case SensitiveKind::secret:
        return QStringLiteral("Secret");
    }
    return {};
}

bool isCredentialLabel(QStringView text) {
    static const QRegularExpression label(
        QStringLiteral(
            R"(^\s*+(?:(?:api|access|secret|private|auth|client|refresh|bearer)[ _\-]?+)?)"
            R"((?:password|passphrase|passcode|passwd|secret|token|key)s?+\s*+:?+\s*+$)"),
        QRegularExpression::CaseInsensitiveOption);
    return label.match(text).hasMatch();
}

bool isCredentialValue(QStringView text) {
    const QStringView value = text.trimmed();
    qsizetype start = 0;
    qsizetype length = value.size();
    return length >= 4 && !value.contains(u' ') && checkAssignedValue(value, start, length);
}

QString sensitiveKindKey(SensitiveKind kind) {
    switch (kind) {
    case SensitiveKind::email:
        return QStringLiteral("email");
    case SensitiveKind::tokenUrl:
        return QStringLiteral("url");
    case SensitiveKind::ipAddress:
        return QStringLiteral("ip");
    case SensitiveKind::phoneNumber:
        return QStringLiteral("phone");
    case SensitiveKind::cardNumber:
        return QStringLiteral("card");
    case SensitiveKind::jwt:
        return QStringLiteral("jwt");
    case SensitiveKind::secret:
        return QStringLiteral("secret");
    }
    return {};
}

std::optional<SensitiveKind> sensitiveKindForKey(QStringView key) {
    for (SensitiveKind kind : sensitiveKindsBySpecificity) {
        if (sensitiveKindKey(kind) == key) {
            return kind;
        }
    }
    return std::nullopt;
}

std::vector<SensitiveSpan> findSensitiveSpans(const QString& text, SensitiveKinds kinds) {
    if (text.isEmpty() || !kinds) {
        return {};
    }
    const QString subject = withoutLoneSurrogates(text);
    std::vector<SensitiveSpan> spans;
    for (const CompiledPattern& pattern : compiledPatterns()) {
        const Pattern& source = *pattern.source;
        if (!kinds.testFlag(source.kind)) {
            continue;
        }
        QRegularExpressionMatchIterator matches = pattern.regex.globalMatch(subject);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            qsizetype start = match.capturedStart(source.group);
            qsizetype length = match.capturedLength(source.group);
            // A check may narrow the span (a URL's closing punctuation), even to nothing.
            const bool accepted =
                start >= 0 && length > 0 && (!source.check || source.check(subject, start, length));
            if (accepted && length > 0) {
                spans.push_back({source.kind, int(start), int(length)});
            }
        }
    }
    std::vector<SensitiveSpan> merged = mergeOverlapping(std::move(spans));
    extendAcrossBreaks(subject, merged);
    return mergeOverlapping(std::move(merged));
}

} // namespace vellumix
