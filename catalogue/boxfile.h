// Storage-box files: encoding the catalogue records, recognising and reading a box file
// as a box window's set-up does, and Save / Save As.
#pragma once

#include "catalogue/records.h"
#include "catalogue/stream.h"
#include "platform/uiport.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

enum class BoxFormat { Unrecognised, Current, Legacy, Orbilog88, Orbilog101 };

/// "current", "legacy", "orbilog-88", "orbilog-101" or "unrecognised".
std::string_view boxFormatName(BoxFormat f);

struct BoxReadResult {
    BoxFormat format = BoxFormat::Unrecognised;
    /// Stream status after reading: non-zero when the file was damaged.
    int streamStatus = status::Ok;
    /// A corrupted box of the current format closes its box window.
    bool windowCloses = false;
    bool ok() const { return format != BoxFormat::Unrecognised && streamStatus == status::Ok; }
};

/// An importer for the older or foreign formats: fills box from the file at sourcePath,
/// finishes the box's flags, and returns the stream status of its reading.
using ImportHook =
    std::function<int(StorageBox& box, const std::string& sourcePath, UserInterfacePort& port)>;
void setImportHook(BoxFormat format, ImportHook hook);

/// Recognises the file of box.path (or its .dta twin) and reads it into box, showing the
/// system's messages through port. box must be empty, clean and titled.
BoxReadResult readBoxFile(StorageBox& box, UserInterfacePort& port);

/// Recognition alone: which format the box path (or its .dta twin) holds.
BoxFormat recogniseBoxFile(const std::string& boxPath, std::string* dtaPath = nullptr);
/// The path with its extension (from the last period of the file name on) replaced by
/// ".dta", or ".dta" appended when it has none.
std::string dtaTwinPath(const std::string& boxPath);

/// Decodes a DiskList from bytes (a current-format box file); returns the stream status.
/// On failure the disks read before the fault remain in disks.
int decodeDiskList(std::span<const std::uint8_t> bytes, DiskList& disks);
/// Reads the DiskList object at the stream's position; returns the stream status.
int readDiskList(InStream& in, DiskList& disks);
/// Reads one DiskRecord object (type number included).
std::unique_ptr<DiskRecord> readDiskRecord(InStream& in);

void writeFileEntry(OutStream& out, const FileEntry& e);
void writeDiskRecord(OutStream& out, const DiskRecord& d);
void writeDiskList(OutStream& out, const DiskList& disks);
std::vector<std::uint8_t> encodeDiskList(const DiskList& disks);

/// Save: writes the box to its path. On failure the user is told (caption "Error") and the
/// box stays marked unsaved.
bool saveBox(StorageBox& box, UserInterfacePort& port);
/// Save As: writes to newPath; on success the path becomes newPath and untitled clears.
bool saveBoxAs(StorageBox& box, const std::string& newPath, UserInterfacePort& port);

inline constexpr const char* kCorruptedText = "This File is corrupted, Please use backup";
inline constexpr const char* kUnreadableText = "Unable to Read this File";

} // namespace floppex
