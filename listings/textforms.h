// The text forms of dates, times, sizes and free space that every window, report and
// label shares, and the small text <-> number conversions of the dialogs.
#pragma once

#include "platform/datetime.h"
#include "platform/message.h"
#include "platform/systemsettings.h"
#include "platform/units.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace floppex {

/// "Dec 21,1994", or day first "21 Dec 1994"; a single blank for an invalid date.
std::string dateText(PackedDateTime v, DateOrder order);
/// The text forms appended to out, for lines made by the thousand.
void appendDateText(std::string& out, PackedDateTime v, DateOrder order);
void appendTimeText(std::string& out, PackedDateTime v);
void appendSizeText(std::string& out, std::int32_t size);
void appendNumber(std::string& out, long long n);
/// Today's date, always month first.
std::string todayText();
/// A 12-hour clock: "2:05 pm", "12:07 am".
std::string timeText(PackedDateTime v);
/// "12345 Bytes".
std::string sizeText(std::int32_t size);
/// Thousands of bytes cut toward zero: "2 K Bytes Free".
std::string freeSpaceText(std::int32_t freeBytes);
std::string integerText(std::int16_t v);
/// Three decimals, right-aligned in at least 5 characters: " 2.500" is "2.500".
std::string decimalText(double v);

inline constexpr const char* kConversionErrorText = "Error Converting PChar to Integer";

/// Only the first 12 characters count, leading blanks skipped; anything but a whole
/// number gives std::nullopt (the dialogs then show conversionErrorMessage and take 0).
/// The result is the low 16 bits of the number read.
std::optional<std::int16_t> textToInteger(std::string_view text);
/// The same for a real number: sign, digits, fraction and exponent.
std::optional<double> textToReal(std::string_view text);
/// "Error Converting PChar to Integer", caption "Error", stop icon, owned by the main window.
MessageRequest conversionErrorMessage();

inline std::int16_t smallerOf(std::int16_t a, std::int16_t b) {
    return a < b ? a : b;
}
inline std::int16_t largerOf(std::int16_t a, std::int16_t b) {
    return a > b ? a : b;
}

} // namespace floppex
