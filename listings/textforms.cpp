// Text forms of dates, times and sizes; text to number conversions.
#include "listings/textforms.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace floppex {
namespace {

// Turns packed dates, times, sizes and numbers into display text, and typed text back into
// numbers. The append functions write onto the end of a caller's string, and the date, time and
// size functions that return a string wrap them around an empty one. Both parsers first cut their
// input through the same helper, then accept it only if the whole remainder forms a number. The
// empty entry at index 0 lets a month from 1 to 12 index the table directly.
constexpr const char* kMonths[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The cut to 12 characters comes before the blanks are skipped, so leading blanks use up the
// allowance: ten blanks and "1234" leave "12". Trailing blanks stay and make both parsers refuse
// the text.
std::string_view significant(std::string_view text) {
    text = text.substr(0, 12);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void appendNumber(std::string& out, long long n) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void appendDateText(std::string& out, PackedDateTime v, DateOrder order) {
    auto p = unpackDateTime(v);
    // The month test also keeps the index into kMonths within its 13 entries.
    if (p.year < 1980 || p.year >= 2100 || p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31) {
        out += ' ';
        return;
    }
    if (order == DateOrder::DayFirst) {
        appendNumber(out, p.day);
        out += ' ';
        out += kMonths[p.month];
        out += ' ';
    } else {
        out += kMonths[p.month];
        out += ' ';
        appendNumber(out, p.day);
        out += ',';
    }
    appendNumber(out, p.year);
}

std::string dateText(PackedDateTime v, DateOrder order) {
    std::string s;
    appendDateText(s, v, order);
    return s;
}

std::string todayText() {
    return dateText(nowPacked(), DateOrder::MonthFirst);
}

void appendTimeText(std::string& out, PackedDateTime v) {
    auto p = unpackDateTime(v);
    int hour = p.hour;
    // Hour 0 shows as 12, 1 to 12 stay as they are, and 13 becomes 1.
    int shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
    appendNumber(out, shown);
    out += ':';
    // The minute field holds up to 63 in a damaged date: two digits at least, as printf's.
    if (p.minute < 10) out += '0';
    appendNumber(out, p.minute);
    out += hour < 12 ? " am" : " pm";
}

std::string timeText(PackedDateTime v) {
    std::string s;
    appendTimeText(s, v);
    return s;
}

void appendSizeText(std::string& out, std::int32_t size) {
    appendNumber(out, size);
    out += " Bytes";
}

std::string sizeText(std::int32_t size) {
    std::string s;
    appendSizeText(s, size);
    return s;
}

std::string freeSpaceText(std::int32_t freeBytes) {
    return std::to_string(freeBytes / 1000) + " K Bytes Free";
}

std::string integerText(std::int16_t v) {
    return std::to_string(v);
}

std::string decimalText(double v) {
    // to_chars, not printf: the decimal point must not follow the locale.
    char buf[400];
    // The largest double has 309 digits before the point, so with sign, point and three decimals
    // it still fits.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    std::string out(buf, r.ptr);
    if (out.size() < 5) out.insert(0, 5 - out.size(), ' ');
    return out;
}

MessageRequest conversionErrorMessage() {
    return {kConversionErrorText, "Error", Buttons::Ok, Icon::Stop, Owner::Frame};
}

std::optional<std::int16_t> textToInteger(std::string_view text) {
    std::string_view t = significant(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; i < t.size() && isDigit(t[i]); ++i, ++digits) {
        value = value * 10 + (t[i] - '0');
        // Leaving here keeps i on the current digit, so the check for unread text below refuses
        // the number. Exactly 2147483648 passes, because it is valid with a minus sign; without
        // one the range check refuses it.
        if (value > 0x80000000LL) break;
    }
    if (negative) value = -value;
    if (digits == 0 || i != t.size() || value > 0x7FFFFFFFLL || value < -0x80000000LL)
        return std::nullopt;
    // Larger numbers wrap instead of failing: 65535 gives -1 and 40000 gives -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::optional<double> textToReal(std::string_view text) {
    std::string t(significant(text));
    // A real is: optional sign, digits, optional fraction, optional exponent.
    std::size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < n && isDigit(t[i]))
        ++i, ++intDigits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i]))
            ++i, ++fracDigits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    bool good = intDigits + fracDigits > 0;
    if (good && i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(t[i]))
            ++i, ++expDigits;
        good = expDigits > 0;
    }
    double v = 0.0;
    // A good text holds at least one digit, so t[0] exists.
    if (good && i == n) {
        // from_chars takes no leading '+' and ignores the locale's decimal point.
        const char* first = t.data() + (t[0] == '+' ? 1 : 0);
        // A well-formed number outside the range of a double, such as "1e999", fails here.
        good = std::from_chars(first, t.data() + n, v).ec == std::errc();
    }
    if (!good || i != n || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace floppex
