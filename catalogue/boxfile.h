// Storage-box files: encoding the catalogue records, recognising and reading a box file
// as a box window's set-up does, and Save / Save As.
#pragma once

#include "catalogue/records.h"
#include "catalogue/stream.h"
#include "platform/message.h"
#include "platform/result.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

enum class BoxFormat { Unrecognised, Current, Legacy, Orbilog88, Orbilog101 };

/// "current", "legacy", "orbilog-88", "orbilog-101" or "unrecognised".
std::string_view boxFormatName(BoxFormat f);

/// What reading a box file gave: the format found, the stream status, whether the box
/// window closes (a corrupted current-format box), and the message the caller shows.
struct [[nodiscard]] BoxReadResult {
    BoxFormat format = BoxFormat::Unrecognised;
    /// Stream status after reading: non-zero when the file was damaged.
    int streamStatus = status::Ok;
    /// A corrupted box of the current format closes its box window.
    bool windowCloses = false;
    /// "This File is corrupted, Please use backup" or "Unable to Read this File", with the
    /// caption and owner the box window shows it with; none when the box was read whole.
    std::optional<MessageRequest> message;
    /// A file was there to read (the box, or its .dta twin): one that could not be read
    /// must not be replaced by a plain Save.
    bool fileExists = false;
    /// A catalogue held more than a box takes: what fit was imported, the message counts
    /// the rest.
    bool leftOut = false;

    bool ok() const { return format != BoxFormat::Unrecognised && streamStatus == status::Ok; }
    /// Unreadable: nothing of the file is in the box; Damaged: the disks read before the
    /// fault are, or what of a catalogue fit.
    ReadGrade grade() const {
        if (format == BoxFormat::Unrecognised || windowCloses) return ReadGrade::Unreadable;
        return streamStatus == status::Ok && !leftOut ? ReadGrade::Ok : ReadGrade::Damaged;
    }
};

/// What reading needs beyond the file: the home directory, whose default icon imported
/// disks get, and the moment that imported disks take as entry and update date.
/// How much of each disk record is read: all of it, or its header alone (title, icon,
/// comment, free space and dates) with its lists passed over, as adding a disk needs.
enum class ReadDepth { Whole, Headers };

struct BoxReadOptions {
    std::string homeDir;
    PackedDateTime now = nowPacked();
    /// Headers: only a current box is read so (older formats are read whole); the box is
    /// then headersOnly and can only gain disks (canAppendNewDisks).
    ReadDepth depth = ReadDepth::Whole;
};

/// Reads the file of box.path (or its .dta twin) into box, reading it once: a current
/// box, an older box or an Orbilog catalogue. box must be empty, clean and titled.
BoxReadResult readBoxFile(StorageBox& box, const BoxReadOptions& options);

/// Recognition alone, from the few bytes it needs: which format the box path (or its
/// .dta twin) holds.
BoxFormat recogniseBoxFile(const std::string& boxPath);
/// The path with its extension (from the last period of the file name on) replaced by
/// ".dta", or ".dta" appended when it has none: where a box path's catalogue twin lies.
/// A twin whose extension is in other letters (CAT.DTA) is the one given when it is there
/// and the lower-case one is not.
std::string dtaTwinPath(const std::string& boxPath);
/// The box path for a chosen file: an extension ".dta" (any case) becomes ".box", whose
/// missing file then leads reading to the .dta twin.
std::string boxPathFor(std::string_view chosen);

/// Decodes a DiskList from bytes (a current-format box file); returns the stream status.
/// On failure the disks read before the fault remain in disks.
int decodeDiskList(std::span<const std::uint8_t> bytes, DiskList& disks);
/// Reads the DiskList object at the stream's position; returns the stream status.
int readDiskList(InStream& in, DiskList& disks, ReadDepth depth = ReadDepth::Whole);
/// Reads one DiskRecord object (type number included).
std::unique_ptr<DiskRecord> readDiskRecord(InStream& in, ReadDepth depth = ReadDepth::Whole);
/// The stream of the file at path, at its start, when it is a box of the current format
/// (not a .dta twin); none otherwise.
std::optional<InStream> openCurrentBoxFile(const std::string& path, Paging paging = Paging::AtOnce);
/// A stored file entry (bf::FileEntrySize bytes, its type number checked) into e.
void decodeFileEntry(const std::uint8_t* record, FileEntry& e);

/// The format that the first bytes of a box file (nine are enough) show.
BoxFormat recogniseBoxBytes(std::span<const std::uint8_t> head);

/// One disk record at the stream's position, read as BoxDiskReader::next reads it: its
/// header, comments and directories into disk (whose file list is left empty), and the
/// bytes of its file entries as stored, their type numbers checked.
bool readStoredDisk(InStream& in, DiskRecord& disk, std::span<const std::uint8_t>& fileEntries);
/// The parts of it: the header (type number, title, icon, comment, free space and dates;
/// the lists emptied), and the comment and directory lists that follow the file list.
bool readStoredDiskHeader(InStream& in, DiskRecord& disk);
bool readStoredDiskLists(InStream& in, DiskRecord& disk);

/// Where a stored disk record ends, worked out from its type number and list headers alone.
struct StoredDiskExtent {
    enum class Kind { Whole, NeedMore, Damaged };
    Kind kind = Kind::Damaged;
    /// Whole: the record's size; NeedMore: at least this many bytes are needed.
    std::size_t bytes = 0;
};
/// The extent of the disk record at the start of bytes. Damaged only where reading the
/// record would fail whatever bytes follow; NeedMore when bytes end before the record does.
StoredDiskExtent storedDiskExtent(std::span<const std::uint8_t> bytes);

/// A current box's disk list read one disk at a time, keeping nothing but the disk in hand:
/// its header, comments and directories, and the bytes of its file entries as stored (their
/// type numbers checked as reading does). The stream's status tells a fault from the end.
class BoxDiskReader {
public:
    /// in stands at the start of a current box.
    explicit BoxDiskReader(InStream& in);
    /// The next disk into disk (whose file list is left empty) and its entries' bytes;
    /// false at the end of the list or at a fault.
    bool next(DiskRecord& disk, std::span<const std::uint8_t>& fileEntries);

private:
    InStream& m_in;
    int m_left = 0;
};

void writeFileEntry(OutStream& out, const FileEntry& e);
void writeDiskRecord(OutStream& out, const DiskRecord& d);
void writeDiskList(OutStream& out, const DiskList& disks);
std::vector<std::uint8_t> encodeDiskList(const DiskList& disks);

/// What became of a box's file since the box read or last wrote it.
enum class BoxFileChange {
    /// As it was: the same file, the same stamp, the same disk count.
    None,
    /// Another program only appended disks to it (as floppex-cli scan does): they are in
    /// BoxFileCheck::appended, read as the box was read.
    DisksAppended,
    /// Anything else: replaced, removed, cut, rewritten, or disks appended that could not
    /// be read.
    Changed,
};

struct BoxFileCheck {
    BoxFileChange change = BoxFileChange::Changed;
    std::vector<std::unique_ptr<DiskRecord>> appended;
    /// The file as it is now, for the box that takes the appended disks.
    FileStamp stamp;
    std::size_t listEnd = 0;
};

/// Compares the file at box.path with what the box read or wrote last (box.fileMark):
/// the file itself, its stamp, and the disk count stored in it, which an append by another
/// program changes even where the stamp cannot tell (a file system that keeps times to
/// the second). Changed for a box without a file mark.
BoxFileCheck checkBoxFile(const StorageBox& box);
/// Puts the disks another program appended into box, after the disks it read from the
/// file and before its own new ones, marked saved; the file mark then describes the file
/// as it now is. False, and box unchanged, when that cannot be done: a title that would
/// occur twice, or more disks than a box holds.
bool takeAppendedDisks(StorageBox& box, BoxFileCheck& check);

/// Save: writes the box to its path; on success the box is marked saved and clean. On
/// failure the box stays marked unsaved and the caller shows saveFailureMessage. A box that
/// only gained disks since its file was read or written gets them appended to that file
/// (the new disks, then the list header, each made durable before the next); any other box
/// is written anew through a temporary file renamed over the old one. A box read
/// headersOnly can only be saved by appending (kHeadersOnlyReason otherwise). An append that
/// fails puts the file back as it was (its disk count, its length and its time) before it
/// reports the failure; when even that fails, the reason says what the file holds now.
Status saveBox(StorageBox& box);
/// Whether saveBox would append the box's new disks to its file as the file now is.
bool canAppendNewDisks(const StorageBox& box);
inline constexpr const char* kHeadersOnlyReason = "the box was read without its entries";
/// Save As: writes to newPath; on success the path becomes newPath and untitled clears.
Status saveBoxAs(StorageBox& box, const std::string& newPath);
/// "Cannot save PATH: reason", caption "Error", with the stop icon; the reason is also the
/// message's details.
MessageRequest saveFailureMessage(const std::string& path, const Status& status);
/// After a save or Save As that succeeded: the warning that the box was saved but its
/// sidecar could not be brought in step (box.sidecarProblem says why), or std::nullopt.
std::optional<MessageRequest> sidecarFailureMessage(const StorageBox& box);

inline constexpr const char* kCorruptedText = "This File is corrupted, Please use backup";
inline constexpr const char* kUnreadableText = "Unable to Read this File";
/// A box whose file another program changed while it was read, again and again.
inline constexpr const char* kChangedWhileReadText =
    "The file changed while it was read; open it again";

} // namespace floppex
