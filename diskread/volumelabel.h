// The drive-level label commands of the disk commands: read, delete and write the volume
// label, write a title to the disk with its retry question, and the drive-ready checks.
#pragma once

#include "platform/uiport.h"
#include "platform/volume.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace floppex {

/// The label of a disk: found, and the 11-character text padded with blanks.
struct VolumeLabelText {
    bool found = false;
    std::string text;
};

/// Not found when the volume has no label or cannot be read now.
VolumeLabelText readVolumeLabel(Volume& volume);
bool deleteVolumeLabel(Volume& volume);
/// Of a label to write (up to 12 characters) the first 11 become the label.
bool writeVolumeLabel(Volume& volume, std::string_view label);

/// Which command writes the title, and so which question follows a failed write.
enum class TitlePair { Adding, Changing };

struct MessagePair {
    const char* text;
    const char* caption;
};
MessagePair messagePair(TitlePair pair);

/// Replaces the disk's label by label, asking with the pair's message (OK retries,
/// Cancel gives up) for as long as the write fails. True when the label was written.
bool writeTitleToDisk(Volume& volume, std::string_view label, TitlePair pair,
                      UserInterfacePort& port);

/// Opens the volume of a drive letter; nullptr when nothing is there to read.
using DriveOpener = std::function<std::unique_ptr<Volume>(char letter)>;

/// One try at the drive's root: its volume when it can be read, else nullptr.
std::unique_ptr<Volume> enterDriveRoot(char letter, const DriveOpener& openDrive);

/// Tries the drive until it can be read, asking "Insert Disk or Select Another Drive"
/// after each failure; nullptr when the user cancels.
std::unique_ptr<Volume> driveReady(char letter, const DriveOpener& openDrive,
                                   UserInterfacePort& port);

} // namespace floppex
