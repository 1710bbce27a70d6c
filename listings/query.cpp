// The query language: parsing with messages that point into the query, and matching the
// parsed query against stored entries.
#include "listings/query.h"

#include "catalogue/boxformat.h"
#include "catalogue/sidecar.h"
#include "platform/charset.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace floppex {
namespace {

// Turns the text of a query into groups of alternatives and tests stored entries against them.
// Parser makes a Query in which blanks join groups, all of which must hold, and | joins
// alternatives, one of which is enough; a fault ends the parse with a message and a place.
// QueryMatcher keeps the same groups with their texts encoded and folded for one code page at a
// time. A caller names the box with beginBox, then each disk with beginDisk, and only then asks
// matches about that disk's entries, since the disk's code page, comments and per-disk answers are
// kept between calls.
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
// The two limits stand for the open ends of a range: size:10K.. gets low 10240 and high kHighest.
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

// Only the blank needs testing, because Parser's constructor has already turned control characters
// into blanks.
bool isSpace(char c) {
    return c == ' ';
}

// A bar ends a word as a blank does, so a|b reads the same as a | b.
bool endsTerm(char c) {
    return isSpace(c) || c == '|';
}

// Limited to ASCII whatever the locale, so the bytes of a UTF-8 character never count as part of a
// field name.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A value with its place in the query, in bytes.
struct Piece {
    // A view into Parser's m_text, so it lasts only as long as the parser; what goes into the
    // Query is copied to a string.
    std::string_view text;
    std::size_t at = 0;
};

// Counts in bytes while parsing; Parser::run turns the place into characters for the caller.
struct Failure {
    std::size_t at = 0; // bytes
    std::string message;
};

// The fields as they are written. Size, Date, In and Re have no QueryField of their own, as they
// choose a kind of term rather than a text to look in.
enum class Field { Name, Comment, Disk, Box, Dir, Ext, Size, Date, In, Re };

struct FieldName {
    std::string_view name;
    Field field;
};
constexpr std::array<FieldName, 10> kFields = {{{"name", Field::Name},
                                                {"comment", Field::Comment},
                                                {"disk", Field::Disk},
                                                {"box", Field::Box},
                                                {"dir", Field::Dir},
                                                {"ext", Field::Ext},
                                                {"size", Field::Size},
                                                {"date", Field::Date},
                                                {"in", Field::In},
                                                {"re", Field::Re}}};

// Written out by hand for the message about an unknown field, so a change to kFields has to be
// made here too.
constexpr const char* kFieldList =
    "the fields are name:, comment:, disk:, box:, dir:, ext:, size:, date:, in: and re:";

QueryField queryFieldOf(Field f) {
    switch (f) {
    case Field::Name:
        return QueryField::Name;
    case Field::Comment:
        return QueryField::Comment;
    case Field::Disk:
        return QueryField::Disk;
    case Field::Box:
        return QueryField::Box;
    case Field::Dir:
        return QueryField::Dir;
    case Field::Ext:
        return QueryField::Ext;
    default:
        return QueryField::NameOrComment;
    }
}

// Sizes: digits, an optional fraction, and K, M or G (powers of 1024), with or without a
// B after them.
std::optional<std::int64_t> parseSizeNumber(std::string_view v, bool& tooLarge) {
    // tooLarge tells the two failures apart: a well-formed number beyond the limit sets it, a
    // malformed one leaves it false, and the caller words its message by it.
    tooLarge = false;
    std::size_t i = 0;
    std::int64_t whole = 0;
    if (i >= v.size() || !isDigit(v[i])) return std::nullopt;
    for (; i < v.size() && isDigit(v[i]); ++i) {
        // Tested before each further digit, so whole is at most 2^50 when it is multiplied by ten
        // and cannot overflow 64 bits.
        if (whole > (std::int64_t(1) << 50)) {
            tooLarge = true;
            return std::nullopt;
        }
        whole = whole * 10 + (v[i] - '0');
    }
    std::int64_t fraction = 0, scale = 1;
    if (i < v.size() && v[i] == '.') {
        ++i;
        if (i >= v.size() || !isDigit(v[i])) return std::nullopt;
        // Digits after the ninth are read but dropped. That keeps fraction below 10^9, so fraction
        // * unit, with unit at most 2^30, still fits in 64 bits.
        for (; i < v.size() && isDigit(v[i]); ++i)
            if (scale < 1000000000) {
                fraction = fraction * 10 + (v[i] - '0');
                scale *= 10;
            }
    }
    std::int64_t unit = 1;
    if (i < v.size()) {
        switch (asciiUpper(v[i])) {
        case 'K':
            unit = std::int64_t(1) << 10;
            ++i;
            break;
        case 'M':
            unit = std::int64_t(1) << 20;
            ++i;
            break;
        case 'G':
            unit = std::int64_t(1) << 30;
            ++i;
            break;
        default:
            break;
        }
    }
    // B is taken with or without a unit letter before it: 100B is 100 and 10KB is 10240. Anything
    // left after it makes the size malformed.
    if (i < v.size() && asciiUpper(v[i]) == 'B') ++i;
    if (i != v.size()) return std::nullopt;
    // Dividing the limit rather than multiplying whole keeps the test itself from overflowing. For
    // G it allows a whole part of up to 2^22.
    if (whole > (std::int64_t(1) << 52) / unit) {
        tooLarge = true;
        return std::nullopt;
    }
    // The fraction is scaled in integers and rounded down: 1.5K gives 1 * 1024 + 5 * 1024 / 10 =
    // 1536, while 1.5 without a unit gives 1.
    return whole * unit + fraction * unit / scale;
}

// month must be 1 to 12, as it indexes the table; parseDate checks it first. February has 29 days
// in 2000 but 28 in 1900.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A date of the query as the first and last key it stands for (year * 10000 + month * 100
// + day): a year spans every month and day a stored date can hold, a month every day.
std::optional<std::pair<std::int64_t, std::int64_t>> parseDate(std::string_view v,
                                                               std::string& message) {
    const std::string form = "date: takes a date such as 1994, 1994-06 or 1994-06-15";
    // Reads exactly that many digits, or gives -1 when the text is too short or holds something
    // else. As -1 is never a number read, the callers can tell a malformed date from a month or
    // day of 0.
    auto number = [&](std::size_t from, std::size_t digits) -> int {
        if (from + digits > v.size()) return -1;
        int n = 0;
        for (std::size_t i = from; i < from + digits; ++i) {
            if (!isDigit(v[i])) return -1;
            n = n * 10 + (v[i] - '0');
        }
        return n;
    };
    int year = number(0, 4);
    // Only the lengths of YYYY, YYYY-MM and YYYY-MM-DD pass, which is why v[4] and v[7] can be
    // read below without further bounds checks.
    if (year < 0 || (v.size() != 4 && v.size() != 7 && v.size() != 10)) {
        message = form;
        return std::nullopt;
    }
    std::int64_t base = std::int64_t(year) * 10000;
    // 1994 becomes 19940000 to 19949999, and below 1994-06 becomes 19940600 to 19940699. The zeros
    // are included because a stored date may have a month or day of 0.
    if (v.size() == 4) return std::pair{base, base + 9999};
    int month = v[4] == '-' ? number(5, 2) : -1;
    if (month < 0 || (v.size() == 10 && v[7] != '-')) {
        message = form;
        return std::nullopt;
    }
    if (month < 1 || month > 12) {
        message = "there is no month " + std::to_string(month);
        return std::nullopt;
    }
    base += std::int64_t{month} * 100;
    if (v.size() == 7) return std::pair{base, base + 99};
    int day = number(8, 2);
    if (day < 0) {
        message = form;
        return std::nullopt;
    }
    if (day < 1 || day > daysInMonth(year, month)) {
        message = std::string(v.substr(0, 7)) + " has no day " + std::to_string(day);
        return std::nullopt;
    }
    return std::pair{base + day, base + day};
}

// A recursive-descent parser over its own copy of the query. Each step takes the place i by
// reference and moves it past what it has read, and returns a Failure or nothing; the first
// Failure goes straight up to run.
class Parser {
public:
    // Blanks replace control characters byte for byte, so places in m_text remain places in the
    // caller's text.
    explicit Parser(std::string_view utf8) : m_text(utf8) {
        // Tabs, line ends and other control characters separate terms as blanks do.
        for (char& c : m_text)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }

    // The result holds either a query or an error: on failure the query is cleared and the byte
    // place becomes a character place.
    QueryParse run() {
        QueryParse out;
        std::optional<Failure> f = parse(out);
        if (f) {
            out.query.reset();
            out.error = {characterAt(f->at), std::move(f->message)};
        }
        return out;
    }

private:
    // Counts the bytes before the place that are not UTF-8 continuation bytes (10xxxxxx), which is
    // one for each character. In é| the bar is at byte 2 but at character 1.
    std::size_t characterAt(std::size_t byte) const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < byte && i < m_text.size(); ++i)
            if ((static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80) ++n;
        return n;
    }

    std::size_t skipSpaces(std::size_t i) const {
        while (i < m_text.size() && isSpace(m_text[i]))
            ++i;
        return i;
    }

    // The outer loop gathers the groups and the inner one the alternatives of a group: a | b c
    // gives {a, b} and {c}. out.query is set only once the whole text has been read.
    std::optional<Failure> parse(QueryParse& out) {
        Query q;
        std::size_t i = skipSpaces(0);
        if (i == m_text.size()) return Failure{0, "the query is empty"};
        while (i < m_text.size()) {
            std::vector<QueryAlternative> group;
            // Each turn starts with i on a character that is not a blank, so unit can read
            // m_text[i] unchecked. The skips over blanks and the tests for the end keep this true.
            for (;;) {
                if (m_text[i] == '|')
                    return Failure{i, group.empty() ? "an alternative is missing before |"
                                                    : "an alternative is missing after |"};
                QueryAlternative alt;
                if (auto f = unit(i, alt)) return f;
                group.push_back(std::move(alt));
                std::size_t next = skipSpaces(i);
                if (next < m_text.size() && m_text[next] == '|') {
                    // The bar's place is kept so that the message points at the bar itself, not at
                    // the end of the text or at a second bar.
                    std::size_t bar = next;
                    i = skipSpaces(next + 1);
                    if (i == m_text.size() || m_text[i] == '|')
                        return Failure{bar, "an alternative is missing after |"};
                    continue;
                }
                i = next;
                break;
            }
            q.groups.push_back(std::move(group));
        }
        out.query = std::move(q);
        return std::nullopt;
    }

    // An alternative: a term, "-" before it to leave out what it matches.
    std::optional<Failure> unit(std::size_t& i, QueryAlternative& alt) {
        // Only one minus is taken, so --x leaves out what the pattern -x matches. A minus inside a
        // word, as in a-b, is part of the word.
        const std::size_t start = i;
        if (m_text[i] == '-') {
            alt.excluded = true;
            ++i;
            if (i == m_text.size() || endsTerm(m_text[i]))
                return Failure{start, "a term is missing after -"};
        }
        return term(i, alt.term);
    }

    // A quoted text from the quotation mark at i: the text between the marks, and i past
    // the closing one.
    std::optional<Failure> quoted(std::size_t& i, Piece& piece) {
        // Blanks and bars between the marks belong to the text, and there is no way to write a
        // quotation mark inside it. On success i stands at a blank, a bar or the end, as parse
        // expects after a term.
        const std::size_t open = i;
        std::size_t close = m_text.find('"', open + 1);
        if (close == std::string::npos) return Failure{open, "the quotation mark is not closed"};
        piece = {std::string_view(m_text).substr(open + 1, close - open - 1), open + 1};
        i = close + 1;
        if (i < m_text.size() && !endsTerm(m_text[i]))
            return Failure{i, "a blank is missing after the closing quotation mark"};
        if (piece.text.empty()) return Failure{open, "the quotation marks hold nothing"};
        return std::nullopt;
    }

    // Takes everything up to a blank or bar and may return an empty text, which happens when
    // nothing follows a field's colon. Quotation marks inside the word are ordinary characters.
    Piece word(std::size_t& i) {
        std::size_t start = i;
        while (i < m_text.size() && !endsTerm(m_text[i]))
            ++i;
        return {std::string_view(m_text).substr(start, i - start), start};
    }

    // Tries the forms in turn: a quotation mark, a field, then a plain word. A quoted text is
    // sought in comments only, a plain word in names and comments.
    std::optional<Failure> term(std::size_t& i, QueryTerm& t) {
        const std::size_t start = i;
        t.position = characterAt(start);
        if (m_text[i] == '"') {
            Piece p;
            if (auto f = quoted(i, p)) return f;
            t.kind = TermKind::Text;
            t.field = QueryField::Comment;
            t.text = std::string(p.text);
            return std::nullopt;
        }
        // A field: letters and a colon.
        std::size_t j = i;
        // Only an unbroken run of letters up to the colon makes a field. a1:b is therefore a plain
        // word, while c:x is refused for its unknown field.
        while (j < m_text.size() && isLetter(m_text[j]))
            ++j;
        if (j > i && j < m_text.size() && m_text[j] == ':') {
            std::string_view name = std::string_view(m_text).substr(i, j - i);
            auto known = std::find_if(kFields.begin(), kFields.end(), [&](const FieldName& f) {
                return equalsIgnoreCase(f.name, name);
            });
            if (known == kFields.end())
                return Failure{start,
                               "unknown field \"" + std::string(name) + ":\"; " + kFieldList};
            i = j + 1;
            return fieldValue(known->field, std::string(name), start, i, t);
        }
        Piece p = word(i);
        t.kind = TermKind::Pattern;
        t.field = QueryField::NameOrComment;
        t.text = std::string(p.text);
        return std::nullopt;
    }

    // The length test comes first so that a query ending just after the colon is not read past its
    // end.
    bool startsRegex(std::size_t i) const {
        return i + 3 <= m_text.size() &&
               equalsIgnoreCase(std::string_view(m_text).substr(i, 3), "re:");
    }

    // Reads the value after the colon, where i stands. The regular expression forms are handled
    // before a word is taken, because an expression may hold blanks and bars that would cut the
    // word short.
    std::optional<Failure> fieldValue(Field field, const std::string& name, std::size_t start,
                                      std::size_t& i, QueryTerm& t) {
        if (field == Field::Re) return regex(QueryField::NameOrComment, start, i, t);
        const bool textual = field == Field::Name || field == Field::Comment ||
                             field == Field::Disk || field == Field::Box || field == Field::Dir ||
                             field == Field::Ext;
        // A quoted value begins with its quotation mark, so name:"re:x" looks for the text re:x
        // and does not come here.
        if (textual && startsRegex(i)) {
            i += 3;
            return regex(queryFieldOf(field), start, i, t);
        }
        Piece v;
        if (i < m_text.size() && m_text[i] == '"') {
            if (auto f = quoted(i, v)) return f;
        } else {
            v = word(i);
            if (v.text.empty()) return Failure{start, "a value is missing after " + name + ":"};
        }
        t.text = std::string(v.text);
        switch (field) {
        case Field::Name:
            t.kind = TermKind::Pattern;
            t.field = QueryField::Name;
            return std::nullopt;
        case Field::Comment:
        case Field::Disk:
        case Field::Box:
        case Field::Dir:
            t.kind = TermKind::Text;
            t.field = queryFieldOf(field);
            return std::nullopt;
        case Field::Ext: {
            t.kind = TermKind::Glob;
            t.field = QueryField::Ext;
            std::string_view e = v.text;
            // ext:.zip and ext:zip mean the same, since nameExtension gives the extension without
            // its period. The value is tested again afterwards because a lone period leaves
            // nothing.
            if (!e.empty() && e[0] == '.') e.remove_prefix(1);
            if (e.empty()) return Failure{start, "a value is missing after ext:"};
            t.text = std::string(e);
            return std::nullopt;
        }
        case Field::Size:
        case Field::Date:
            return range(field, v, t);
        case Field::In:
            if (equalsIgnoreCase(v.text, "archives") || equalsIgnoreCase(v.text, "archive")) {
                t.kind = TermKind::InArchive;
                return std::nullopt;
            }
            return Failure{v.at, "in: takes archives"};
        // Already dealt with at the top of the method; the case is here to make the switch cover
        // every Field.
        case Field::Re:
            break;
        }
        return std::nullopt;
    }

    // A regular expression from the slash at i: re:/.../ with the flags i (letter case
    // ignored, the default) and c (letter case counts) after it.
    std::optional<Failure> regex(QueryField field, std::size_t start, std::size_t& i,
                                 QueryTerm& t) {
        if (i >= m_text.size() || m_text[i] != '/')
            return Failure{i, "a regular expression is written between slashes: re:/.../"};
        const std::size_t open = i;
        std::size_t k = open + 1;
        // Stops at the first slash that no backslash keeps. In /a\/b/ the step of 2 passes over \/
        // and the pattern is a\/b, backslash included.
        while (k < m_text.size() && m_text[k] != '/') {
            // A backslash keeps the character after it, a slash included, for PCRE2 to read.
            k += m_text[k] == '\\' && k + 1 < m_text.size() ? 2 : 1;
        }
        if (k >= m_text.size())
            return Failure{start, "the regular expression is not closed with /"};
        std::string_view pattern = std::string_view(m_text).substr(open + 1, k - open - 1);
        if (pattern.empty()) return Failure{open, "the regular expression is empty"};
        i = k + 1;
        t.letterCase = LetterCase::Ignored;
        // Flags may be repeated and the last one counts: /x/ic ends with letter case counting.
        while (i < m_text.size() && !endsTerm(m_text[i])) {
            char flag = m_text[i];
            if (flag == 'i')
                t.letterCase = LetterCase::Ignored;
            else if (flag == 'c')
                t.letterCase = LetterCase::Counts;
            else
                return Failure{i, "unknown flag \"" + std::string(1, flag) +
                                      "\" after the regular expression (i: letter case "
                                      "ignored, c: letter case counts)"};
            ++i;
        }
        Regex::Error error;
        std::string bytes = encodeCp1252(pattern);
        // Compiled only to report a faulty pattern now, with its place; the result is dropped.
        // QueryMatcher::encodeTerms compiles the text again in the code page of the disk being
        // searched.
        if (!Regex::compile(bytes, t.letterCase, &error)) {
            // Each character of the pattern is one byte of its encoded form.
            std::size_t at = open + 1;
            // Walks the UTF-8 pattern one whole character for each byte of the encoded form. With
            // é( an error offset of 1 moves at past both bytes of é and onto the parenthesis. at <
            // k keeps the place inside the pattern.
            for (std::size_t n = 0; n < error.offset && at < k; ++n) {
                ++at;
                while (at < k && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80)
                    ++at;
            }
            return Failure{at, "the regular expression is not valid: " + error.message};
        }
        t.kind = TermKind::Regex;
        t.field = field;
        t.text = std::string(pattern);
        return std::nullopt;
    }

    // size: and date: values: N, >N, >=N, <N, <=N, =N, A..B, A.. and ..B.
    std::optional<Failure> range(Field field, const Piece& v, QueryTerm& t) {
        const bool isSize = field == Field::Size;
        t.kind = isSize ? TermKind::Size : TermKind::Date;
        t.field = QueryField::NameOrComment;
        std::string message;
        // Moved by bound to the side it is reading, so that a fault in the second half of A..B is
        // reported there and not at the start of the value.
        std::size_t failedAt = v.at;
        // The first and last value a bound stands for.
        auto bound = [&](std::string_view text,
                         std::size_t at) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
            failedAt = at;
            if (isSize) {
                bool tooLarge = false;
                auto n = parseSizeNumber(text, tooLarge);
                if (!n) {
                    message = tooLarge ? "the size is too large"
                                       : "size: takes a size such as 100, 10K, 1.5M or 2G";
                    return std::nullopt;
                }
                return std::pair{*n, *n};
            }
            return parseDate(text, message);
        };
        std::string_view s = v.text;
        // Sought before the comparison signs. A single period in a size such as 1.5M..2G is not
        // mistaken for it, as two in a row are needed.
        std::size_t dots = s.find("..");
        if (dots != std::string_view::npos) {
            std::string_view from = s.substr(0, dots), to = s.substr(dots + 2);
            if (from.empty() && to.empty())
                return Failure{v.at, isSize ? "size: takes a size such as 100, 10K, 1.5M or 2G"
                                            : "date: takes a date such as 1994, 1994-06 or "
                                              "1994-06-15"};
            t.low = kLowest;
            t.high = kHighest;
            if (!from.empty()) {
                auto b = bound(from, v.at);
                if (!b) return Failure{failedAt, message};
                // The low end takes the first key of its date and the high end the last, so both
                // ends count whole: 1994..1995-06 runs from 19940000 to 19950699.
                t.low = b->first;
            }
            if (!to.empty()) {
                auto b = bound(to, v.at + dots + 2);
                if (!b) return Failure{failedAt, message};
                t.high = b->second;
            }
            if (t.low > t.high) return Failure{v.at, "the range runs backwards"};
            return std::nullopt;
        }
        std::string_view op;
        // The two-character signs come first; otherwise >=10 would be taken as > with the value
        // =10, which is no size.
        for (std::string_view o : {">=", "<=", ">", "<", "="})
            if (s.substr(0, o.size()) == o) {
                op = o;
                break;
            }
        auto b = bound(s.substr(op.size()), v.at + op.size());
        if (!b) return Failure{failedAt, message};
        // Greater starts after the last key of the value and less ends before its first, so a
        // whole year is left out: >1994 starts at 19950000 and <1994 ends at 19939999.
        if (op == ">") {
            // Adding 1 to kHighest would overflow, so the bound stays where it is.
            t.low = b->second == kHighest ? kHighest : b->second + 1;
            t.high = kHighest;
        } else if (op == ">=") {
            t.low = b->first;
            t.high = kHighest;
        } else if (op == "<") {
            t.low = kLowest;
            t.high = b->first - 1;
        } else if (op == "<=") {
            t.low = kLowest;
            t.high = b->second;
        } else {
            // With = or no sign the span is the value itself: one exact number for a size, the
            // whole year, month or day for a date.
            t.low = b->first;
            t.high = b->second;
        }
        return std::nullopt;
    }

    std::string m_text;
};

// Brings a stored date to the form of parseDate's keys. The upper 16 bits hold the year since 1980
// in 7 bits, the month in 4 and the day in 5: 7375 is 14, 6 and 15, giving 19940615. A date of
// zero gives 19800000, which date:1980 includes.
std::int64_t dateKey(PackedDateTime v) {
    std::uint32_t date = v >> 16;
    return std::int64_t(1980 + (date >> 9)) * 10000 + std::int64_t((date >> 5) & 0x0F) * 100 +
           (date & 0x1F);
}

} // namespace

// The extension of a stored name: what follows its last period, empty without one.
std::string_view nameExtension(std::string_view name) {
    // A name that ends in a period gives an empty extension too, the same as a name without one.
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// "*" takes any run of characters and "?" any one; glob is folded.
bool globMatchesUpper(std::string_view text, std::string_view glob, const CaseFold& fold) {
    std::string folded;
    // text is pointed at the folded copy, so folded is declared outside the block to outlive the
    // loop.
    if (fold.doubleByte()) {
        folded = fold.fold(text);
        text = folded;
    }
    std::size_t t = 0, g = 0, starG = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (g < glob.size() &&
            (glob[g] == '?' || static_cast<unsigned char>(glob[g]) ==
                                   fold.folded(static_cast<unsigned char>(text[t])))) {
            ++t;
            ++g;
        } else if (g < glob.size() && glob[g] == '*') {
            // Remembers the star and lets it take nothing at first. On a later mismatch the branch
            // below returns to it with one more character taken: for ZIP against *P it takes Z,
            // then I, and P then fits. Remembering the last star alone is enough.
            starG = g++;
            starT = t;
        } else if (starG != std::string_view::npos) {
            g = starG + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left over may stand for nothing, so a glob of * also matches an empty extension.
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

QueryParse parseQuery(std::string_view utf8) {
    return Parser(utf8).run();
}

// position counts from 0, while the reader is shown places from 1.
std::string queryErrorText(const QueryError& error) {
    return error.message + " (at character " + std::to_string(error.position + 1) + ")";
}

std::string encodeCp1252(std::string_view utf8) {
    return utf8ToCp1252(utf8);
}

// Without a value the text cannot be written in codePage; encodeTerms then marks the term
// unwritable.
std::optional<std::string> termBytes(const QueryTerm& term, int codePage) {
    // A regular expression is matched as written; the other texts are matched folded.
    if (term.kind == TermKind::Regex) return utf8ToCodePageExactly(term.text, codePage);
    return caseFold(codePage).foldUtf8(term.text);
}

// The name ends at its first zero byte, or fills all 12 with none, as FILENAME.EXT does; hence the
// bounded search. The view points into the entry and lasts no longer than it.
std::string_view EntryView::nameView() const {
    const void* z = std::memchr(name, 0, 12);
    std::size_t n = z ? std::size_t(static_cast<const unsigned char*>(z) - name) : 12;
    return std::string_view(reinterpret_cast<const char*>(name), n);
}

std::shared_ptr<const DiskCodePages> diskCodePagesOf(const StorageBox& box) {
    auto pages = std::make_shared<DiskCodePages>();
    for (const auto& disk : box.disks)
        if (const int cp = codePageOf(box, *disk); cp != 0)
            pages->emplace(sidecarKey(disk->title.view()), cp);
    return pages;
}

// Builds m_groups in the same shape as query.groups, because encodeTerms pairs the two by index.
// The first encoding must be for kBoxCodePage: it is the only one that prepares the disk and box
// terms.
QueryMatcher::QueryMatcher(const Query& query, TextEncoder encode)
    : m_query(query), m_encode(encode) {
    for (const auto& group : query.groups) {
        std::vector<Term> terms;
        for (const QueryAlternative& alt : group) {
            const QueryTerm& q = alt.term;
            Term t;
            t.kind = q.kind;
            t.field = q.field;
            t.excluded = alt.excluded;
            t.low = q.low;
            t.high = q.high;
            t.perDisk = q.field == QueryField::Disk || q.field == QueryField::Box;
            if (q.field == QueryField::Dir) m_needsFolders = true;
            terms.push_back(std::move(t));
        }
        m_groups.push_back(std::move(terms));
    }
    encodeTerms(kBoxCodePage);
    // m_lone marks a query that is nothing but one pattern, not excluded.
    if (m_groups.size() == 1 && m_groups[0].size() == 1 && !m_groups[0][0].excluded &&
        m_groups[0][0].kind == TermKind::Pattern)
        m_lone = true;
}

// Prepares the terms again for another code page. Disk and box terms are skipped for any page but
// the box's and keep what the constructor's call made for them.
void QueryMatcher::encodeTerms(int codePage) {
    m_codePage = codePage;
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        for (std::size_t a = 0; a < m_groups[g].size(); ++a) {
            const QueryTerm& q = m_query.groups[g][a].term;
            Term& t = m_groups[g][a];
            // Disk titles and box names are the box's own text, whatever the disk's code page.
            if (codePage != kBoxCodePage && t.perDisk) continue;
            std::string bytes;
            t.unwritable = false;
            t.fold = &caseFold(t.perDisk ? kBoxCodePage : codePage);
            // An encoder other than encodeCp1252 is used for every term. With the usual one, entry
            // texts go through termBytes, which can tell when the page lacks a character.
            if (m_encode != encodeCp1252 || (t.perDisk && codePage == kBoxCodePage)) {
                bytes = m_encode(q.text);
            } else if (std::optional<std::string> bytesOf = termBytes(q, codePage)) {
                bytes = std::move(*bytesOf);
            } else {
                bytes = utf8ToCodePage(q.text, codePage);
                // A text the page cannot hold cannot be in the disk's texts either. The bytes made
                // above may have lost characters and could hit wrongly, so termMatches answers by
                // this mark without using them.
                t.unwritable = true;
            }
            t.pattern.reset();
            t.needle.reset();
            t.regex.reset();
            switch (q.kind) {
            case TermKind::Pattern:
                t.pattern.emplace(bytes, *t.fold);
                // A plain word is also sought inside comments, so it gets a needle beside its
                // pattern; with name: there is no needle and comments are not looked at.
                if (q.field == QueryField::NameOrComment) t.needle.emplace(bytes, *t.fold);
                break;
            case TermKind::Text:
                t.needle.emplace(bytes, *t.fold);
                break;
            case TermKind::Regex:
                // Checked when parsed; should another encoding spoil it, it matches nothing.
                t.regex = Regex::compile(bytes, q.letterCase);
                break;
            case TermKind::Glob:
                t.glob = t.fold->fold(bytes);
                break;
            default:
                break;
            }
        }
}

// Has to come before beginDisk, which tests the box: terms against this name.
void QueryMatcher::beginBox(std::string_view boxPath) {
    m_boxName = std::string(boxNameOf(boxPath));
}

// Serves the disk and box terms, which are either plain texts or regular expressions. One whose
// expression did not compile has neither member set and finds nothing.
bool QueryMatcher::textMatches(Term& t, std::string_view text) const {
    if (t.regex) return t.regex->search(text);
    if (t.needle) return t.needle->in(text);
    return false;
}

// The disk's own entry wins over the default, and a page that isKnownCodePage refuses gives way to
// the box's.
int QueryMatcher::codePageOfTitle(std::string_view title) const {
    int codePage = m_defaultCodePage;
    if (m_diskCodePages && !m_diskCodePages->empty())
        if (auto it = m_diskCodePages->find(sidecarKey(title)); it != m_diskCodePages->end())
            codePage = it->second;
    return isKnownCodePage(codePage) ? codePage : kBoxCodePage;
}

// Keeps pointers to the disk and its comments, so both must stay in place while its entries are
// matched. False means that some group asks only about the disk or box and fails, so no entry of
// this disk can match.
bool QueryMatcher::beginDisk(const DiskRecord& disk) {
    m_disk = &disk;
    const int codePage = codePageOfTitle(disk.title.view());
    // Encoding and compiling again is done only when the page changes, so a run of disks in one
    // page shares the prepared terms.
    if (codePage != m_codePage) encodeTerms(codePage);
    m_comments = disk.comments.items().data();
    m_commentCount = disk.comments.size();
    bool possible = true;
    for (auto& group : m_groups) {
        bool allPerDisk = true, any = false;
        for (Term& t : group) {
            if (!t.perDisk) {
                allPerDisk = false;
                continue;
            }
            bool hit = textMatches(t, t.field == QueryField::Disk ? disk.title.view()
                                                                  : std::string_view(m_boxName));
            // Exclusion is already applied here, so termMatches returns the value as it is. On a
            // disk titled GAMES, -disk:games gives false.
            t.diskValue = hit != t.excluded;
            any |= t.diskValue;
        }
        // A group such as disk:games | size:>10K cannot rule the disk out, since its size term may
        // still hold for an entry.
        if (allPerDisk && !any) possible = false;
    }
    return possible;
}

// For an archive member the text is built in m_folder, so the view lasts only until the next such
// call. The directory's path is joined as stored, with no separator added between it and the
// archive's name.
std::string_view QueryMatcher::folderOf(const EntryView& e, const EntryView* archive) {
    auto directory = [this](int index) -> std::string_view {
        // An index outside the disk's directories gives an empty folder instead of reading past
        // the list.
        if (index < 0 || index >= m_disk->directories.size()) return {};
        return m_disk->directories[index].path.view();
    };
    if (!archive) return directory(e.directoryIndex);
    m_folder.assign(directory(archive->directoryIndex));
    m_folder += archive->nameView();
    m_folder += '\\';
    return m_folder;
}

// Finds whether the term hits and applies exclusion once, at the end. The two early returns have
// it applied already.
bool QueryMatcher::termMatches(Term& t, const EntryView& e, const EntryView* archive) {
    if (t.perDisk) return t.diskValue;
    // Counts as no hit: a plain term fails and an excluded one holds.
    if (t.unwritable) return t.excluded;
    // May be null for an entry without a comment, so each use tests it first. Such an entry is no
    // hit for comment:x and therefore passes -comment:x.
    const CommentText* comment = commentOf(e);
    bool hit = false;
    switch (t.kind) {
    case TermKind::Pattern:
        hit =
            t.pattern->matchesRaw(e.name) || (t.needle && comment && t.needle->inComment(*comment));
        break;
    case TermKind::Text:
        // disk: and box: texts have returned above, so a text that is not for the comment is for
        // the folder.
        if (t.field == QueryField::Comment)
            hit = comment && t.needle->inComment(*comment);
        else
            hit = t.needle->in(folderOf(e, archive));
        break;
    case TermKind::Regex:
        // An expression that did not compile is no hit, yet still goes through the exclusion at
        // the end.
        if (!t.regex) break;
        switch (t.field) {
        case QueryField::NameOrComment:
            hit = t.regex->search(e.nameView()) || (comment && t.regex->search(comment->view()));
            break;
        case QueryField::Name:
            hit = t.regex->search(e.nameView());
            break;
        case QueryField::Comment:
            hit = comment && t.regex->search(comment->view());
            break;
        case QueryField::Dir:
            hit = t.regex->search(folderOf(e, archive));
            break;
        case QueryField::Ext:
            hit = t.regex->search(nameExtension(e.nameView()));
            break;
        default:
            break;
        }
        break;
    case TermKind::Glob:
        hit = globMatchesUpper(nameExtension(e.nameView()), t.glob, *t.fold);
        break;
    case TermKind::Size:
        hit = e.size >= t.low && e.size <= t.high;
        break;
    case TermKind::Date: {
        std::int64_t key = dateKey(e.dateTime);
        hit = key >= t.low && key <= t.high;
        break;
    }
    case TermKind::InArchive:
        hit = e.isArchiveMember();
        break;
    }
    return hit != t.excluded;
}

// Each group needs one alternative that holds. Both loops stop as soon as the answer is known, so
// the order of terms affects the work done but not the result. beginDisk must have been called for
// the disk that e belongs to.
bool QueryMatcher::matches(const EntryView& e, const EntryView* archive) {
    for (auto& group : m_groups) {
        bool any = false;
        for (Term& t : group)
            if (termMatches(t, e, archive)) {
                any = true;
                break;
            }
        if (!any) return false;
    }
    return true;
}

} // namespace floppex
