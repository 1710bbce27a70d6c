// The catalogue in memory: a storage box holds its disks; a disk owns its file entries,
// comment texts and directory paths, which the entries refer to by index.
#pragma once

#include "catalogue/diskfacts.h"
#include "platform/asciicase.h"
#include "platform/datetime.h"
#include "platform/dosattr.h"
#include "platform/filelock.h"
#include "platform/fixedtext.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// No list of the catalogue holds more than this many items.
inline constexpr int kMaxListItems = 16380;

/// The text fields of the records, by their stored widths (one byte of each ends the text).
using EntryName = FixedText<13>;     // an 8.3 name
using DiskTitle = FixedText<21>;     // 20 characters
using CommentText = FixedText<41>;   // a disk's or an entry's comment, 40 characters
using DirectoryPath = FixedText<68>; // a DOS path, 67 characters
using IconPath = FixedText<80>;      // an icon file

/// An ordered list with the capacity and growth step that the file format records.
/// Appending grows the capacity by the growth step; beyond kMaxListItems it is refused.
template <class T> class RecordList {
public:
    RecordList(int capacity, int growth) : m_capacity(capacity), m_growth(growth) {}

    int size() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    bool full() const { return size() >= kMaxListItems; }
    int capacity() const { return m_capacity; }
    int growth() const { return m_growth; }

    /// Appends; false (and nothing changed) when the list already holds kMaxListItems.
    bool append(T item) {
        if (full()) return false;
        if (size() >= m_capacity) {
            int grown = m_capacity + (m_growth > 0 ? m_growth : 1);
            m_capacity = grown > kMaxListItems ? kMaxListItems : grown;
            if (m_capacity < size() + 1) m_capacity = size() + 1;
        }
        m_items.push_back(std::move(item));
        return true;
    }

    /// Removes the item at index; capacity stays.
    void removeAt(int index) { m_items.erase(m_items.begin() + index); }
    void clear() { m_items.clear(); }

    /// Takes the header of a list read from a file: the stored growth step and the larger
    /// of the stored capacity and the count, at most kMaxListItems.
    void setStoredHeader(int count, int capacity, int growth) {
        m_growth = growth;
        int cap = capacity > count ? capacity : count;
        m_capacity = cap > kMaxListItems ? kMaxListItems : cap;
        m_items.reserve(static_cast<std::size_t>(count));
    }

    T& operator[](int i) { return m_items[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }
    T& back() { return m_items.back(); }
    const T& back() const { return m_items.back(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    std::vector<T>& items() { return m_items; }
    const std::vector<T>& items() const { return m_items; }

private:
    std::vector<T> m_items;
    int m_capacity;
    int m_growth;
};

/// Turns the letters A-Z and a-z only: the whole name lower case, then its first
/// character upper case (README.TXT -> Readme.txt).
std::string capitalise(std::string_view name);

struct FileEntry {
    std::uint8_t attribute = 0;
    std::uint8_t depth = 0;
    std::int16_t directoryIndex = -1;
    std::int16_t commentIndex = -1;
    PackedDateTime dateTime = 0;
    std::int32_t size = 0;
    EntryName name;

    /// The constructing form of the catalogue: stores the name capitalised.
    static FileEntry make(std::uint8_t attribute, PackedDateTime dateTime, std::int32_t size,
                          std::string_view name, std::uint8_t depth, int directoryIndex,
                          int commentIndex);
    bool isDirectory() const { return attribute & attr::Directory; }
    bool isArchiveMember() const { return attribute & attr::ArchiveMember; }
};

struct CommentRecord {
    CommentText text;
    CommentRecord() = default;
    explicit CommentRecord(std::string_view t) : text(t) {}
};

struct DirectoryRecord {
    DirectoryPath path;
    DirectoryRecord() = default;
    explicit DirectoryRecord(std::string_view p) : path(p) {}
};

using FileList = RecordList<FileEntry>;
using CommentList = RecordList<CommentRecord>;
using DirectoryList = RecordList<DirectoryRecord>;

/// A number no other disk record of the run has had: with its address, what tells a record
/// that is still in a file from a new one made where a deleted one was.
inline std::uint64_t nextDiskSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

struct DiskRecord {
    bool saved = true;                       // never written to a file
    std::uint64_t serial = nextDiskSerial(); // never written to a file
    DiskTitle title;
    CommentText comment;
    IconPath iconFile;
    std::int32_t freeSpace = 0;
    PackedDateTime entryDate = 0;
    PackedDateTime updateDate = 0;
    FileList files{20, 10};
    CommentList comments{20, 10};
    DirectoryList directories{20, 10};

    /// A new record: saved, the title, an empty comment, the default icon file of the
    /// home directory and three empty lists. Free space and dates are the caller's.
    static std::unique_ptr<DiskRecord> create(std::string_view title, std::string_view homeDir);

    /// Comment text of an entry, empty for index -1 (or an index out of range).
    std::string_view commentOf(const FileEntry& e) const;
    /// Directory path of an entry, empty for index -1 (or an index out of range).
    std::string_view directoryOf(const FileEntry& e) const;
    /// Position of the first directory whose path equals path ignoring case, or -1.
    int findDirectory(std::string_view path) const;
    /// The directory's index, appending it when it is not there yet; -1 when the list is full.
    int directoryIndexFor(std::string_view path);
    /// Appends a comment and returns its index; -1 when the list is full.
    int addComment(std::string_view text);
};

using DiskList = RecordList<std::unique_ptr<DiskRecord>>;

/// The default icon file of a new disk: home directory + "/icons/none.ico".
std::string defaultIconPath(std::string_view homeDir);

/// The box's file as it was last read or written: its stamp, the offset just past its disk
/// list, and the records that list holds, in order (as many as its stored count). A save
/// that only adds disks after them appends to that file instead of writing it anew.
struct BoxFileMark {
    struct Kept {
        const DiskRecord* record = nullptr;
        std::uint64_t serial = 0;
        bool operator==(const Kept&) const = default;
    };
    FileStamp stamp;
    std::size_t listEnd = 0;
    std::vector<Kept> disks;
    void keep(const DiskList& list) {
        disks.clear();
        for (const auto& d : list)
            disks.push_back({d.get(), d->serial});
    }
};

struct StorageBox {
    std::string path;
    bool untitled = false;
    bool clean = true;
    DiskList disks{100, 50};
    std::optional<BoxFileMark> fileMark;
    /// The disks were read with their headers alone (their lists are empty here).
    bool headersOnly = false;
    /// The sidecar's facts of the disks, by the serial of their records. Never written into
    /// the box file: saving the box writes the changed ones into the sidecar beside it.
    struct KeptFacts {
        DiskFacts facts;
        std::string storedKey; // the title the sidecar holds them under; empty: not yet
        bool changed = false;
    };
    std::map<std::uint64_t, KeptFacts> facts;
    /// Why the sidecar could not be read or written, for the user; empty when it could.
    std::string sidecarProblem;

    /// A box made by New: home + "/boxes/NoName", untitled, not clean.
    static StorageBox makeNew(std::string_view homeDir);
    /// True when the clean flag is clear or any disk has its saved flag clear.
    bool hasUnsavedChanges() const;
    /// The first disk whose title equals title ignoring case, or nullptr.
    DiskRecord* findDisk(std::string_view title) const;
    /// The first disk whose title equals title exactly (letter case counts), or nullptr.
    DiskRecord* findDiskExact(std::string_view title) const;
    int indexOfDisk(std::string_view title) const;
    void markAllSaved();
};

} // namespace floppex
