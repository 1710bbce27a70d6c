// Find: a query run over boxes, in memory or read from their files disk by disk, with each
// hit handed on as it is found, so that nothing but the disk in hand is held.
#pragma once

#include "catalogue/records.h"
#include "listings/query.h"
#include "platform/systemsettings.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace floppex {

/// One hit: the disk it is on (its comments and directories; its FileList may be empty
/// when the disk is read from a file) and the entry as stored.
struct FindHit {
    std::string_view boxPath;
    const DiskRecord* disk = nullptr;
    /// The disk's place in its box's DiskList, and the entry's in the disk's FileList.
    int diskIndex = 0;
    int entryIndex = 0;
    EntryView entry;
    /// The entry of the archive a member follows, or nullptr.
    const EntryView* archive = nullptr;
    /// The code page of the disk's names and comments.
    int codePage = 1252;
    // The disk's title, comments and directories are always there; its other fields only
    // where the disk was read whole.

    std::string_view name() const { return entry.nameView(); }
    /// The comment text, empty when the entry has none.
    std::string_view comment() const;
    /// The folder as the disk window shows it: "\GAMES\", for a member its archive's,
    /// "\GAMES\PACK.ZIP\".
    std::string folder() const;
};

/// A hit's texts (stored bytes) and numbers, as the columns of Find show them.
struct FindFields {
    std::string_view boxName;
    std::string_view name;
    std::string_view diskTitle;
    std::string folder;
    std::string_view comment;
    std::int32_t size = 0;
    PackedDateTime dateTime = 0;
    std::uint8_t attribute = 0;
    /// The code page of name, folder and comment (the disk title and box name are 1252).
    int codePage = 1252;

    static FindFields of(const FindHit& hit);
};

/// The columns: box, name, size, date, time, disk, folder, comment.
inline constexpr int kFindColumns = 8;
/// A column's text as the results and the text lines show it.
std::string findCell(const FindFields& f, int column, DateOrder order);
/// The hit as one line of TAB-separated columns (no line end).
void appendFindLine(std::string& out, const FindFields& f, DateOrder order);
/// The same three in UTF-8, the disk's texts read in its code page, the box's in 1252.
std::string findCellUtf8(const FindFields& f, int column, DateOrder order);
void appendFindLineUtf8(std::string& out, const FindFields& f, DateOrder order);
void appendFindCsvUtf8(std::string& out, const FindFields& f);
/// The CSV header line and a hit as a CSV line (no line ends): box, disk, folder, name,
/// size in bytes, date (YYYY-MM-DD), time (HH:MM:SS), comment, the texts in quotes.
std::string_view findCsvHeader();
void appendFindCsv(std::string& out, const FindFields& f);
/// "1994-06-15" and "10:30:00" of a packed date and time, as stored.
std::string isoDate(PackedDateTime v);
std::string isoTime(PackedDateTime v);

/// Called for every hit in search order; false stops the run.
using FindSink = std::function<bool(const FindHit&)>;

/// Finds in a box held in memory; false when the sink stopped the run.
bool findInBox(const StorageBox& box, QueryMatcher& matcher, const FindSink& sink);

/// What the workers of a box file's scan gather from a batch of its disks, each in a thread
/// of its own; the caller takes the batches one after another in search order.
class FindBatch {
public:
    virtual ~FindBatch() = default;
    /// A hit of the batch, in the worker's thread; the hit's disk lasts only for the call.
    virtual void add(const FindHit& hit) = 0;
    /// Emptied for another batch.
    virtual void clear() = 0;
};

struct FileFindWork {
    /// A batch for each worker's use; batches are made and reused by the scan.
    std::function<std::unique_ptr<FindBatch>()> makeBatch;
    /// Takes a batch on the calling thread, in search order; false stops the scan.
    std::function<bool(FindBatch&)> deliver;
    /// Threads that scan beside the calling one: 0 for as many as pay (at most 4), 1 for
    /// the calling thread alone.
    int threads = 0;
    /// The size of the pieces the file is read in; 0 for a megabyte.
    std::size_t pieceBytes = 0;
};

enum class FileFind {
    Done,       ///< every disk was searched
    Stopped,    ///< deliver stopped the scan
    Damaged,    ///< the file is damaged: the disks before the fault were searched
    NotCurrent, ///< not a readable box file of the current format: nothing was searched
};

/// Finds in the box file at path, read in pieces (neither mapped nor held whole) and
/// searched by several threads; the batches reach work.deliver as the disks come, in
/// search order, with the hits that findInBox finds in the box read whole.
FileFind findInBoxFileParallel(const std::string& path, const QueryMatcher& matcher,
                               FileFindWork& work);

} // namespace floppex
