// A shelf of disk images catalogued in one go: the files under a folder in sorted order,
// read as FAT images by parallel workers, each one disk titled from its file name or its
// volume label and made unique as Add would, appended to the box in that order.
#pragma once

#include "diskread/scanner.h"
#include "platform/message.h"
#include "platform/result.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// A file under the shelf's folder: its host path, and its path relative to the folder
/// (with "/" between folders) by which it is sorted and named to the user.
struct ShelfFile {
    std::string path;
    std::string relative;
};

/// A file or folder of the shelf that gave no disk, and why.
struct ShelfSkip {
    std::string relative;
    std::string reason;
};

enum class ShelfDepth { TopOnly, Recursive };

struct ShelfListing {
    /// Not ok when the folder itself cannot be listed.
    Status status;
    /// Every regular file, or link to one, sorted by relative path byte by byte.
    std::vector<ShelfFile> files;
    /// Subfolders and links that could not be followed.
    std::vector<ShelfSkip> unreadable;
};

/// The files of dir (and of its subfolders with ShelfDepth::Recursive, each folder once
/// even when links lead to it again). Hidden files and folders (names beginning with ".")
/// are left out, and so are devices, pipes and sockets.
ShelfListing listShelf(const std::string& dir, ShelfDepth depth);

enum class ShelfTitles { FileName, Label };

struct ShelfOptions {
    ShelfTitles titles = ShelfTitles::FileName;
    ArchiveMode archives = ArchiveMode::Catalogue;
    /// Images read at the same time; 0 or less: one per processor core.
    int jobs = 0;
    /// The home directory whose default icon the disks get.
    std::string homeDir;
    /// Entry and update date of every disk of the run.
    PackedDateTime stamp = 0;
};

/// One file read as an image.
struct ShelfImage {
    ShelfFile file;
    /// The disk, still without a title; null when the file gives none.
    std::unique_ptr<DiskRecord> disk;
    /// The title the image asks for (its file name or its label), cut to a disk title.
    std::string wantedTitle;
    /// Why there is no disk: the file is no FAT12/FAT16 image, or could not be read.
    std::string skipReason;
    /// What the scan left out, and the messages it would have shown (damaged archives).
    ScanReport report;
    std::vector<MessageRequest> messages;
};

struct ShelfProgress {
    int done = 0;
    int total = 0;
    /// The relative path of the file read last; empty before the first.
    std::string_view current;
};
/// Called on the thread that runs readShelf after each image and, while a large image is
/// read, every tenth of a second; returning false cancels the run, even after the last.
using ShelfProgressCallback = std::function<bool(const ShelfProgress&)>;

struct ShelfRead {
    /// One per file, in the order of the files; unread ones are left empty when cancelled.
    std::vector<ShelfImage> images;
    bool cancelled = false;
};

/// Reads every file as a FAT image with options.jobs workers. A worker shares nothing
/// with the others but the options and the list of files: it opens its own image and
/// builds its own record, so the records do not depend on the number of workers.
ShelfRead readShelf(std::span<const ShelfFile> files, const ShelfOptions& options,
                    const ShelfProgressCallback& progress = {});

/// What adding a shelf to a box did.
struct ShelfAdded {
    /// The titles given, one per disk added, in order.
    std::vector<std::string> titles;
    /// The files that gave no disk, in file order.
    std::vector<ShelfSkip> skipped;
    int added() const { return static_cast<int>(titles.size()); }
};

/// Titles the disks read and appends them to box in file order. A disk keeps the title it
/// asks for unless the box already has it; then the title is counted on (uniqueTitle),
/// passing over titles that later images ask for. Takes the disks out of read.
ShelfAdded addShelfToBox(StorageBox& box, ShelfRead& read);

/// The title of a file name: the name without its extension, control characters as "_",
/// Windows-1252, cut to a disk title.
std::string titleFromFileName(std::string_view fileName);

/// The title of a folder's name: the whole name, control characters as "_", Windows-1252,
/// cut to a disk title.
std::string titleFromFolderName(std::string_view folderName);

/// A title that taken refuses: wanted counted on by the rule of Add's next title (Disk 1,
/// Disk 2, ...); a title without a number counts on from " 2" added to it, cut to fit.
std::string uniqueTitle(std::string_view wanted,
                        const std::function<bool(std::string_view)>& taken);

/// How readShelf counts jobs of 0: the processor cores, at least one.
int defaultShelfJobs();

} // namespace floppex
