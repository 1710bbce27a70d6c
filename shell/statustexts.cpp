// The status bar's sentences.
#include "shell/statustexts.h"

#include "platform/charset.h"
#include "shell/boxdocument.h"

#include <vector>

namespace floppex {

namespace {
// Builds the sentences that report what was just done to a box, a disk or a label. Each function
// depends on its arguments alone and returns the finished text, leaving it to the caller to show
// it. Counts that need a noun go through plural, where exactly 1 takes the singular and 0 the
// plural, as in "0 entries".
std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
} // namespace

std::string savedStatus(std::string_view boxPath, int disksTakenIn) {
    std::string s = "Saved " + fileNameOf(boxPath);
    // The added disks are named only when there are some; a count of 0 leaves just "Saved" and the
    // file name.
    if (disksTakenIn > 0)
        s += " with " + plural(disksTakenIn, "disk", "disks") + " another program added";
    return s;
}

std::string addedStatus(std::string_view title, int entries) {
    return "Added disk " + std::string(title) + ": " + plural(entries, "entry", "entries");
}

std::string deletedStatus(std::string_view title) {
    return "Deleted disk " + std::string(title);
}

// Counts of 0 are left out: 2 added, 0 removed and 1 changed on Games gives "Updated disk Games: 2
// added, 1 changed".
std::string updatedStatus(std::string_view title, const DiskChanges& c) {
    std::vector<std::string> parts;
    if (c.added) parts.push_back(std::to_string(c.added) + " added");
    if (c.removed) parts.push_back(std::to_string(c.removed) + " removed");
    if (c.changed) parts.push_back(std::to_string(c.changed) + " changed");
    if (c.commentsOrphaned)
        parts.push_back(plural(c.commentsOrphaned, "comment", "comments") + " without a file");
    std::string text = "Updated disk " + std::string(title) + ": ";
    if (parts.empty()) return text + "nothing changed";
    // The comma goes before each part but the first, so none is left at the end.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? ", " : "") + parts[i];
    return text;
}

std::string retitledStatus(std::string_view oldTitle, std::string_view newTitle) {
    return "Disk " + std::string(oldTitle) + " is now called " + std::string(newTitle);
}

std::string labelStatus(std::string_view drive, std::string_view label, bool written) {
    std::string kept(label.substr(0, 11));
    // Trimmed after the cut, since the cut itself can leave a space at the end: "BACKUP SET 12" is
    // cut to "BACKUP SET " and shown as "BACKUP SET".
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    std::string text = "Label of " + std::string(drive) + " ";
    return written ? text + "set to " + kept : text + "not written";
}

std::string imagesAddedStatus(int added, int skipped, std::string_view folder) {
    // The folder comes in as UTF-8 and is converted, so the sentence is in code page 1252.
    std::string text = "Added " + plural(added, "disk", "disks") + " from " + utf8ToCp1252(folder);
    if (skipped) text += "; " + plural(skipped, "file", "files") + " skipped";
    return text;
}

std::string_view duplicateKeyWords(DuplicateKey key) {
    switch (key) {
    case DuplicateKey::Name:
        return "same name";
    case DuplicateKey::NameSize:
        return "same name and size";
    case DuplicateKey::NameSizeDate:
        return "same name, size and date";
    }
    // Reached only by a value outside the enum, which is worded like Name.
    return "same name";
}

std::string duplicatesStatus(int groups, DuplicateKey key) {
    return plural(groups, "file", "files") + " on more than one disk (" +
           std::string(duplicateKeyWords(key)) + ")";
}

} // namespace floppex
