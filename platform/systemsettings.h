// Settings of the system that the program reads and never writes: the date order, the
// measurement system and the default printer.
#pragma once

#include "platform/profile.h"

#include <cstdint>
#include <string>

namespace floppex {

/// The order of day and month in the dates shown.
enum class DateOrder : std::uint8_t { MonthFirst, DayFirst };
/// The unit the label-sheet dimensions are shown and typed in.
enum class Measure : std::uint8_t { Metric, Inches };

/// "iDate": only 1 puts the day before the month; every other value, month first.
constexpr DateOrder dateOrderFromIDate(int iDate) {
    return iDate == 1 ? DateOrder::DayFirst : DateOrder::MonthFirst;
}
/// "imeasure": only 1 means inches; every other value, millimetres.
constexpr Measure measureFromIMeasure(int imeasure) {
    return imeasure == 1 ? Measure::Inches : Measure::Metric;
}

/// Settings of the system that the program reads and never writes.
struct SystemSettings {
    DateOrder dateOrder = DateOrder::MonthFirst; // "iDate"
    Measure measure = Measure::Inches;           // "imeasure"
    std::string device;                          // "device": printer,driver,port
};

/// Sections "intl" and "windows" of the profile win when they hold the key; otherwise the
/// locale decides the date order and the measurement system, and the default printer
/// (lpoptions/CUPS) the device. In the C locale: iDate 0, imeasure 1, device ",,".
SystemSettings readSystemSettings(const Profile& profile);

} // namespace floppex
