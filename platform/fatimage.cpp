// The FAT12/FAT16 image volume: boot-sector checks, the decoded FAT, bounded cluster
// chains, directory listing in on-disk order and label writes in place.
#include "platform/fatimage.h"

#include "platform/asciicase.h"
#include "platform/atomicfile.h"

#include "platform/bytes.h"
#include "platform/dosattr.h"
#include "platform/fatformat.h"
#include "platform/filebytes.h"
#include "platform/foreignimage.h"
#include "platform/sectorformat.h"
#include "platform/sectorimage.h"
#include "platform/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {

using namespace fat;

namespace {

constexpr std::int64_t kClampMax = std::numeric_limits<std::int32_t>::max();
// A container file larger than this holds no floppy; packed ones are far smaller.
constexpr std::uint64_t kMaxContainerFile = 64u << 20;

bool isPowerOfTwo(std::uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

std::string errnoText() {
    return std::strerror(errno);
}

bool writeFully(int fd, std::uint64_t offset, const void* buffer, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

// A block device has no size in its stat; its end is where a seek to the end lands.
std::optional<std::uint64_t> imageSizeOf(int fd, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
    if (S_ISBLK(st.st_mode)) {
        off_t end = ::lseek(fd, 0, SEEK_END);
        if (end < 0) return std::nullopt;
        return static_cast<std::uint64_t>(end);
    }
    return std::nullopt;
}

// One 32-byte slot of a directory, decoded. Only Used slots carry an entry; the fields of
// the others are whatever their bytes say.
struct DirSlot {
    enum class State { Used, Deleted, LongName, End };
    State state = State::End;
    std::uint64_t offset = 0; // where the 32 bytes lie in the image
    std::string stored;       // name and extension, 11 bytes as stored, 0x05 turned into 0xE5
    std::string name;         // as DOS lists it
    std::uint8_t attribute = 0;
    std::uint16_t firstCluster = 0;
    std::uint32_t size = 0;
    PackedDateTime written = 0;
};

bool isLabel(const DirSlot& s) {
    return s.state == DirSlot::State::Used && (s.attribute & attr::VolumeLabel) != 0;
}

// The 8.3 name as DOS reports it: blanks at the end of name and extension dropped, a period
// between them when there is an extension.
std::string dosName(std::string_view stored) {
    std::string_view name = stored.substr(0, kEntryNameLength);
    std::string_view ext = stored.substr(kEntryNameLength, kEntryExtLength);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    while (!ext.empty() && ext.back() == ' ')
        ext.remove_suffix(1);
    std::string out(name);
    if (!ext.empty()) {
        out += '.';
        out += ext;
    }
    return out;
}

DirSlot decodeSlot(std::uint64_t offset, std::span<const std::uint8_t> raw) {
    ByteCursor c(raw);
    DirSlot s;
    s.offset = offset;
    char stored[kEntryNameLength + kEntryExtLength];
    c.read(stored, sizeof stored);
    c.seek(kEntryAttributeOffset);
    s.attribute = c.u8();
    c.seek(kEntryTimeOffset);
    std::uint16_t time = c.u16();
    std::uint16_t date = c.u16();
    s.firstCluster = c.u16();
    s.size = c.u32();
    s.written = (PackedDateTime(date) << 16) | time;

    auto first = static_cast<std::uint8_t>(stored[0]);
    if (first == kEntryEnd)
        s.state = DirSlot::State::End;
    else if (first == kEntryDeleted)
        s.state = DirSlot::State::Deleted;
    else if ((s.attribute & attr::DosBits) == attr::LongName)
        s.state = DirSlot::State::LongName;
    else
        s.state = DirSlot::State::Used;
    if (first == kEntryE5Stand) stored[0] = static_cast<char>(kEntryDeleted);
    s.stored.assign(stored, sizeof stored);
    s.name = dosName(s.stored);
    return s;
}

// The parts of a DOS path, empty parts and "." left out (for \A\.\B\ the parts A and B).
std::vector<std::string_view> pathParts(std::string_view dosPath) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < dosPath.size()) {
        std::size_t end = dosPath.find_first_of("\\/", pos);
        if (end == std::string_view::npos) end = dosPath.size();
        std::string_view part = dosPath.substr(pos, end - pos);
        pos = end + 1;
        if (!part.empty() && part != ".") parts.push_back(part);
    }
    return parts;
}

// A DOS path in one spelling: upper case, one backslash between parts.
std::string normalisedPath(std::string_view dosPath) {
    std::string out;
    for (std::string_view part : pathParts(dosPath)) {
        out += '\\';
        for (char c : part)
            out += asciiUpper(c);
    }
    return out;
}

} // namespace

Result<FatGeometry> parseFatBootSector(std::span<const std::uint8_t> boot,
                                       std::uint64_t imageSize) {
    ByteCursor c(boot);
    c.seek(kBytesPerSectorOffset);
    std::uint32_t bytesPerSector = c.u16();
    std::uint32_t sectorsPerCluster = c.u8();
    std::uint32_t reserved = c.u16();
    std::uint32_t fatCount = c.u8();
    std::uint32_t rootEntries = c.u16();
    std::uint32_t total16 = c.u16();
    std::uint8_t media = c.u8();
    std::uint32_t sectorsPerFat = c.u16();
    c.seek(kTotalSectors32Offset);
    std::uint32_t total32 = c.u32();
    c.seek(kExtendedSignatureOffset);
    std::uint8_t signature = c.u8();
    // Bytes that begin neither with the jump of a boot sector, nor end its first sector
    // with the boot signature, nor hold a plausible sector size and media byte are some
    // other file (a text, a picture): they are named as that, not as a damaged disk.
    const bool jump = boot.size() >= 3 && (boot[0] == kJumpShort || boot[0] == kJumpNear);
    const bool bootSignature = boot.size() >= kBootSectorMin &&
                               boot[kBootSignatureOffset] == kBootSignature[0] &&
                               boot[kBootSignatureOffset + 1] == kBootSignature[1];
    const bool parameters = !c.failed() && bytesPerSector >= 128 && bytesPerSector <= 4096 &&
                            isPowerOfTwo(bytesPerSector) && (media == 0xF0 || media >= 0xF8);
    if (!jump && !bootSignature && !parameters)
        return Status::failure(status::ReadError, kNotADiskImage);
    if (c.failed() || boot.size() < kBootSectorMin)
        return Status::failure(status::ReadError, "too short for a boot sector");

    auto bad = [](const std::string& why) {
        return Status::failure(status::ReadError, "not a FAT12/FAT16 volume: " + why);
    };
    // The larger FAT kinds are named as what they are: Floppex reads the kinds of floppies.
    auto other = [](const char* volume) {
        return Status::failure(status::ReadError,
                               std::string(volume) + "; only FAT12 and FAT16 disks can be read");
    };
    if (boot.size() >= kBootSectorMin &&
        std::memcmp(boot.data() + kOemNameOffset, "EXFAT   ", 8) == 0)
        return other("an exFAT volume");
    c.seek(kFat32SectorsPerFatOffset);
    const std::uint32_t sectorsPerFat32 = c.u32();
    if (!c.failed() && sectorsPerFat == 0 && sectorsPerFat32 != 0 && bytesPerSector != 0)
        return other("a FAT32 volume");
    if (bytesPerSector < 128 || bytesPerSector > 4096 || !isPowerOfTwo(bytesPerSector))
        return bad("bytes per sector " + std::to_string(bytesPerSector));
    if (!isPowerOfTwo(sectorsPerCluster))
        return bad("sectors per cluster " + std::to_string(sectorsPerCluster));
    if (reserved == 0) return bad("no reserved sectors");
    if (fatCount == 0 || fatCount > 16) return bad("FAT count " + std::to_string(fatCount));
    if (media != 0xF0 && media < 0xF8) return bad("media byte " + std::to_string(media));
    if (sectorsPerFat == 0) return bad("no FAT12/FAT16 allocation table (a FAT32 volume?)");
    if (rootEntries == 0) return bad("no root directory entries");
    std::uint32_t totalSectors = total16 != 0 ? total16 : total32;

    FatGeometry g;
    g.bytesPerSector = bytesPerSector;
    g.sectorsPerCluster = sectorsPerCluster;
    g.fatCount = fatCount;
    g.rootEntries = rootEntries;
    g.sectorsPerFat = sectorsPerFat;
    g.totalSectors = totalSectors;
    g.media = media;
    g.clusterBytes = bytesPerSector * sectorsPerCluster;
    g.extendedBootRecord = signature == kExtendedSignature;

    std::uint64_t rootSectors =
        (std::uint64_t(rootEntries) * kDirEntrySize + bytesPerSector - 1) / bytesPerSector;
    std::uint64_t dataStart = reserved + std::uint64_t(fatCount) * sectorsPerFat + rootSectors;
    if (dataStart >= totalSectors)
        return bad("no room for data after the FAT and root directory (" +
                   std::to_string(totalSectors) + " sectors)");
    std::uint64_t clusters = (totalSectors - dataStart) / sectorsPerCluster;
    if (clusters == 0) return bad("no data clusters");
    if (clusters > kMaxFat16Clusters) return bad("too many clusters for FAT16 (a FAT32 volume?)");
    g.type = clusters <= kMaxFat12Clusters ? FatType::Fat12 : FatType::Fat16;

    g.fatOffset = std::uint64_t(reserved) * bytesPerSector;
    g.fatBytes = std::uint64_t(sectorsPerFat) * bytesPerSector;
    g.rootOffset = g.fatOffset + std::uint64_t(fatCount) * g.fatBytes;
    g.dataOffset = dataStart * bytesPerSector;

    // A FAT smaller than the data area can only address the clusters it describes.
    std::uint64_t fatEntries = g.type == FatType::Fat12 ? g.fatBytes * 2 / 3 : g.fatBytes / 2;
    if (fatEntries <= kFirstCluster) return bad("FAT too small");
    g.clusterCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(clusters, fatEntries - 2));

    std::uint64_t needed = std::uint64_t(totalSectors) * bytesPerSector;
    if (imageSize < needed)
        return Status::failure(status::ReadError,
                               "image too short for its boot sector: " + std::to_string(imageSize) +
                                   " of " + std::to_string(needed) + " bytes");
    return g;
}

std::optional<FatGeometry> dos1FloppyGeometry(std::uint64_t imageSize,
                                              std::span<const std::uint8_t> fatStart) {
    // The single- and double-sided 5.25" formats of DOS 1.x: size, media byte,
    // sectors per cluster, sectors per FAT, root entries.
    struct Format {
        std::uint64_t size;
        std::uint8_t media, sectorsPerCluster, sectorsPerFat, rootEntries;
    };
    static constexpr Format formats[] = {
        {163840, 0xFE, 1, 1, 64},
        {184320, 0xFC, 1, 2, 64},
        {327680, 0xFF, 2, 1, 112},
        {368640, 0xFD, 2, 2, 112},
    };
    if (fatStart.size() < 3 || fatStart[1] != 0xFF || fatStart[2] != 0xFF) return std::nullopt;
    for (const Format& f : formats) {
        if (f.size != imageSize || f.media != fatStart[0]) continue;
        std::vector<std::uint8_t> boot(kBootSectorMin, 0);
        auto put16 = [&boot](std::size_t at, std::uint32_t v) {
            boot[at] = static_cast<std::uint8_t>(v);
            boot[at + 1] = static_cast<std::uint8_t>(v >> 8);
        };
        put16(kBytesPerSectorOffset, 512);
        boot[kSectorsPerClusterOffset] = f.sectorsPerCluster;
        put16(kReservedSectorsOffset, 1);
        boot[kFatCountOffset] = 2;
        put16(kRootEntriesOffset, f.rootEntries);
        put16(kTotalSectors16Offset, static_cast<std::uint32_t>(f.size / 512));
        boot[kMediaOffset] = f.media;
        put16(kSectorsPerFatOffset, f.sectorsPerFat);
        if (auto g = parseFatBootSector(boot, imageSize)) return *g;
        return std::nullopt;
    }
    return std::nullopt;
}

bool isInvalidLabelCharacter(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    return std::strchr("\"*+,./:;<=>?[\\]|", c) != nullptr && c != 0;
}

struct FatImageVolume::Image {
    std::string path;
    UniqueFd fd;
    // A sector container is held decoded: its sectors as a raw image, and what the dump
    // said of each.
    std::optional<ContainerKind> container;
    // The sectors are held in memory: a container's, or an image handed over whole.
    bool inMemory = false;
    bool handedOver = false;
    std::vector<std::uint8_t> memory;
    std::optional<SectorImage> sectors; // a container's, read where they lie
    // The container file's bytes, when they were mapped from the file.
    std::shared_ptr<const FileBytes> mapped;
    std::vector<SectorState> states;
    std::uint32_t stateSectorSize = 512;
    dev_t device = 0;
    ino_t inode = 0;
    FatGeometry g;
    // The first FAT decoded: next cluster of each cluster number.
    std::vector<std::uint16_t> next;
    std::int64_t freeBytes = -1;
    // The path each subdirectory cluster was first listed under. A damaged image can link
    // one directory from several places, or from inside itself; listing it only under its
    // first path keeps a walk of the tree finite.
    std::map<std::uint32_t, std::string> directoryPaths;

    // A mapped container that another program cuts short reads as zeros from then on; none
    // of what was read from it is to be trusted, and a read of it fails like a raw image's.
    bool cutShort() const { return mapped && mapped->faulted(); }

    std::size_t read(std::uint64_t offset, void* buffer, std::size_t n) const {
        if (!inMemory) return preadFully(fd.get(), offset, buffer, n);
        if (sectors) {
            const std::size_t got = sectors->read(offset, buffer, n);
            return cutShort() ? 0 : got;
        }
        if (offset >= memory.size()) return 0;
        std::size_t take =
            std::min<std::size_t>(n, memory.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, memory.data() + offset, take);
        return take;
    }

    // The disk the boot sector describes, the sectors the dump lacks marked missing.
    void padToGeometry() {
        const std::uint64_t needed = std::uint64_t(g.totalSectors) * g.bytesPerSector;
        const std::uint64_t count = (needed + stateSectorSize - 1) / stateSectorSize;
        if (sectors && sectors->sectors.size() < count) {
            sectors->sectors.resize(static_cast<std::size_t>(count));
            sectors->states.resize(static_cast<std::size_t>(count), SectorState::Missing);
        }
        if (states.size() < count)
            states.resize(static_cast<std::size_t>(count), SectorState::Missing);
    }

    bool endOfChain(std::uint32_t v) const {
        return g.type == FatType::Fat12 ? v >= 0xFF8 : v >= 0xFFF8;
    }
    bool validCluster(std::uint32_t c) const {
        return c >= kFirstCluster && c < kFirstCluster + g.clusterCount;
    }
    std::uint64_t clusterOffset(std::uint32_t c) const {
        return g.dataOffset + std::uint64_t(c - kFirstCluster) * g.clusterBytes;
    }

    // A chain ends at its end mark, at a free, reserved, bad or out-of-range value, at a
    // cluster already visited (a loop), or after limit clusters.
    std::vector<std::uint32_t> chain(std::uint32_t first, std::uint64_t limit) const {
        std::vector<std::uint32_t> out;
        std::vector<bool> seen(next.size(), false);
        std::uint32_t c = first;
        while (validCluster(c) && !seen[c] && out.size() < limit) {
            seen[c] = true;
            out.push_back(c);
            std::uint32_t n = next[c];
            if (endOfChain(n)) break;
            c = n;
        }
        return out;
    }

    // The slots of the directory at firstCluster (0: the root) up to its end mark, which is
    // kept, and pastEnd slots after it. A read that comes up short ends the directory there.
    std::vector<DirSlot> slots(std::uint32_t firstCluster, std::size_t pastEnd = 0) const {
        struct Extent {
            std::uint64_t offset;
            std::size_t length;
        };
        std::vector<Extent> extents;
        if (firstCluster == 0) {
            extents.push_back({g.rootOffset, std::size_t(g.rootEntries) * kDirEntrySize});
        } else {
            // A directory of more than 65536 entries is beyond what DOS lists.
            std::uint64_t maxClusters =
                std::max<std::uint64_t>(1, 65536 * kDirEntrySize / g.clusterBytes);
            for (std::uint32_t c : chain(firstCluster, maxClusters))
                extents.push_back({clusterOffset(c), g.clusterBytes});
        }

        std::vector<DirSlot> out;
        out.reserve(extents.empty() ? 0 : extents.front().length / kDirEntrySize);
        std::optional<std::size_t> limit; // known once the end mark is read
        std::vector<std::uint8_t> bytes;
        for (const Extent& x : extents) {
            bytes.resize(x.length);
            std::size_t got = read(x.offset, bytes.data(), x.length);
            for (std::size_t i = 0; i + kDirEntrySize <= got; i += kDirEntrySize) {
                if (limit && out.size() == *limit) return out;
                out.push_back(decodeSlot(x.offset + i, std::span(bytes).subspan(i, kDirEntrySize)));
                if (!limit && out.back().state == DirSlot::State::End) limit = out.size() + pastEnd;
            }
            if (got < x.length) break;
        }
        return out;
    }

    // The slots of a directory up to its end mark, decoded once: a scan opens every file of
    // a directory, and a damaged image can make a directory tens of thousands of entries
    // long. The reference holds until the next call.
    const std::vector<DirSlot>& directorySlots(std::uint32_t firstCluster) const {
        auto it = slotCache.find(firstCluster);
        if (it != slotCache.end()) return it->second;
        std::vector<DirSlot> decoded = slots(firstCluster);
        if (cachedSlots + decoded.size() > kMaxCachedSlots) {
            slotCache.clear();
            cachedSlots = 0;
        }
        cachedSlots += decoded.size();
        return slotCache.emplace(firstCluster, std::move(decoded)).first->second;
    }
    void forgetSlots() const {
        slotCache.clear();
        cachedSlots = 0;
    }
    static constexpr std::size_t kMaxCachedSlots = 1 << 18;
    mutable std::map<std::uint32_t, std::vector<DirSlot>> slotCache;
    mutable std::size_t cachedSlots = 0;

    // The first cluster of the directory at dosPath (0 for the root), or std::nullopt when a
    // part is missing.
    std::optional<std::uint32_t> findDirectory(std::string_view dosPath) const {
        std::uint32_t cluster = 0;
        for (std::string_view part : pathParts(dosPath)) {
            std::optional<std::uint32_t> found;
            for (const DirSlot& s : directorySlots(cluster)) {
                // The dot entries lead back up; only what the stored name starts with tells
                // them apart from a directory named ".EXT" with a blank name.
                if (s.state != DirSlot::State::Used || s.stored[0] == '.' ||
                    (s.attribute & (attr::Directory | attr::VolumeLabel)) != attr::Directory)
                    continue;
                if (equalsIgnoreCase(s.name, part)) {
                    found = s.firstCluster;
                    break;
                }
            }
            if (!found || !validCluster(*found)) return std::nullopt;
            cluster = *found;
        }
        return cluster;
    }

    // A write goes to the image only while the path still names the file that was read.
    UniqueFd openForWrite(LabelResult& failure) const {
        UniqueFd w(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!w) {
            failure = errno == EACCES || errno == EROFS || errno == EPERM
                          ? LabelResult::WriteProtected
                          : LabelResult::Failed;
            return w;
        }
        struct stat st {};
        if (::fstat(w.get(), &st) != 0 || st.st_dev != device || st.st_ino != inode) {
            failure = LabelResult::Failed;
            return UniqueFd();
        }
        return w;
    }
};

namespace {

class FatFile : public VolumeFile {
public:
    FatFile(std::shared_ptr<FatImageVolume::Image> image, std::vector<std::uint32_t> clusters,
            std::uint64_t size)
        : m_image(std::move(image)), m_clusters(std::move(clusters)), m_size(size) {}

    std::uint64_t size() const override { return m_size; }

    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        if (offset >= m_size) return 0;
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_size - offset));
        const std::uint32_t cb = m_image->g.clusterBytes;
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::size_t done = 0;
        while (done < n) {
            std::uint64_t at = offset + done;
            std::size_t index = static_cast<std::size_t>(at / cb);
            std::uint32_t within = static_cast<std::uint32_t>(at % cb);
            // Clusters that follow each other on the disk are read in one go.
            std::size_t runEnd = index + 1;
            while (runEnd < m_clusters.size() && m_clusters[runEnd] == m_clusters[runEnd - 1] + 1)
                ++runEnd;
            std::uint64_t runBytes = std::uint64_t(runEnd - index) * cb - within;
            std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(n - done, runBytes));
            std::size_t got =
                m_image->read(m_image->clusterOffset(m_clusters[index]) + within, out + done, want);
            done += got;
            if (got < want) break;
        }
        return done;
    }

private:
    std::shared_ptr<FatImageVolume::Image> m_image;
    std::vector<std::uint32_t> m_clusters;
    std::uint64_t m_size;
};

} // namespace

bool looksLikeDiskImage(std::span<const std::uint8_t> start, std::uint64_t fileSize) {
    if (recogniseForeignImage(start.first(std::min(start.size(), kForeignImageSniffBytes)),
                              fileSize) ||
        sectorContainerKind(start))
        return true;
    if (parseFatBootSector(start.first(std::min(start.size(), kBootSectorMin)), fileSize))
        return true;
    return start.size() >= kBootSectorMin + 3 &&
           dos1FloppyGeometry(fileSize, start.subspan(kBootSectorMin, 3)).has_value();
}

bool looksLikeDiskImage(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return false;
    auto size = imageSizeOf(fd.get(), st);
    if (!size) return false;
    std::uint8_t start[kDiskImageSniffBytes] = {};
    const std::size_t n = preadFully(fd.get(), 0, start, sizeof start);
    return looksLikeDiskImage(std::span<const std::uint8_t>(start, n), *size);
}

Result<std::unique_ptr<FatImageVolume>> FatImageVolume::open(const std::string& path) {
    auto failure = [&path](int code, const std::string& why) {
        return Status::failure(code, path + ": " + why);
    };
    auto image = std::make_shared<Image>();
    image->path = path;
    // Opened without waiting: a FIFO put where an image was listed would hold the open
    // (and the box lock of the command) until someone writes to it. What was opened is
    // looked at through its descriptor; only a file or a block device is read.
    image->fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!image->fd) return failure(status::InitError, errnoText());
    const int fd = image->fd.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failure(status::InitError, errnoText());
    auto size = imageSizeOf(fd, st);
    if (!size)
        return failure(status::InitError, S_ISFIFO(st.st_mode) ? "a FIFO, not a disk image file"
                                                               : "not a disk image file");
    image->device = st.st_dev;
    image->inode = st.st_ino;
    return openImage(std::move(image), *size);
}

Result<std::unique_ptr<FatImageVolume>> FatImageVolume::openBytes(const std::string& path,
                                                                  std::vector<std::uint8_t> bytes) {
    auto image = std::make_shared<Image>();
    image->path = path;
    image->inMemory = true;
    image->handedOver = true;
    const std::uint64_t size = bytes.size();
    image->memory = std::move(bytes);
    return openImage(std::move(image), size);
}

Result<std::unique_ptr<FatImageVolume>> FatImageVolume::openImage(std::shared_ptr<Image> image,
                                                                  std::uint64_t imageSize) {
    const std::string& path = image->path;
    auto failure = [&path](int code, const std::string& why) {
        return Status::failure(code, path + ": " + why);
    };
    const std::optional<std::uint64_t> size = imageSize;
    std::uint8_t magic[kForeignImageSniffBytes] = {};
    const std::size_t magicBytes = image->read(0, magic, sizeof magic);
    if (auto foreign = recogniseForeignImage(std::span(magic, magicBytes), *size))
        return failure(status::ReadError, std::string(foreign->reason));
    std::uint64_t readableSize = *size;
    if (auto kind = sectorContainerKind(std::span(magic, magicBytes))) {
        if (*size > kMaxContainerFile)
            return failure(status::ReadError, std::string(containerName(*kind)) + ": " +
                                                  std::to_string(*size) +
                                                  " bytes, larger than any floppy's dump");
        // The container is mapped, not copied: its headers are walked and its sectors looked
        // at where they lie. Bytes handed over whole are looked at where they are.
        std::span<const std::uint8_t> file(image->memory);
        if (!image->inMemory) {
            Result<FileBytes> mapped =
                FileBytes::mapWhole(image->fd.get(), static_cast<std::size_t>(*size));
            if (!mapped) return failure(status::ReadError, mapped.status.reason);
            image->mapped = std::make_shared<const FileBytes>(std::move(*mapped));
            file = image->mapped->bytes();
        }
        Result<SectorImage> sectors = readSectorContainer(file, image->mapped);
        if (image->cutShort())
            return failure(status::ReadError, std::string(containerName(*kind)) +
                                                  ": the file was cut short while it was read");
        if (!sectors) return failure(sectors.status.code, sectors.status.reason);
        image->container = sectors->kind;
        image->inMemory = true;
        image->states = std::move(sectors->states);
        image->stateSectorSize = sectors->sectorSize;
        image->sectors = std::move(*sectors);
        // Tracks a dump lacks at the end of the disk are missing sectors, not a shorter disk.
        readableSize = sectors::kMaxDiskBytes;
    }

    std::vector<std::uint8_t> boot(kBootSectorMin);
    boot.resize(image->read(0, boot.data(), boot.size()));
    Result<FatGeometry> parsed = parseFatBootSector(boot, readableSize);
    std::optional<FatGeometry> g = parsed.value;
    if (!g) {
        std::uint8_t fatStart[3] = {};
        if (image->read(kBootSectorMin, fatStart, sizeof fatStart) == sizeof fatStart)
            g = dos1FloppyGeometry(image->sectors ? image->sectors->size() : *size, fatStart);
    }
    if (!g) {
        std::string reason = parsed.status.reason;
        if (image->container) {
            // A container is a disk image whatever its disk holds: a disk without a boot
            // sector is named as holding no volume that can be read.
            if (reason == kNotADiskImage) reason = "not a FAT12/FAT16 volume: no boot sector";
            reason = std::string(containerName(*image->container)) + ": " + reason;
        }
        return failure(parsed.status.code, reason);
    }
    image->g = *g;
    if (image->container) image->padToGeometry();

    std::vector<std::uint8_t> fatBytes(static_cast<std::size_t>(g->fatBytes));
    if (image->read(g->fatOffset, fatBytes.data(), fatBytes.size()) != fatBytes.size())
        return failure(status::ReadError, "cannot read the FAT");
    ByteCursor fat(fatBytes);
    image->next.resize(std::size_t(g->clusterCount) + kFirstCluster);
    for (std::size_t c = 0; c < image->next.size(); ++c) {
        if (g->type == FatType::Fat12) {
            fat.seek(c + c / 2); // within the FAT: clusterCount was cut to fit it
            std::uint16_t v = fat.u16();
            image->next[c] = (c & 1) ? static_cast<std::uint16_t>(v >> 4)
                                     : static_cast<std::uint16_t>(v & 0x0FFF);
        } else {
            image->next[c] = fat.u16();
        }
    }
    std::uint64_t freeClusters = 0;
    for (std::size_t c = kFirstCluster; c < image->next.size(); ++c)
        freeClusters += image->next[c] == 0;
    image->freeBytes = static_cast<std::int64_t>(
        std::min<std::uint64_t>(freeClusters * g->clusterBytes, kClampMax));
    return std::unique_ptr<FatImageVolume>(new FatImageVolume(std::move(image)));
}

FatImageVolume::FatImageVolume(std::shared_ptr<Image> image) : m_image(std::move(image)) {}
FatImageVolume::~FatImageVolume() = default;

std::optional<ContainerKind> FatImageVolume::container() const {
    return m_image->container;
}

std::string FatImageVolume::labelWriteRefusal() const {
    if (!m_image->container) return {};
    return "A label cannot be written into " + std::string(containerName(*m_image->container)) +
           " " + m_image->path + "; write it into a raw image of the disk instead";
}

std::string FatImageVolume::imagePath() const {
    return m_image->path;
}

std::string FatImageVolume::imageKind() const {
    if (!m_image->container) return "raw";
    switch (*m_image->container) {
    case ContainerKind::ImageDisk:
        return "ImageDisk";
    case ContainerKind::TeleDisk:
        return "TeleDisk";
    case ContainerKind::CopyQM:
        return "CopyQM";
    }
    return "raw";
}

const FatGeometry& FatImageVolume::geometry() const {
    return m_image->g;
}

std::string FatImageVolume::description() const {
    return m_image->path;
}

bool FatImageVolume::ready() {
    if (m_image->handedOver) return true;
    struct stat st {};
    return ::stat(m_image->path.c_str(), &st) == 0 && st.st_dev == m_image->device &&
           st.st_ino == m_image->inode;
}

std::int64_t FatImageVolume::freeBytes() {
    return m_image->freeBytes;
}

bool FatImageVolume::list(std::string_view dosPath, std::vector<DirEntry>& out) {
    auto cluster = m_image->findDirectory(dosPath);
    if (!cluster) return false;
    if (*cluster != 0) {
        std::string key = normalisedPath(dosPath);
        auto [it, added] = m_image->directoryPaths.emplace(*cluster, key);
        if (!added && it->second != key) return false;
    }
    for (const DirSlot& s : m_image->directorySlots(*cluster)) {
        if (s.state != DirSlot::State::Used || s.name == "." || s.name == "..") continue;
        DirEntry d;
        d.name = s.name;
        d.attribute = s.attribute;
        d.dateTime = s.written;
        d.size = static_cast<std::int32_t>(std::min<std::uint64_t>(s.size, kClampMax));
        d.sizeCut = s.size > kClampMax;
        if (s.attribute & attr::Directory) d.identity = s.firstCluster;
        out.push_back(std::move(d));
    }
    return true;
}

std::unique_ptr<VolumeFile> FatImageVolume::open(std::string_view dosPath, std::string_view name) {
    auto cluster = m_image->findDirectory(dosPath);
    if (!cluster) return nullptr;
    for (const DirSlot& s : m_image->directorySlots(*cluster)) {
        if (s.state != DirSlot::State::Used ||
            (s.attribute & (attr::Directory | attr::VolumeLabel)) != 0 ||
            !equalsIgnoreCase(s.name, name))
            continue;
        const std::uint32_t cb = m_image->g.clusterBytes;
        std::uint64_t needed = (std::uint64_t(s.size) + cb - 1) / cb;
        auto clusters = m_image->chain(s.firstCluster, needed);
        // A chain cut short by damage offers only the bytes it holds.
        std::uint64_t size = std::min<std::uint64_t>(s.size, std::uint64_t(clusters.size()) * cb);
        return std::make_unique<FatFile>(m_image, std::move(clusters), size);
    }
    return nullptr;
}

namespace {

// What a dumper writes in place of a sector it could not read: this text, over and over.
constexpr char kBadSectorFill[] = "-=[BAD SECTOR]=-";
constexpr std::size_t kBadSectorFillLength = sizeof kBadSectorFill - 1;

bool isBadSectorFill(const std::uint8_t* sector, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (sector[i] != static_cast<std::uint8_t>(kBadSectorFill[i % kBadSectorFillLength]))
            return false;
    return true;
}

DamageCause causeOf(SectorState state) {
    switch (state) {
    case SectorState::DataError:
        return DamageCause::DataError;
    case SectorState::Deleted:
        return DamageCause::Deleted;
    default:
        return DamageCause::Missing;
    }
}

} // namespace

std::vector<DiskDamage> FatImageVolume::damage() {
    const Image& im = *m_image;
    const FatGeometry& g = im.g;
    const std::uint32_t bps = g.bytesPerSector;
    // The bad sectors, in sectors of the boot sector's size, in the order of the disk; a
    // sector both marked and filled counts once, by its mark.
    std::vector<std::pair<std::uint64_t, DamageCause>> bad;
    for (std::size_t i = 0; i < im.states.size(); ++i) {
        if (im.states[i] == SectorState::Good) continue;
        const std::uint64_t first = std::uint64_t(i) * im.stateSectorSize / bps;
        const std::uint64_t last = (std::uint64_t(i + 1) * im.stateSectorSize - 1) / bps;
        for (std::uint64_t k = first; k <= last; ++k)
            if (bad.empty() || bad.back().first < k) bad.push_back({k, causeOf(im.states[i])});
    }
    const std::size_t marked = bad.size();
    const std::uint64_t diskSectors = g.totalSectors;
    // Read in pieces below the allocator's mapping threshold (128 KB), so that the buffer
    // comes from the heap and is not faulted in afresh for every disk.
    const std::uint64_t kChunkSectors = std::max<std::uint64_t>(1, (64u << 10) / bps);
    std::vector<std::uint8_t> chunk;
    // A container's sectors are looked at where they lie; one filled from a single byte
    // holds no fill text.
    if (im.sectors && im.sectors->sectorSize == bps) {
        const auto& held = im.sectors->sectors;
        for (std::size_t i = 0; i < held.size() && i < diskSectors; ++i)
            if (held[i].bytes && held[i].bytes[0] == '-' && isBadSectorFill(held[i].bytes, bps))
                bad.push_back({i, DamageCause::Fill});
    }
    for (std::uint64_t at = 0; !im.sectors && at < diskSectors; at += kChunkSectors) {
        const std::uint64_t n = std::min(kChunkSectors, diskSectors - at);
        chunk.resize(static_cast<std::size_t>(n * bps));
        const std::size_t got = im.read(at * bps, chunk.data(), chunk.size());
        for (std::uint64_t k = 0; (k + 1) * bps <= got; ++k) {
            const std::uint8_t* sector = chunk.data() + k * bps;
            if (sector[0] == '-' && isBadSectorFill(sector, bps))
                bad.push_back({at + k, DamageCause::Fill});
        }
        if (got < chunk.size()) break;
    }
    if (marked != 0 && marked != bad.size()) {
        std::stable_sort(bad.begin(), bad.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        bad.erase(std::unique(bad.begin(), bad.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  bad.end());
    }
    if (bad.empty()) return {};

    // Who owns each cluster: the path of a file or a directory (directories end in "\").
    std::map<std::uint32_t, std::string> owner;
    std::set<std::uint32_t> entered;
    std::function<void(std::uint32_t, const std::string&, int)> walk =
        [&](std::uint32_t first, const std::string& path, int depth) {
            // A copy: the walk below reads other directories meanwhile.
            const std::vector<DirSlot> listed = im.directorySlots(first);
            for (const DirSlot& s : listed) {
                if (s.state != DirSlot::State::Used || s.stored[0] == '.' ||
                    (s.attribute & attr::VolumeLabel))
                    continue;
                const bool directory = s.attribute & attr::Directory;
                const std::string name = path + s.name + (directory ? "\\" : "");
                const std::uint32_t cb = g.clusterBytes;
                const std::uint64_t limit =
                    directory ? g.clusterCount : (std::uint64_t(s.size) + cb - 1) / cb;
                if (directory && !entered.insert(s.firstCluster).second) continue;
                for (std::uint32_t c : im.chain(s.firstCluster, limit))
                    owner.emplace(c, name);
                if (directory && depth < 32 && im.validCluster(s.firstCluster))
                    walk(s.firstCluster, name, depth + 1);
            }
        };
    walk(0, "\\", 0);

    const std::uint64_t reservedEnd = g.fatOffset / bps;
    const std::uint64_t rootStart = g.rootOffset / bps;
    const std::uint64_t dataStart = g.dataOffset / bps;
    std::vector<DiskDamage> out;
    auto note = [&out](DamageArea area, std::string path, DamageCause cause) {
        for (DiskDamage& d : out)
            if (d.area == area && d.path == path && d.cause == cause) {
                ++d.sectors;
                return;
            }
        out.push_back({area, std::move(path), cause, 1});
    };
    for (const auto& [sector, cause] : bad) {
        if (sector >= diskSectors) continue;
        if (sector < reservedEnd) {
            note(DamageArea::BootSector, "", cause);
        } else if (sector < rootStart) {
            note(DamageArea::Fat, "", cause);
            // The first FAT is the one read: the chains whose links the sector holds.
            const std::uint64_t within = (sector - reservedEnd) * bps;
            if (within >= g.fatBytes) continue;
            const std::uint64_t bits = g.type == FatType::Fat12 ? 12 : 16;
            const std::uint64_t firstEntry = within * 8 / bits;
            const std::uint64_t lastEntry = ((within + bps) * 8 + bits - 1) / bits;
            std::set<std::string> hit;
            for (std::uint64_t c = firstEntry; c <= lastEntry; ++c) {
                auto it = owner.find(static_cast<std::uint32_t>(c));
                if (it != owner.end() && hit.insert(it->second).second)
                    note(DamageArea::Fat, it->second, cause);
            }
        } else if (sector < dataStart) {
            note(DamageArea::Directory, "\\", cause);
        } else {
            const auto cluster = static_cast<std::uint32_t>(
                (sector - dataStart) / g.sectorsPerCluster + kFirstCluster);
            auto it = owner.find(cluster);
            if (it == owner.end())
                note(DamageArea::FreeSpace, "", cause);
            else if (it->second.back() == '\\')
                note(DamageArea::Directory, it->second, cause);
            else
                note(DamageArea::File, it->second, cause);
        }
    }
    return out;
}

std::optional<std::string> FatImageVolume::readLabel() {
    for (const DirSlot& s : m_image->directorySlots(0))
        if (isLabel(s)) return s.stored;
    return std::nullopt;
}

LabelResult FatImageVolume::deleteLabel() {
    if (m_image->container || m_image->handedOver) return LabelResult::NotSupported;
    auto root = m_image->slots(0);
    std::vector<std::uint64_t> marks;
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (!isLabel(root[i])) continue;
        marks.push_back(root[i].offset);
        // The long-name parts written before a mixed-case label go with it.
        for (std::size_t j = i; j > 0 && root[j - 1].state == DirSlot::State::LongName; --j)
            marks.push_back(root[j - 1].offset);
    }
    if (marks.empty()) return LabelResult::Failed;

    LabelResult failure = LabelResult::Failed;
    UniqueFd w = m_image->openForWrite(failure);
    if (!w) return failure;
    bool ok = true;
    for (std::uint64_t at : marks)
        ok = ok && writeFully(w.get(), at, &kEntryDeleted, 1);
    if (ok && m_image->g.extendedBootRecord)
        ok = writeFully(w.get(), kBootLabelOffset, kNoNameLabel, kLabelLength);
    ok = ::fsync(w.get()) == 0 && ok;
    m_image->forgetSlots();
    return ok ? LabelResult::Ok : LabelResult::Failed;
}

LabelResult FatImageVolume::writeLabel(std::string_view label) {
    if (m_image->container || m_image->handedOver) return LabelResult::NotSupported;
    std::string text(label.substr(0, kLabelLength));
    text.resize(kLabelLength, ' ');
    if (text.find_first_not_of(' ') == std::string::npos) return LabelResult::Failed;
    for (char c : text)
        if (isInvalidLabelCharacter(static_cast<unsigned char>(c))) return LabelResult::Failed;

    // With the slot after the end mark, for when the label takes the mark's place.
    auto root = m_image->slots(0, 1);
    std::optional<std::size_t> slot;
    bool atEnd = false;
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (root[i].state == DirSlot::State::End) {
            if (!slot) {
                slot = i;
                atEnd = true;
            }
            break;
        }
        if (isLabel(root[i])) return LabelResult::Failed;
        if (root[i].state == DirSlot::State::Deleted && !slot) slot = i;
    }
    if (!slot) return LabelResult::NoRoom;

    std::uint8_t entry[kDirEntrySize] = {};
    std::memcpy(entry, text.data(), kLabelLength);
    if (entry[0] == kEntryDeleted) entry[0] = kEntryE5Stand;
    entry[kEntryAttributeOffset] = attr::VolumeLabel;
    PackedDateTime now = nowPacked();
    ByteEncoder stamp(std::span<std::uint8_t>(entry).subspan(kEntryTimeOffset));
    stamp.u16(static_cast<std::uint16_t>(now));       // time
    stamp.u16(static_cast<std::uint16_t>(now >> 16)); // date

    LabelResult failure = LabelResult::Failed;
    UniqueFd w = m_image->openForWrite(failure);
    if (!w) return failure;
    bool ok = writeFully(w.get(), root[*slot].offset, entry, sizeof entry);
    // Taking the end mark's place moves the end one entry on; whatever stood after it was
    // unused and must not come to life.
    std::size_t after = *slot + 1;
    if (ok && atEnd && after < root.size() && root[after].state != DirSlot::State::End)
        ok = writeFully(w.get(), root[after].offset, &kEntryEnd, 1);
    if (ok && m_image->g.extendedBootRecord)
        ok = writeFully(w.get(), kBootLabelOffset, text.data(), kLabelLength);
    ok = ::fsync(w.get()) == 0 && ok;
    m_image->forgetSlots();
    return ok ? LabelResult::Ok : LabelResult::Failed;
}

} // namespace floppex
