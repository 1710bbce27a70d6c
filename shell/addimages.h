// Disk | Add Images...: a folder of disk images added to a box in one go, each image one
// disk, read while a progress dialog offers to cancel the whole run.
#pragma once

#include "diskread/imageshelf.h"
#include "shell/boxdocument.h"

#include <string>

namespace floppex {

/// The caption of the command's dialogs and messages.
inline constexpr const char* kAddImagesCaption = "Add Images";

/// The message that lists what was not added: the files skipped and why, the folders that
/// could not be read, and what the scans of the added disks left out; at most maxLines
/// lines, then how many more there are. None when there is nothing to tell.
std::optional<MessageRequest> addImagesReport(const ShelfListing& listing, const ShelfRead& read,
                                              const ShelfAdded& added, int maxLines = 20);

/// Asks for the folder, reads its images, and adds the disks to box; a cancelled run adds
/// nothing. The status bar says what was done.
void addImages(BoxDocument& box, UserInterfacePort& port);
/// The same for a folder chosen already (dropped on the box window); the choice becomes
/// the one the next Add Images starts from.
void addImagesFrom(BoxDocument& box, const ImageFolderAnswer& choice, UserInterfacePort& port);

} // namespace floppex
