// The drives as the frame shows them: the drive buttons and the default drive dialog's
// letters from the drive table, and what the status bar says when media come and go.
#pragma once

#include "platform/drives.h"

#include <string>
#include <vector>

namespace floppex {

struct DriveLetters {
    /// The letters of A: to D: that get a drive button, in order.
    std::vector<char> buttons;
    /// Every letter that stands for a drive, for the default drive dialog.
    std::vector<char> all;
    friend bool operator==(const DriveLetters&, const DriveLetters&) = default;
};
DriveLetters driveLetters(const DriveTable& drives);

/// What changed between two readings of the drives, for the status bar: "Drive B: is ready
/// (/media/usb0)" for removable media that came (or a letter that now stands for other
/// media), "Drive B: was taken out" for those that went, joined by "; "; empty when
/// nothing changed. Windows-1252.
std::string driveChangeStatus(const DriveTable& before, const DriveTable& after);

} // namespace floppex
