// Files and folders dropped on a storage-box window from a file manager: which of them open
// as boxes, which are added as disks (folders and disk images), which are refused, and the
// adding itself, through Disk | Add's dialog or, for a folder of images, as Add Images does.
#pragma once

#include "platform/message.h"
#include "platform/uiport.h"
#include "shell/boxdocument.h"
#include "shell/diskcommands.h"

#include <span>
#include <string>
#include <vector>

namespace floppex {

enum class DropKind {
    /// A storage box or Orbilog catalogue (.box, .dta): opens in a window of its own.
    Box,
    /// A folder: one disk, or a shelf of disk images.
    Folder,
    /// A disk image file (or a block device): one disk.
    Image,
    /// Anything else: not there, not local, or a file that is no disk image.
    Refused,
};

struct DroppedPath {
    /// The host path (UTF-8), or the text of a link that names no local file.
    std::string path;
    DropKind kind = DropKind::Refused;
};

/// What each path of a drop is, in the order given. Reads at most the first kilobyte of a
/// file that is no box.
std::vector<DroppedPath> sortDrop(std::span<const std::string> paths);

/// A box window takes a drop that holds a box, a folder or a disk image.
bool dropTaken(std::span<const DroppedPath> dropped);

/// How many files holdsDiskImages looks at, at most.
inline constexpr int kImageProbeFiles = 64;

/// The folder holds disk images: one of its files (hidden ones aside), or of the files of
/// its subfolders one level down, starts as a disk image. At most kImageProbeFiles files
/// are looked at, the folder's own first.
bool holdsDiskImages(const std::string& folder);

/// The question a dropped folder of images asks: Yes adds its images as Add Images does
/// with choice's subfolders and titles, No adds the folder as one disk.
MessageRequest folderOfImagesQuestion(const std::string& folder, const ImageFolderRequest& choice);

/// Adds the folders and images of a drop to box in their order, each as Disk | Add does
/// (its dialog's Cancel passes over that one); a folder of images asks first and may be
/// added as Add Images does. Boxes are the caller's to open; the refused paths are named
/// in one message before anything is added.
void addDroppedDisks(BoxDocument& box, std::span<const DroppedPath> dropped,
                     UserInterfacePort& port, DiskServices& services);

} // namespace floppex
