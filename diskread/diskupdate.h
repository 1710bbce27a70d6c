// Adding and updating disks at the catalogue level: the record built by scanning with its
// dates, appended to a box; and the update that re-reads a disk and carries its comments
// over. The dialogs and questions around them belong to the windows.
#pragma once

#include "diskread/diskchanges.h"
#include "diskread/scanner.h"

#include <memory>
#include <string_view>
#include <vector>

namespace floppex {

/// A disk scanned from volume with both dates set to now.
std::unique_ptr<DiskRecord> scanNewDisk(Volume& volume, std::string_view title,
                                        std::string_view homeDir, const ScanOptions& options,
                                        UserInterfacePort& port, ScanReport* report = nullptr);

/// Appends disk to box and marks the box changed; false (box unchanged) when the box's
/// disk list is full.
bool appendDisk(StorageBox& box, std::unique_ptr<DiskRecord> disk);

/// Carries the comments of old over to fresh, entry by entry, matched by directory path
/// and name (letter case counts): an entry without comment takes the old one; an entry
/// whose comment differs (letter case aside) gets "<new> <old>", cut to 40 characters.
void carryCommentsOver(const DiskRecord& old, DiskRecord& fresh);

/// For every entry of old, whether carryCommentsOver gives its comment to an entry of
/// fresh (false for entries without a comment).
std::vector<bool> commentsCarriedOver(const DiskRecord& old, const DiskRecord& fresh);

/// Re-reads the disk at diskIndex of box from volume: comments carried over, the entry
/// date, disk comment and icon file kept, the update date now, the saved flag clear; the
/// old record is removed and the new one appended at the end. The box stays unchanged
/// until the new record is complete. False when diskIndex is out of range. changes, when
/// given, receives what the update changed.
bool updateDisk(StorageBox& box, int diskIndex, Volume& volume, std::string_view homeDir,
                const ScanOptions& options, UserInterfacePort& port, ScanReport* report = nullptr,
                DiskChanges* changes = nullptr);

} // namespace floppex
