// Default drive lines and report font sizes.
#include "shell/configdialogs.h"

#include "catalogue/records.h"
#include "platform/units.h"

#include <algorithm>
#include <cmath>

namespace floppex {

std::vector<char> defaultDriveChoices(const std::vector<char>& tableLetters, char defaultDrive) {
    std::vector<char> letters;
    // Brings a letter to upper case before the duplicate test, so 'c' and 'C' count as one;
    // anything outside A to Z is dropped.
    auto add = [&letters](char c) {
        c = asciiUpper(c);
        if (c >= 'A' && c <= 'Z' && std::find(letters.begin(), letters.end(), c) == letters.end())
            letters.push_back(c);
    };
    for (char c : tableLetters)
        add(c);
    add(defaultDrive);
    std::sort(letters.begin(), letters.end());
    return letters;
}

std::vector<std::string> driveListLines(const std::vector<char>& letters,
                                        const DriveTable* drives) {
    std::vector<std::string> lines;
    lines.reserve(letters.size());
    for (char c : letters) {
        // The letter must stay the third character: driveSelection matches the "[-a" prefix and
        // driveLetterOfLine reads index 2.
        std::string line = std::string("[-") + asciiLower(c) + "-]";
        if (drives) {
            const Drive* d = drives->find(c);
            line += "  ";
            if (!d)
                line += "(no folder or image)";
            else if (d->kind == DriveKind::Missing)
                line += d->path + " (not found)";
            else
                line += d->path;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string driveTransferText(char defaultDrive) {
    return std::string("[-") + defaultDrive;
}

// Compares only as many characters as transfer has, so the path behind the letter plays no part:
// "[-A" finds "[-a-]  /disks". An empty transfer matches the first line.
int driveSelection(const std::vector<std::string>& lines, std::string_view transfer) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() >= transfer.size() &&
            equalsIgnoreCase(std::string_view(lines[i]).substr(0, transfer.size()), transfer))
            return static_cast<int>(i);
    return -1;
}

char driveLetterOfLine(std::string_view line, char fallback) {
    return line.size() >= 3 ? line[2] : fallback;
}

int pointsFromHeight(int lfHeight, double r) {
    // Guards the division below; a resolution of zero or less shows 0 points.
    if (r <= 0) return 0;
    return static_cast<int>(std::lround(lfHeight * 72.0 / (kMillimetresPerInch * r)));
}

// The inverse of pointsFromHeight, with 720 tenths of a point to the inch. At 300 pixels per inch,
// 120 tenths give 50 pixels, and pointsFromHeight turns 50 back into 12.
int heightFromTenths(int pointTenths, double r) {
    return static_cast<int>(std::lround(pointTenths * kMillimetresPerInch * r / 720.0));
}

std::string catalogHeaderFrom(std::string_view typed) {
    return std::string(typed.substr(0, 29));
}

} // namespace floppex
