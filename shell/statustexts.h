// What the frame's status bar says after a command: one short sentence on what was done.
// Texts are Windows-1252 like the titles they name.
#pragma once

#include "diskread/diskchanges.h"
#include "listings/duplicates.h"

#include <string>
#include <string_view>

namespace floppex {

/// "Saved main.box", or "Saved main.box with 2 disks another program added" when the save
/// took in disks another program had appended to the file.
std::string savedStatus(std::string_view boxPath, int disksTakenIn = 0);
/// "Added disk Games: 120 entries".
std::string addedStatus(std::string_view title, int entries);
/// "Deleted disk Games".
std::string deletedStatus(std::string_view title);
/// "Updated disk Games: 3 added, 1 removed"; the counts that are not 0 (changed ones and
/// comments left without a file too), or "nothing changed".
std::string updatedStatus(std::string_view title, const DiskChanges& changes);
/// "Disk Games is now called Games 2".
std::string retitledStatus(std::string_view oldTitle, std::string_view newTitle);
/// "Label of A: set to TAXES@V3" (the 11 characters a label keeps), or "... not written";
/// drive is "A:" or the name of an image.
std::string labelStatus(std::string_view drive, std::string_view label, bool written);
/// "Added 998 disks from /home/me/floppies; 2 files skipped".
std::string imagesAddedStatus(int added, int skipped, std::string_view folder);
/// "12 files on more than one disk (same name and size)".
std::string duplicatesStatus(int groups, DuplicateKey key);

/// How the windows name a key: "same name", "same name and size", "same name, size and date".
std::string_view duplicateKeyWords(DuplicateKey key);

} // namespace floppex
