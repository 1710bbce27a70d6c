// A volume: what the catalogue reads of a disk. A host directory, a FAT image or a drive
// letter's mapping all look like this to the scanner, the archive readers and the label
// commands. Paths inside a volume are DOS paths relative to its root ("\", "\GAMES\"),
// matched without regard to letter case.
#pragma once

#include "platform/datetime.h"
#include "platform/dosattr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// One directory entry as DOS lists it.
struct DirEntry {
    std::string name;           // 8.3 name, Windows-1252, as stored (usually upper case)
    std::uint8_t attribute = 0; // DOS attribute byte
    PackedDateTime dateTime = 0;
    std::int32_t size = 0; // clamped to 2,147,483,647
    bool sizeCut = false;  // the file is larger than size can say
    /// What tells a directory apart from every other one of the volume (a FAT volume's start
    /// cluster), so a walk can enter each directory once; 0 when the volume cannot tell.
    std::uint64_t identity = 0;
};

/// A file of a volume opened for byte reading.
class VolumeFile {
public:
    virtual ~VolumeFile() = default;
    virtual std::uint64_t size() const = 0;
    /// Reads up to n bytes at offset; returns how many were read (0 at the end or on error).
    virtual std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) = 0;
};

/// A file held in memory: archive readers and the scanner read it like a disk's file.
class MemoryFile : public VolumeFile {
public:
    explicit MemoryFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        if (offset >= m_bytes.size()) return 0;
        std::size_t take =
            std::min<std::size_t>(n, m_bytes.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, m_bytes.data() + offset, take);
        return take;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

/// Opens one file of a volume; see Volume::opener.
using FileOpener = std::function<std::unique_ptr<VolumeFile>()>;

/// What a damaged sector of a disk image hits.
enum class DamageArea : std::uint8_t {
    BootSector, // the boot sector or another reserved sector
    Fat,        // a sector of the FAT; every chain through it is uncertain
    Directory,  // a directory's listing is uncertain (path: the directory, "\" for the root)
    File,       // a file's bytes (path: the file)
    FreeSpace,  // no file is hit, but the disk's dump is not whole
};

/// How a sector is known to be bad.
enum class DamageCause : std::uint8_t {
    Missing,   // the dump holds no data for it
    DataError, // read with a CRC or data error
    Deleted,   // written with a deleted-data mark
    Fill,      // a dumper's bad-sector fill text stands in for it
};

/// One thing hit by damaged sectors: where, why, and how many sectors.
struct DiskDamage {
    DamageArea area = DamageArea::FreeSpace;
    /// The DOS path of the file or directory ("\GAMES\PACK.ZIP", "\GAMES\"); empty for
    /// the other areas.
    std::string path;
    DamageCause cause = DamageCause::Missing;
    std::uint32_t sectors = 0;
    bool operator==(const DiskDamage&) const = default;
};

enum class [[nodiscard]] LabelResult{Ok, NotSupported, WriteProtected, NoRoom, Failed};

class Volume {
public:
    virtual ~Volume() = default;

    /// A short description for messages: the host path or image file.
    virtual std::string description() const = 0;
    /// "Drive ready": the volume can be read now.
    virtual bool ready() = 0;
    /// Free bytes, clamped to 2,147,483,647; -1 when the volume is invalid.
    virtual std::int64_t freeBytes() = 0;

    /// Lists the directory at dosPath in DOS order, every entry with its attribute bits
    /// (hidden, system and label entries included; "." and ".." left out). False when
    /// the directory cannot be listed; entries found before an error stay in out.
    virtual bool list(std::string_view dosPath, std::vector<DirEntry>& out) = 0;
    /// How many entries a listing of dosPath and of every directory below it would give,
    /// leaving out hidden, system and label entries and what lies below them; at most
    /// maxLevels levels deep. A scan whose lists are full only counts what it leaves out.
    virtual long countEntries(std::string_view dosPath, int maxLevels);

    /// Opens the file name in the directory dosPath; nullptr when it cannot be opened.
    virtual std::unique_ptr<VolumeFile> open(std::string_view dosPath, std::string_view name) = 0;
    /// The same opening done later and on any thread: the function it gives, and the file
    /// that function opens, share nothing with the volume that its use on this thread can
    /// change, so a reader thread can open and read while this one goes on listing. Empty
    /// when the volume cannot hand out such openers (the caller then uses open()). A volume
    /// that hands them out lists each directory the same whatever the order in which its
    /// directories are listed, so a scan may list some ahead of its walk.
    virtual FileOpener opener(std::string_view /*dosPath*/, std::string_view /*name*/) {
        return {};
    }

    /// The volume label (up to 11 characters), or std::nullopt when the volume has none.
    virtual std::optional<std::string> readLabel() { return std::nullopt; }
    virtual LabelResult deleteLabel() { return LabelResult::NotSupported; }
    virtual LabelResult writeLabel(std::string_view /*label*/) { return LabelResult::NotSupported; }
    /// Why a label can never be written on this volume, for the user; empty when it may be.
    virtual std::string labelWriteRefusal() const { return {}; }

    /// For a disk image: its host path and kind ("raw", "ImageDisk", "TeleDisk", "CopyQM");
    /// empty for other volumes.
    virtual std::string imagePath() const { return {}; }
    virtual std::string imageKind() const { return {}; }

    /// The damaged sectors of a disk image mapped to what they hit, in the order of the disk;
    /// empty for a sound image or a volume that cannot tell.
    virtual std::vector<DiskDamage> damage() { return {}; }
};

inline long Volume::countEntries(std::string_view dosPath, int maxLevels) {
    if (maxLevels <= 0) return 0;
    std::vector<DirEntry> entries;
    list(dosPath, entries);
    long n = 0;
    for (const DirEntry& e : entries) {
        if (e.attribute & attr::HiddenSystemLabel) continue;
        ++n;
        if (e.attribute & attr::Directory)
            n += countEntries(std::string(dosPath) + e.name + "\\", maxLevels - 1);
    }
    return n;
}

} // namespace floppex
