// The decisions of the configuration dialogs: the default drive dialog's lines and its
// selection, and the point-size arithmetic of the Report Configure dialog.
#pragma once

#include "platform/drives.h"

#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// The letters the default drive dialog lists: the drives of the drive table and the
/// current default drive (so that it can always be kept), in order, each once.
std::vector<char> defaultDriveChoices(const std::vector<char>& tableLetters, char defaultDrive);
/// One line per drive letter, "[-a-]" as the drive list shows it, and with a drive table
/// what the letter reads after two blanks: the folder or image it maps to ("(not found)"
/// after a path that is gone), or "(no folder or image)".
std::vector<std::string> driveListLines(const std::vector<char>& letters,
                                        const DriveTable* drives = nullptr);
/// The transfer text of the dialog: "[-" and the default drive letter.
std::string driveTransferText(char defaultDrive);
/// The first line that begins with transfer, ignoring letter case; -1 when none does.
int driveSelection(const std::vector<std::string>& lines, std::string_view transfer);
/// The drive letter of a line (its third character); fallback when the line is short.
char driveLetterOfLine(std::string_view line, char fallback);

/// Whole points shown for a font height in printer pixels at r pixels per millimetre.
int pointsFromHeight(int lfHeight, double r);
/// The font height in printer pixels for a size in tenths of a point.
int heightFromTenths(int pointTenths, double r);
/// The heading stored for the typed text: its first 29 characters.
std::string catalogHeaderFrom(std::string_view typed);

} // namespace floppex
