// Settings of the system that the program reads and never writes: the date order, the
// measurement system and the default printer.
#pragma once

#include "platform/profile.h"

#include <string>

namespace floppex {

/// Settings of the system that the program reads and never writes.
struct SystemSettings {
    int dateOrder = 0;   // "iDate": 1 puts the day before the month
    int measure = 1;     // "imeasure": 0 metric, 1 inches
    std::string device;  // "device": printer,driver,port
};

/// Sections "intl" and "windows" of the profile win when they hold the key; otherwise the
/// locale decides the date order and the measurement system, and the default printer
/// (lpoptions/CUPS) the device. In the C locale: iDate 0, imeasure 1, device ",,".
SystemSettings readSystemSettings(const Profile& profile);

} // namespace floppex
