// The box index: building it from the box file (or extending it by the disks appended
// since), its file, and Find through it.
//
// The index file, little-endian:
//   header (kHeaderSize bytes): magic, version, the box file's device, inode, size,
//     modification and change times, the end of its disk list and a hash of the disk
//     records, the numbers of disks and entries, a hash of everything after the header,
//     and the offset and size of each section
//   path      the box's absolute path
//   disks     per disk: its offset and size in the box file, its first entry's number
//             (entries are numbered across the box in search order), its number of
//             entries, the end of its title in the titles that follow the table, its
//             numbers of comments and directories and where their lists begin in the record
//   names     the distinct names as stored, in the order of their extension (from the last
//             period, upper case), then upper-case name, then stored bytes; each with the
//             numbers of the entries that have it
//   buckets   the first name of each extension
//   comments  the distinct comment texts as stored, each with the entries that have it
//   trigrams  every three upper-case characters that occur in a comment, with the
//             comments they occur in
//   folders   the distinct directory paths (a text table without postings)
//   disk folders, disk comments
//             each disk's directory list and comment list as the numbers of their texts
//             among the folders and the comments, disk after disk
// A text table is: count, then count ends of the texts, count ends of the postings, the
// texts, the postings; a posting list is its length and the gaps between its ascending
// numbers, as 7-bit varints.
#include "listings/boxindex.h"

#include "catalogue/boxfile.h"
#include "catalogue/boxformat.h"
#include "catalogue/boxpieces.h"
#include "catalogue/stream.h"
#include "platform/atomicfile.h"
#include "platform/filebytes.h"
#include "platform/uniquefd.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace floppex {
namespace {

namespace bf = boxformat;

constexpr char kMagic[8] = {'F', 'L', 'P', 'X', 'I', 'D', 'X', '1'};
constexpr std::uint32_t kVersion = 3;
constexpr int kSections = 9;
enum Section {
    PathSection,
    DiskSection,
    NameSection,
    BucketSection,
    CommentSection,
    TrigramSection,
    FolderSection,
    DiskFolderSection,
    DiskCommentSection
};
constexpr std::size_t kSectionTable = 96;
constexpr std::size_t kHeaderSize = kSectionTable + std::size_t{kSections} * 16;
constexpr std::size_t kDiskRow = 36;

// ---- Small byte helpers -------------------------------------------------------------

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void set64(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint64_t get64(const std::uint8_t* p) {
    return std::uint64_t(get32(p)) | std::uint64_t(get32(p + 4)) << 32;
}

void putVarint(std::vector<std::uint8_t>& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(std::uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(std::uint8_t(v));
}

// A posting list: its length and the gaps between its ascending numbers.
void putPostings(std::vector<std::uint8_t>& out, std::span<const std::uint32_t> numbers) {
    putVarint(out, std::uint32_t(numbers.size()));
    std::uint32_t last = 0;
    for (std::uint32_t n : numbers) {
        putVarint(out, n - last);
        last = n;
    }
}

// Reads a posting list from bytes, every number below limit; false when it is not one.
template <class Each>
bool readPostings(std::span<const std::uint8_t> bytes, std::uint32_t limit, Each&& each) {
    std::size_t at = 0;
    auto varint = [&](std::uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at >= bytes.size()) return false;
            const std::uint8_t b = bytes[at++];
            v |= std::uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    std::uint32_t count = 0;
    if (!varint(count) || count > limit) return false;
    std::uint64_t n = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t gap = 0;
        if (!varint(gap) || (i > 0 && gap == 0)) return false;
        n += gap;
        if (n >= limit) return false;
        each(std::uint32_t(n));
    }
    return at == bytes.size();
}

// A hash of bytes taken in one pass or in pieces: four lanes of multiply and rotate.
class Hasher {
public:
    void add(std::span<const std::uint8_t> bytes) {
        std::size_t at = 0;
        if (m_held) {
            while (m_held < 32 && at < bytes.size())
                m_block[m_held++] = bytes[at++];
            if (m_held < 32) return;
            block(m_block);
            m_held = 0;
        }
        // The lanes in registers over the run of whole blocks.
        std::uint64_t l0 = m_lanes[0], l1 = m_lanes[1], l2 = m_lanes[2], l3 = m_lanes[3];
        for (; at + 32 <= bytes.size(); at += 32) {
            std::uint64_t w[4];
            std::memcpy(w, bytes.data() + at, 32);
            l0 = std::rotl((l0 ^ w[0]) * kPrime, 27);
            l1 = std::rotl((l1 ^ w[1]) * kPrime, 27);
            l2 = std::rotl((l2 ^ w[2]) * kPrime, 27);
            l3 = std::rotl((l3 ^ w[3]) * kPrime, 27);
        }
        m_lanes = {l0, l1, l2, l3};
        while (at < bytes.size())
            m_block[m_held++] = bytes[at++];
        m_length += bytes.size();
    }
    std::uint64_t value() const {
        std::uint64_t h = m_length * kPrime;
        for (std::uint64_t l : m_lanes)
            h = mix(h ^ mix(l));
        for (std::size_t i = 0; i < m_held; ++i)
            h = mix(h ^ m_block[i]);
        return h;
    }

private:
    static constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ull;
    static std::uint64_t mix(std::uint64_t v) {
        v ^= v >> 31;
        v *= 0xBF58476D1CE4E5B9ull;
        v ^= v >> 29;
        return v;
    }
    void block(const std::uint8_t* p) {
        for (std::size_t i = 0; i < 4; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            m_lanes[i] = std::rotl((m_lanes[i] ^ w) * kPrime, 27);
        }
    }
    std::array<std::uint64_t, 4> m_lanes = {1, 2, 3, 4};
    std::uint8_t m_block[32] = {};
    std::size_t m_held = 0;
    std::uint64_t m_length = 0;
};

std::uint64_t hashOf(std::span<const std::uint8_t> bytes) {
    Hasher h;
    h.add(bytes);
    return h.value();
}

// ---- The box file's identity ---------------------------------------------------------

struct BoxStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const BoxStamp&) const = default;
};

BoxStamp stampOf(const struct stat& st) {
    BoxStamp s;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::uint64_t(st.st_size);
    s.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

std::optional<BoxStamp> stampOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stampOf(st);
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::string p = std::filesystem::absolute(path, ec).lexically_normal().string();
    return ec ? path : p;
}

// ---- Names and comments as the index files them ---------------------------------------

// A stored name field as a key: its bytes up to the zero (at most 12), the rest zeros.
struct NameKey {
    std::array<std::uint8_t, 16> bytes{};
    std::string_view view() const {
        std::size_t n = 0;
        while (n < 12 && bytes[n])
            ++n;
        return {reinterpret_cast<const char*>(bytes.data()), n};
    }
    bool operator==(const NameKey& o) const {
        std::uint64_t a[2], b[2];
        std::memcpy(a, bytes.data(), 16);
        std::memcpy(b, o.bytes.data(), 16);
        return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
    }
};

NameKey nameKeyOf(const unsigned char* field) {
    // Two words of the field, the bytes from the first zero (or from the 13th) cleared: no
    // branch a byte, since names end anywhere.
    std::uint64_t w[2];
    std::memcpy(w, field, 16);
    w[1] &= 0xFFFFFFFFull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    auto zeros = [](std::uint64_t x) { return ~(((x & ~highs) + ~highs) | x) & highs; };
    std::uint64_t z0 = zeros(w[0]), z1 = zeros(w[1]) | (std::uint64_t(0x80) << 32);
    const int end = z0 ? std::countr_zero(z0) >> 3 : 8 + (std::countr_zero(z1) >> 3);
    auto keep = [](int n) {
        return n >= 8 ? ~std::uint64_t(0) : n <= 0 ? 0 : (std::uint64_t(1) << (8 * n)) - 1;
    };
    w[0] &= keep(end);
    w[1] &= keep(end - 8);
    NameKey k;
    std::memcpy(k.bytes.data(), w, 16);
    return k;
}

// The bucket of a name: its extension from the last period on, upper case; "" for none.
std::string bucketOf(std::string_view name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : asciiUpper(name.substr(dot));
}

std::uint32_t trigramAt(std::string_view upper, std::size_t i) {
    return std::uint32_t(std::uint8_t(upper[i])) << 16 |
           std::uint32_t(std::uint8_t(upper[i + 1])) << 8 |
           std::uint32_t(std::uint8_t(upper[i + 2]));
}

// Open addressing from a key to a number, for the names and comments met while building.
template <class Key, class Hash> class IdTable {
public:
    // The number of key, a new one (count) when it is not there yet.
    std::uint32_t idOf(const Key& key, std::uint32_t count, bool& added) {
        if ((std::size_t(count) + 1) * 2 > m_slots.size()) grow();
        std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Hash{}(key)&mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.id == kEmpty) {
                s.key = key;
                s.id = count;
                added = true;
                return count;
            }
            if (s.key == key) {
                added = false;
                return s.id;
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = ~std::uint32_t(0);
    struct Slot {
        Key key{};
        std::uint32_t id = kEmpty;
    };
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
        std::size_t mask = m_slots.size() - 1;
        for (Slot& s : old) {
            if (s.id == kEmpty) continue;
            std::size_t i = Hash{}(s.key) & mask;
            while (m_slots[i].id != kEmpty)
                i = (i + 1) & mask;
            m_slots[i] = std::move(s);
        }
    }
    std::vector<Slot> m_slots;
};

struct NameHash {
    std::size_t operator()(const NameKey& k) const {
        std::uint64_t a, b;
        std::memcpy(&a, k.bytes.data(), 8);
        std::memcpy(&b, k.bytes.data() + 8, 8);
        std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return std::size_t(h ^ (h >> 31));
    }
};

// ---- The opened index ------------------------------------------------------------------

struct DiskRow {
    std::uint64_t fileOffset = 0;
    std::uint32_t size = 0;
    std::uint32_t firstEntry = 0;
    std::uint32_t entries = 0;
    std::string_view title;
    /// The comment and directory lists: their counts, and where they begin in the record.
    std::uint16_t comments = 0, directories = 0;
    std::uint32_t commentsAt = 0, directoriesAt = 0;
    /// Where its lists' numbers begin among the disk comments and disk folders.
    std::uint32_t commentFirst = 0, directoryFirst = 0;
};

// Where a stored disk record's comment and directory lists begin, and their counts (the
// record checked whole before).
void listsOf(std::span<const std::uint8_t> record, DiskRow& row) {
    auto u16at = [&record](std::size_t at) {
        return static_cast<std::uint16_t>(record[at] | record[at + 1] << 8);
    };
    std::size_t at = bf::DiskFixedSize;
    std::uint16_t counts[3] = {};
    std::size_t starts[3] = {};
    const std::size_t sizes[3] = {bf::FileEntrySize, bf::CommentSize, bf::DirectorySize};
    for (int l = 0; l < 3; ++l) {
        starts[l] = at;
        if (u16at(at) == stype::None) {
            at += 2;
            continue;
        }
        counts[l] = u16at(at + 2);
        at += bf::ListHeaderSize + std::size_t(counts[l]) * sizes[l];
    }
    row.comments = counts[1];
    row.directories = counts[2];
    row.commentsAt = std::uint32_t(starts[1]);
    row.directoriesAt = std::uint32_t(starts[2]);
}

// A text table: count, text ends, postings ends, texts, postings.
class TextTable {
public:
    bool read(std::span<const std::uint8_t> s) {
        if (s.size() < 4) return false;
        m_count = get32(s.data());
        if (std::uint64_t(m_count) * 8 + 4 > s.size()) return false;
        m_textEnds = s.data() + 4;
        m_postEnds = m_textEnds + 4 * std::size_t(m_count);
        const std::uint8_t* blobs = m_postEnds + 4 * std::size_t(m_count);
        const std::size_t room = s.size() - (8 * std::size_t(m_count) + 4);
        const std::uint32_t texts = m_count ? get32(m_textEnds + 4 * std::size_t(m_count - 1)) : 0;
        const std::uint32_t posts = m_count ? get32(m_postEnds + 4 * std::size_t(m_count - 1)) : 0;
        if (std::uint64_t(texts) + posts != room) return false;
        m_texts = blobs;
        m_posts = blobs + texts;
        // Every end after the one before.
        for (std::uint32_t i = 1; i < m_count; ++i)
            if (get32(m_textEnds + 4 * std::size_t(i)) <
                    get32(m_textEnds + 4 * std::size_t(i - 1)) ||
                get32(m_postEnds + 4 * std::size_t(i)) < get32(m_postEnds + 4 * std::size_t(i - 1)))
                return false;
        return true;
    }
    std::uint32_t count() const { return m_count; }
    std::string_view text(std::uint32_t i) const {
        std::uint32_t from = i ? get32(m_textEnds + 4 * std::size_t(i - 1)) : 0;
        return {reinterpret_cast<const char*>(m_texts) + from,
                get32(m_textEnds + 4 * std::size_t(i)) - from};
    }
    std::span<const std::uint8_t> postings(std::uint32_t i) const {
        std::uint32_t from = i ? get32(m_postEnds + 4 * std::size_t(i - 1)) : 0;
        return {m_posts + from, get32(m_postEnds + 4 * std::size_t(i)) - from};
    }

private:
    std::uint32_t m_count = 0;
    const std::uint8_t* m_textEnds = nullptr;
    const std::uint8_t* m_postEnds = nullptr;
    const std::uint8_t* m_texts = nullptr;
    const std::uint8_t* m_posts = nullptr;
};

class OpenIndex {
public:
    // The index in bytes when it is whole, for the box of that path and stamp (or any,
    // for extending, when stamp is null).
    bool read(FileBytes bytes, const std::string& boxPath) {
        m_file = std::move(bytes);
        const std::span<const std::uint8_t> b = m_file.bytes();
        if (b.size() < kHeaderSize || std::memcmp(b.data(), kMagic, 8) != 0 ||
            get32(b.data() + 8) != kVersion)
            return false;
        // A mapped index cut short while it was hashed reads as zeros there: not this index.
        if (hashOf(b.subspan(kHeaderSize)) != get64(b.data() + 80) || m_file.faulted())
            return false;
        stamp.device = get64(b.data() + 16);
        stamp.inode = get64(b.data() + 24);
        stamp.size = get64(b.data() + 32);
        stamp.modifiedNs = std::int64_t(get64(b.data() + 40));
        stamp.changedNs = std::int64_t(get64(b.data() + 48));
        listEnd = get64(b.data() + 56);
        prefixHash = get64(b.data() + 64);
        diskCount = get32(b.data() + 72);
        entryCount = get32(b.data() + 76);
        std::span<const std::uint8_t> sections[kSections];
        for (int i = 0; i < kSections; ++i) {
            const std::uint64_t at = get64(b.data() + kSectionTable + 16 * std::size_t(i));
            const std::uint64_t size = get64(b.data() + kSectionTable + 16 * std::size_t(i) + 8);
            if (at < kHeaderSize || at > b.size() || size > b.size() - at) return false;
            sections[i] = b.subspan(at, size);
        }
        const auto path = sections[PathSection];
        if (std::string_view(reinterpret_cast<const char*>(path.data()), path.size()) != boxPath)
            return false;
        if (!readDisks(sections[DiskSection]) || !names.read(sections[NameSection]) ||
            !comments.read(sections[CommentSection]) || !trigrams.read(sections[TrigramSection]) ||
            !folders.read(sections[FolderSection]))
            return false;
        // Each disk's lists as numbers of texts, every number one of a text.
        std::uint64_t folderCount = 0, commentCount = 0;
        for (DiskRow& d : disks) {
            d.directoryFirst = std::uint32_t(folderCount);
            d.commentFirst = std::uint32_t(commentCount);
            folderCount += d.directories;
            commentCount += d.comments;
        }
        diskFolders = sections[DiskFolderSection];
        diskComments = sections[DiskCommentSection];
        if (diskFolders.size() != folderCount * 4 || diskComments.size() != commentCount * 4)
            return false;
        for (std::size_t i = 0; i < diskFolders.size(); i += 4)
            if (get32(diskFolders.data() + i) >= folders.count()) return false;
        for (std::size_t i = 0; i < diskComments.size(); i += 4)
            if (get32(diskComments.data() + i) >= comments.count()) return false;
        const auto buckets = sections[BucketSection];
        if (buckets.size() % 4) return false;
        for (std::size_t i = 0; i < buckets.size(); i += 4) {
            std::uint32_t first = get32(buckets.data() + i);
            if (first >= names.count() || (!bucketStarts.empty() && first <= bucketStarts.back()))
                return false;
            bucketStarts.push_back(first);
        }
        if (names.count() && (bucketStarts.empty() || bucketStarts[0] != 0)) return false;
        return true;
    }

    std::uint32_t bucketEnd(std::size_t b) const {
        return b + 1 < bucketStarts.size() ? bucketStarts[b + 1] : names.count();
    }

    BoxStamp stamp;
    std::uint64_t listEnd = 0;
    std::uint64_t prefixHash = 0;
    std::uint32_t diskCount = 0;
    std::uint32_t entryCount = 0;
    std::vector<DiskRow> disks;
    TextTable names, comments, trigrams, folders;
    std::span<const std::uint8_t> diskFolders, diskComments;

    /// The text of a disk's comment or directory by its index in the disk's list.
    std::string_view commentOf(const DiskRow& d, int c) const {
        return comments.text(
            get32(diskComments.data() + 4 * (std::size_t(d.commentFirst) + std::size_t(c))));
    }
    std::string_view folderOf(const DiskRow& d, int v) const {
        return folders.text(
            get32(diskFolders.data() + 4 * (std::size_t(d.directoryFirst) + std::size_t(v))));
    }
    std::vector<std::uint32_t> bucketStarts;

private:
    bool readDisks(std::span<const std::uint8_t> s) {
        if (std::uint64_t(diskCount) * kDiskRow > s.size()) return false;
        const std::uint8_t* titles = s.data() + std::size_t(diskCount) * kDiskRow;
        const std::size_t titleRoom = s.size() - std::size_t(diskCount) * kDiskRow;
        std::uint32_t entries = 0, titleFrom = 0;
        std::uint64_t end = bf::ListHeaderSize;
        for (std::uint32_t i = 0; i < diskCount; ++i) {
            const std::uint8_t* r = s.data() + std::size_t(i) * kDiskRow;
            DiskRow d;
            d.fileOffset = get64(r);
            d.size = get32(r + 8);
            d.firstEntry = get32(r + 12);
            d.entries = get32(r + 16);
            const std::uint32_t titleEnd = get32(r + 20);
            d.comments = std::uint16_t(r[24] | r[25] << 8);
            d.directories = std::uint16_t(r[26] | r[27] << 8);
            d.commentsAt = get32(r + 28);
            d.directoriesAt = get32(r + 32);
            // A disk with entries has its file list stored whole; the lists are at least a
            // missing object each.
            const std::uint64_t least = d.entries ? bf::DiskFixedSize + bf::ListHeaderSize +
                                                        std::uint64_t(d.entries) * bf::FileEntrySize
                                                  : bf::DiskFixedSize + 6;
            if (d.fileOffset != end || d.firstEntry != entries || d.entries > kMaxListItems ||
                titleEnd < titleFrom || titleEnd > titleRoom || d.size < least ||
                d.comments > kMaxListItems || d.directories > kMaxListItems ||
                d.commentsAt < bf::DiskFixedSize || d.directoriesAt < d.commentsAt ||
                std::uint64_t(d.commentsAt) + bf::ListHeaderSize +
                        std::uint64_t(d.comments) * bf::CommentSize >
                    d.directoriesAt ||
                std::uint64_t(d.directoriesAt) + bf::ListHeaderSize +
                        std::uint64_t(d.directories) * bf::DirectorySize >
                    d.size)
                return false;
            d.title = {reinterpret_cast<const char*>(titles) + titleFrom, titleEnd - titleFrom};
            titleFrom = titleEnd;
            entries += d.entries;
            end = d.fileOffset + d.size;
            disks.push_back(d);
        }
        return entries == entryCount && end == listEnd && end <= stamp.size;
    }

    // Read, or mapped when it is large: its pages come from the cache without a copy.
    FileBytes m_file;
};

// ---- Building ----------------------------------------------------------------------------

class IndexBuilder {
public:
    // Takes over what an index holds (for the disks appended since to be added).
    bool take(const OpenIndex& old) {
        for (const DiskRow& d : old.disks)
            m_disks.push_back({d, std::string(d.title)});
        m_entries = old.entryCount;
        m_entryName.assign(m_entries, ~std::uint32_t(0));
        for (std::uint32_t i = 0; i < old.names.count(); ++i) {
            std::string_view text = old.names.text(i);
            if (text.empty() || text.size() > 12) return false;
            NameKey k;
            std::memcpy(k.bytes.data(), text.data(), text.size());
            bool added = false;
            std::uint32_t id = m_nameIds.idOf(k, std::uint32_t(m_names.size()), added);
            if (!added) return false;
            m_names.push_back(k);
            if (!readPostings(old.names.postings(i), m_entries,
                              [&](std::uint32_t e) { m_entryName[e] = id; }))
                return false;
        }
        for (std::uint32_t e : m_entryName)
            if (e == ~std::uint32_t(0)) return false;
        for (std::uint32_t i = 0; i < old.comments.count(); ++i) {
            bool added = false;
            std::uint32_t id = commentId(old.comments.text(i), added);
            if (!added) return false;
            if (!readPostings(old.comments.postings(i), m_entries, [&](std::uint32_t e) {
                    m_commented.push_back({id, e});
                }))
                return false;
        }
        for (std::uint32_t i = 0; i < old.folders.count(); ++i) {
            bool added = false;
            folderId(old.folders.text(i), added);
            if (!added) return false;
        }
        for (std::size_t i = 0; i < old.diskFolders.size(); i += 4)
            m_diskFolderIds.push_back(get32(old.diskFolders.data() + i));
        for (std::size_t i = 0; i < old.diskComments.size(); i += 4)
            m_diskCommentIds.push_back(get32(old.diskComments.data() + i));
        // The pairs in entry order, as adding disks makes them.
        std::sort(m_commented.begin(), m_commented.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        return true;
    }

    // A disk as stored: its place in the file, its comments and its entries' records.
    void addDisk(const StoredDiskSpan& span, std::span<const std::uint8_t> bytes,
                 const DiskRecord& disk, std::span<const std::uint8_t> records) {
        const std::uint32_t count = std::uint32_t(records.size() / bf::FileEntrySize);
        DiskRow row;
        row.fileOffset = span.fileOffset;
        row.size = std::uint32_t(span.size);
        row.firstEntry = m_entries;
        row.entries = count;
        listsOf(bytes, row);
        m_disks.push_back({row, disk.title.str()});
        // The disk's comments by their index in its list.
        m_diskComments.clear();
        for (const CommentRecord& c : disk.comments) {
            bool added = false;
            std::uint32_t id = commentId(c.text.view(), added);
            m_diskComments.push_back(id);
            m_diskCommentIds.push_back(id);
        }
        for (const DirectoryRecord& r : disk.directories) {
            bool added = false;
            m_diskFolderIds.push_back(folderId(r.path.view(), added));
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            EntryView e = EntryView::ofRecord(records.data() + std::size_t(i) * bf::FileEntrySize);
            NameKey k = nameKeyOf(e.name);
            bool added = false;
            std::uint32_t id = m_nameIds.idOf(k, std::uint32_t(m_names.size()), added);
            if (added) m_names.push_back(k);
            m_entryName.push_back(id);
            if (e.commentIndex >= 0 && e.commentIndex < int(m_diskComments.size()))
                m_commented.push_back({m_diskComments[std::size_t(e.commentIndex)], m_entries + i});
        }
        m_entries += count;
    }

    std::vector<std::uint8_t> encode(const std::string& boxPath, const BoxStamp& stamp,
                                     std::uint64_t listEnd, std::uint64_t prefixHash) const {
        std::vector<std::uint8_t> out;
        // Room for what the index holds of each disk and each entry, guessed from their
        // numbers, so that it grows seldom.
        out.reserve(kHeaderSize + boxPath.size() + 512 * m_disks.size() +
                    3 * std::size_t(m_entries) + 4096);
        out.resize(kHeaderSize);
        std::uint64_t at[kSections] = {}, size[kSections] = {};
        auto section = [&](int s, auto&& write) {
            while (out.size() % 8)
                out.push_back(0);
            at[s] = out.size();
            write();
            size[s] = out.size() - at[s];
        };
        section(PathSection, [&] { out.insert(out.end(), boxPath.begin(), boxPath.end()); });
        section(DiskSection, [&] {
            std::string titles;
            for (const Disk& d : m_disks) {
                put64(out, d.row.fileOffset);
                put32(out, d.row.size);
                put32(out, d.row.firstEntry);
                put32(out, d.row.entries);
                titles += d.title;
                put32(out, std::uint32_t(titles.size()));
                put32(out, std::uint32_t(d.row.comments) | std::uint32_t(d.row.directories) << 16);
                put32(out, d.row.commentsAt);
                put32(out, d.row.directoriesAt);
            }
            out.insert(out.end(), titles.begin(), titles.end());
        });

        // Names in bucket order, each with its entries (counted, then placed).
        std::vector<std::uint32_t> order(m_names.size());
        std::vector<std::string> buckets(m_names.size()), uppers(m_names.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            order[i] = i;
            buckets[i] = bucketOf(m_names[i].view());
            uppers[i] = asciiUpper(m_names[i].view());
        }
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (int c = buckets[a].compare(buckets[b])) return c < 0;
            if (int c = uppers[a].compare(uppers[b])) return c < 0;
            return m_names[a].view() < m_names[b].view();
        });
        std::vector<std::uint32_t> starts(m_names.size() + 1, 0), placed(m_entries);
        for (std::uint32_t id : m_entryName)
            ++starts[id + 1];
        for (std::size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        {
            std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
            for (std::uint32_t e = 0; e < m_entries; ++e)
                placed[next[m_entryName[e]]++] = e;
        }
        section(NameSection, [&] {
            std::vector<std::string_view> texts;
            std::vector<std::span<const std::uint32_t>> lists;
            for (std::uint32_t id : order) {
                texts.push_back(m_names[id].view());
                lists.push_back(std::span(placed).subspan(starts[id], starts[id + 1] - starts[id]));
            }
            writeTable(out, texts, lists);
        });
        section(BucketSection, [&] {
            for (std::uint32_t i = 0; i < order.size(); ++i)
                if (i == 0 || buckets[order[i]] != buckets[order[i - 1]]) put32(out, i);
        });

        // Comments in the order they were met, each with its entries.
        std::vector<std::vector<std::uint32_t>> commentEntries(m_comments.size());
        for (const auto& [id, entry] : m_commented)
            commentEntries[id].push_back(entry);
        section(CommentSection, [&] {
            std::vector<std::string_view> texts(m_comments.begin(), m_comments.end());
            std::vector<std::span<const std::uint32_t>> lists(commentEntries.begin(),
                                                              commentEntries.end());
            writeTable(out, texts, lists);
        });
        section(TrigramSection, [&] {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
            for (std::uint32_t id = 0; id < m_comments.size(); ++id) {
                const std::string upper = asciiUpper(m_comments[id]);
                for (std::size_t i = 0; i + 3 <= upper.size(); ++i)
                    pairs.push_back({trigramAt(upper, i), id});
            }
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
            std::vector<std::string> keys;
            std::vector<std::vector<std::uint32_t>> ids;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                if (i == 0 || pairs[i].first != pairs[i - 1].first) {
                    std::uint32_t k = pairs[i].first;
                    keys.push_back({char(k >> 16), char(k >> 8), char(k)});
                    ids.emplace_back();
                }
                ids.back().push_back(pairs[i].second);
            }
            std::vector<std::string_view> texts(keys.begin(), keys.end());
            std::vector<std::span<const std::uint32_t>> lists(ids.begin(), ids.end());
            writeTable(out, texts, lists);
        });
        section(FolderSection, [&] {
            std::vector<std::string_view> texts(m_folders.begin(), m_folders.end());
            std::vector<std::span<const std::uint32_t>> lists(texts.size());
            writeTable(out, texts, lists);
        });
        section(DiskFolderSection, [&] {
            for (std::uint32_t id : m_diskFolderIds)
                put32(out, id);
        });
        section(DiskCommentSection, [&] {
            for (std::uint32_t id : m_diskCommentIds)
                put32(out, id);
        });

        std::memcpy(out.data(), kMagic, 8);
        out[8] = std::uint8_t(kVersion);
        set64(out, 16, stamp.device);
        set64(out, 24, stamp.inode);
        set64(out, 32, stamp.size);
        set64(out, 40, std::uint64_t(stamp.modifiedNs));
        set64(out, 48, std::uint64_t(stamp.changedNs));
        set64(out, 56, listEnd);
        set64(out, 64, prefixHash);
        set64(out, 72, std::uint64_t(m_disks.size()) | std::uint64_t(m_entries) << 32);
        for (int s = 0; s < kSections; ++s) {
            set64(out, kSectionTable + 16 * std::size_t(s), at[s]);
            set64(out, kSectionTable + 16 * std::size_t(s) + 8, size[s]);
        }
        set64(out, 80, hashOf(std::span(out).subspan(kHeaderSize)));
        return out;
    }

    // Room for about this many entries.
    void expect(std::uint64_t entries) {
        m_entryName.reserve(std::size_t(std::min<std::uint64_t>(entries, 1u << 26)));
    }
    int disks() const { return int(m_disks.size()); }
    std::uint32_t entries() const { return m_entries; }

private:
    struct Disk {
        DiskRow row;
        std::string title;
    };

    // Written in place: the count and the two tables of ends first, filled in as the texts
    // and then the postings follow them.
    static void writeTable(std::vector<std::uint8_t>& out,
                           const std::vector<std::string_view>& texts,
                           const std::vector<std::span<const std::uint32_t>>& lists) {
        const std::size_t n = texts.size();
        put32(out, std::uint32_t(n));
        const std::size_t ends = out.size();
        out.resize(ends + 8 * n);
        const std::size_t textsAt = out.size();
        for (std::size_t i = 0; i < n; ++i) {
            out.insert(out.end(), texts[i].begin(), texts[i].end());
            setU32(out, ends + 4 * i, std::uint32_t(out.size() - textsAt));
        }
        const std::size_t postsAt = out.size();
        for (std::size_t i = 0; i < n; ++i) {
            putPostings(out, lists[i]);
            setU32(out, ends + 4 * (n + i), std::uint32_t(out.size() - postsAt));
        }
    }
    static void setU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            out[at + i] = std::uint8_t(v >> (8 * i));
    }

    std::vector<Disk> m_disks;
    std::uint32_t m_entries = 0;
    IdTable<NameKey, NameHash> m_nameIds;
    std::vector<NameKey> m_names;
    std::vector<std::uint32_t> m_entryName;
    // The number of a comment text, a new one when it was not met before.
    std::uint32_t commentId(std::string_view text, bool& added) {
        if (auto it = m_commentIds.find(text); it != m_commentIds.end()) {
            added = false;
            return it->second;
        }
        // The key is the text kept here: a deque keeps its texts in place.
        added = true;
        const auto id = std::uint32_t(m_comments.size());
        m_comments.emplace_back(text);
        m_commentIds.emplace(m_comments.back(), id);
        return id;
    }

    std::unordered_map<std::string_view, std::uint32_t> m_commentIds;
    std::deque<std::string> m_comments;
    std::uint32_t folderId(std::string_view text, bool& added) {
        if (auto it = m_folderIds.find(text); it != m_folderIds.end()) {
            added = false;
            return it->second;
        }
        added = true;
        const auto id = std::uint32_t(m_folders.size());
        m_folders.emplace_back(text);
        m_folderIds.emplace(m_folders.back(), id);
        return id;
    }
    std::unordered_map<std::string_view, std::uint32_t> m_folderIds;
    std::deque<std::string> m_folders;
    std::vector<std::uint32_t> m_diskFolderIds, m_diskCommentIds;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_commented; // comment, entry
    std::vector<std::uint32_t> m_diskComments;
};

// Reads the disks that remain in reader into builder, checking each as reading the box
// does; the hash of their bytes goes on in hasher.
Status addDisks(BoxPieceReader& reader, IndexBuilder& builder, Hasher& hasher,
                std::uint64_t& listEnd) {
    DiskBatch batch;
    DiskRecord disk;
    while (reader.more()) {
        reader.fill(batch);
        for (const StoredDiskSpan& s : batch.disks) {
            InStream in(batch.bytes.span().subspan(s.offset, s.size));
            std::span<const std::uint8_t> records;
            if (!readStoredDisk(in, disk, records))
                return Status::failure(status::ReadError,
                                       "the box is damaged in disk " + std::to_string(s.index + 1));
            builder.addDisk(s, batch.bytes.span().subspan(s.offset, s.size), disk, records);
            hasher.add(batch.bytes.span().subspan(s.offset, s.size));
            listEnd = s.fileOffset + s.size;
        }
        if (batch.damagedAfter || reader.readFailed())
            return Status::failure(status::ReadError, "the box is damaged or cut short");
    }
    return {};
}

// The hash of the box file's bytes [from, to), read in pieces.
std::optional<Hasher> hashFileRange(int fd, std::uint64_t from, std::uint64_t to) {
    Hasher h;
    std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
    while (from < to) {
        std::size_t n = std::size_t(std::min<std::uint64_t>(buffer.size(), to - from));
        ssize_t r = ::pread(fd, buffer.data(), n, off_t(from));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        h.add(std::span(buffer).first(std::size_t(r)));
        from += std::uint64_t(r);
    }
    return h;
}

struct Made {
    std::vector<std::uint8_t> bytes;
    IndexBuild build;
};

Result<Made> makeIndex(const std::string& boxPath, const std::optional<OpenIndex>& old) {
    const std::string path = absolutePath(boxPath);
    BoxPieceReader reader;
    switch (reader.open(path)) {
    case BoxPieceReader::Opened::NotCurrent:
        return Status::failure(status::InitError,
                               "not a storage box of the current format that can be read");
    case BoxPieceReader::Opened::Damaged:
        return Status::failure(status::ReadError, "the box is damaged");
    case BoxPieceReader::Opened::Current:
        break;
    }
    const std::optional<BoxStamp> stamp = stampOf(reader.fd());
    if (!stamp) return Status::failure(status::AccessError, errorText(errno));
    Made made;
    if (old && old->stamp == *stamp) {
        made.build = {IndexBuild::Kind::Current, int(old->diskCount), 0, old->entryCount, 0};
        return made;
    }
    IndexBuilder builder;
    builder.expect(reader.fileSize() / bf::FileEntrySize);
    Hasher hasher;
    std::uint64_t listEnd = bf::ListHeaderSize;
    int kept = 0;
    // Disks appended to the same file leave the bytes of the disks before as they were:
    // the index of those is kept when their bytes hash as they did.
    if (old && old->stamp.device == stamp->device && old->stamp.inode == stamp->inode &&
        old->stamp.size < stamp->size && int(old->diskCount) < reader.diskCount()) {
        std::optional<Hasher> prefix = hashFileRange(reader.fd(), bf::ListHeaderSize, old->listEnd);
        if (prefix && prefix->value() == old->prefixHash && builder.take(*old) &&
            reader.skipTo(old->listEnd, int(old->diskCount))) {
            kept = int(old->diskCount);
            listEnd = old->listEnd;
            hasher = *prefix;
        } else {
            builder = IndexBuilder();
        }
    }
    if (Status s = addDisks(reader, builder, hasher, listEnd); !s.ok()) return s;
    if (stampOf(reader.fd()) != stamp)
        return Status::failure(status::AccessError, "the box changed while it was indexed");
    made.bytes = builder.encode(path, *stamp, listEnd, hasher.value());
    made.build.kind = kept ? IndexBuild::Kind::Extended : IndexBuild::Kind::Built;
    made.build.disks = builder.disks();
    made.build.addedDisks = builder.disks() - kept;
    made.build.entries = builder.entries();
    made.build.bytes = made.bytes.size();
    return made;
}

std::optional<OpenIndex> openIndex(const std::string& indexPath, const std::string& boxPath) {
    Result<FileBytes> bytes = FileBytes::open(indexPath);
    if (!bytes || !bytes->stamp()) return std::nullopt;
    OpenIndex index;
    if (!index.read(std::move(*bytes), absolutePath(boxPath))) return std::nullopt;
    return index;
}

// ---- Candidates: the entries that can match, as a set of entry numbers --------------------

class EntrySet {
public:
    explicit EntrySet(std::uint32_t entries) : m_words((std::size_t(entries) + 63) / 64, 0) {}
    void add(std::uint32_t e) { m_words[e / 64] |= std::uint64_t(1) << (e % 64); }
    void addRange(std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t e = from; e < to; ++e)
            add(e);
    }
    void unite(const EntrySet& o) {
        for (std::size_t i = 0; i < m_words.size(); ++i)
            m_words[i] |= o.m_words[i];
    }
    void intersect(const EntrySet& o) {
        for (std::size_t i = 0; i < m_words.size(); ++i)
            m_words[i] &= o.m_words[i];
    }
    template <class Each> void forEach(Each&& each) const {
        for (std::size_t i = 0; i < m_words.size(); ++i)
            for (std::uint64_t w = m_words[i]; w; w &= w - 1)
                each(std::uint32_t(i * 64 + std::size_t(std::countr_zero(w))));
    }

private:
    std::vector<std::uint64_t> m_words;
};

// The entries whose names and comments can match a query on the disks of one code page:
// the index holds the stored bytes, which are matched as the scan matches them there.
class Candidates {
public:
    Candidates(const OpenIndex& index, std::string_view boxName, int codePage)
        : m_index(index), m_boxName(boxName), m_codePage(codePage), m_fold(caseFold(codePage)) {}

    // The entries that can match the query; none when the index cannot narrow it.
    std::optional<EntrySet> of(const Query& q) {
        std::optional<EntrySet> all;
        for (const auto& group : q.groups) {
            std::optional<EntrySet> g = ofGroup(group);
            if (!g) continue;
            if (!all)
                all = std::move(*g);
            else
                all->intersect(*g);
        }
        if (!m_ok) return std::nullopt;
        return all;
    }

private:
    std::optional<EntrySet> ofGroup(const std::vector<QueryAlternative>& group) {
        EntrySet set(m_index.entryCount);
        for (const QueryAlternative& alt : group) {
            if (alt.excluded) return std::nullopt;
            if (!addTerm(alt.term, set)) return std::nullopt;
        }
        return set;
    }

    void addNamePostings(std::uint32_t name, EntrySet& set) {
        m_ok &= readPostings(m_index.names.postings(name), m_index.entryCount,
                             [&](std::uint32_t e) { set.add(e); });
    }
    void addCommentPostings(std::uint32_t comment, EntrySet& set) {
        m_ok &= readPostings(m_index.comments.postings(comment), m_index.entryCount,
                             [&](std::uint32_t e) { set.add(e); });
    }

    // The names of the buckets a name pattern can match in: without a period only names
    // without one; with an extension free of wildcards only that extension's.
    // Buckets hold the extensions that are the same in upper case A-Z; an extension with a
    // letter that folds beyond them (or a Shift-JIS one) can be in several.
    void addPatternNames(std::string_view bytes, EntrySet& set) {
        const std::string upper = m_fold.fold(bytes);
        const std::size_t dot = upper.rfind('.');
        const NamePattern pattern(bytes, m_fold);
        const auto oneBucket = [&](std::string_view ext) {
            return !m_fold.doubleByte() && std::none_of(ext.begin(), ext.end(), [&](char c) {
                return m_fold.foldsBeyondAscii(static_cast<unsigned char>(c));
            });
        };
        std::optional<std::string> bucket;
        if (dot == std::string::npos)
            bucket = "";
        else if (upper.find_first_of("*?", dot) == std::string::npos &&
                 oneBucket(std::string_view(upper).substr(dot)))
            bucket = upper.substr(dot);
        for (std::size_t b = 0; b < m_index.bucketStarts.size(); ++b) {
            const std::uint32_t first = m_index.bucketStarts[b];
            if (bucket && bucketOf(m_index.names.text(first)) != *bucket) continue;
            for (std::uint32_t n = first; n < m_index.bucketEnd(b); ++n)
                if (pattern.matches(m_index.names.text(n))) addNamePostings(n, set);
        }
    }

    template <class Test> void addNamesWhere(Test&& test, EntrySet& set) {
        for (std::uint32_t n = 0; n < m_index.names.count(); ++n)
            if (test(m_index.names.text(n))) addNamePostings(n, set);
    }

    // Comments holding a text: through the trigrams of the text when it has any. A trigram
    // is three stored bytes in upper case A-Z, so each of the text's is looked up in every
    // form its bytes have on a disk (a letter with a case partner beyond A-Z in either).
    void addCommentText(const CaseBlindNeedle& needle, EntrySet& set) {
        const std::string& upper = needle.upper();
        std::vector<std::uint32_t> found;
        bool first = true;
        for (std::size_t i = 0; i + 3 <= upper.size(); ++i) {
            std::vector<std::uint32_t> ids;
            for (std::uint32_t key : trigramForms(upper, i))
                if (std::optional<std::uint32_t> t = trigram(key))
                    m_ok &= readPostings(m_index.trigrams.postings(*t), m_index.comments.count(),
                                         [&](std::uint32_t c) { ids.push_back(c); });
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            if (first) {
                found = std::move(ids);
                first = false;
            } else {
                std::vector<std::uint32_t> both;
                std::set_intersection(found.begin(), found.end(), ids.begin(), ids.end(),
                                      std::back_inserter(both));
                found = std::move(both);
            }
            if (found.empty()) return;
        }
        if (first) {
            found.resize(m_index.comments.count());
            for (std::uint32_t c = 0; c < found.size(); ++c)
                found[c] = c;
        }
        for (std::uint32_t c : found)
            if (needle.in(m_index.comments.text(c))) addCommentPostings(c, set);
    }

    template <class Test> void addCommentsWhere(Test&& test, EntrySet& set) {
        for (std::uint32_t c = 0; c < m_index.comments.count(); ++c)
            if (test(m_index.comments.text(c))) addCommentPostings(c, set);
    }

    template <class Test> void addDisksWhere(Test&& test, EntrySet& set) {
        for (const DiskRow& d : m_index.disks)
            if (test(d.title)) set.addRange(d.firstEntry, d.firstEntry + d.entries);
    }

    std::vector<std::uint32_t> trigramForms(std::string_view folded, std::size_t at) const {
        std::vector<std::uint32_t> keys{0};
        for (std::size_t k = 0; k < 3; ++k) {
            unsigned char sources[2];
            const int n = m_fold.sources(static_cast<unsigned char>(folded[at + k]), sources);
            std::vector<std::uint32_t> longer;
            for (std::uint32_t key : keys)
                for (int s = 0; s < n; ++s)
                    longer.push_back(key << 8 |
                                     std::uint8_t(asciiUpper(static_cast<char>(sources[s]))));
            keys = std::move(longer);
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }

    std::optional<std::uint32_t> trigram(std::uint32_t key) const {
        std::uint32_t lo = 0, hi = m_index.trigrams.count();
        while (lo < hi) {
            std::uint32_t mid = lo + (hi - lo) / 2;
            std::string_view t = m_index.trigrams.text(mid);
            if (t.size() != 3) return std::nullopt;
            std::uint32_t k = trigramAt(t, 0);
            if (k == key) return mid;
            if (k < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return std::nullopt;
    }

    // Adds what the term can match; false when that can be any entry.
    bool addTerm(const QueryTerm& t, EntrySet& set) {
        // Disk titles and box names are the box's own text; the rest is the disks', in
        // their code page, where a term it cannot hold matches nothing.
        const bool boxText = t.field == QueryField::Disk || t.field == QueryField::Box;
        std::string bytes;
        if (boxText) {
            bytes = encodeCp1252(t.text);
        } else if (std::optional<std::string> b = termBytes(t, m_codePage)) {
            bytes = std::move(*b);
        } else {
            return true;
        }
        auto regex = [&]() { return Regex::compile(bytes, t.letterCase); };
        switch (t.kind) {
        case TermKind::Pattern:
            addPatternNames(bytes, set);
            if (t.field == QueryField::NameOrComment)
                addCommentText(CaseBlindNeedle(bytes, m_fold), set);
            return true;
        case TermKind::Text:
            switch (t.field) {
            case QueryField::Comment:
                addCommentText(CaseBlindNeedle(bytes, m_fold), set);
                return true;
            case QueryField::Disk: {
                CaseBlindNeedle needle(bytes);
                addDisksWhere([&](std::string_view title) { return needle.in(title); }, set);
                return true;
            }
            case QueryField::Box:
                if (!CaseBlindNeedle(bytes).in(m_boxName)) return true;
                return false;
            default:
                return false;
            }
        case TermKind::Regex: {
            std::optional<Regex> r = regex();
            if (!r) return true; // matches nothing, as the matcher has it
            switch (t.field) {
            case QueryField::NameOrComment:
                addNamesWhere([&](std::string_view n) { return r->search(n); }, set);
                addCommentsWhere([&](std::string_view c) { return r->search(c); }, set);
                return true;
            case QueryField::Name:
                addNamesWhere([&](std::string_view n) { return r->search(n); }, set);
                return true;
            case QueryField::Ext:
                addNamesWhere([&](std::string_view n) { return r->search(nameExtension(n)); }, set);
                return true;
            case QueryField::Comment:
                addCommentsWhere([&](std::string_view c) { return r->search(c); }, set);
                return true;
            case QueryField::Disk:
                addDisksWhere([&](std::string_view title) { return r->search(title); }, set);
                return true;
            case QueryField::Box:
                return !r->search(m_boxName);
            default:
                return false;
            }
        }
        case TermKind::Glob: {
            const std::string glob = m_fold.fold(bytes);
            auto matches = [&](std::uint32_t n) {
                return globMatchesUpper(nameExtension(m_index.names.text(n)), glob, m_fold);
            };
            for (std::size_t b = 0; b < m_index.bucketStarts.size(); ++b) {
                const std::uint32_t first = m_index.bucketStarts[b];
                // The names of a bucket fold alike, except in Shift-JIS, whose trail bytes
                // do not fold where A-Z in upper case does.
                if (!m_fold.doubleByte() && !matches(first)) continue;
                for (std::uint32_t n = first; n < m_index.bucketEnd(b); ++n)
                    if (!m_fold.doubleByte() || matches(n)) addNamePostings(n, set);
            }
            return true;
        }
        default:
            return false;
        }
    }

    const OpenIndex& m_index;
    std::string_view m_boxName;
    int m_codePage;
    const CaseFold& m_fold;
    bool m_ok = true;
};

} // namespace

std::string boxIndexPath(const std::string& boxPath) {
    const std::string path = absolutePath(boxPath);
    std::string cache;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
        cache = x;
    else if (const char* home = std::getenv("HOME"); home && *home)
        cache = std::string(home) + "/.cache";
    else
        cache = "/tmp";
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(hashOf(
                      std::span(reinterpret_cast<const std::uint8_t*>(path.data()), path.size()))));
    return cache + "/floppex/index/" + std::string(boxNameOf(path)) + "-" + hash + ".idx";
}

Result<std::vector<std::uint8_t>> indexBytesOf(const std::string& boxPath) {
    Result<Made> made = makeIndex(boxPath, std::nullopt);
    if (!made) return made.status;
    return std::move(made->bytes);
}

Result<IndexBuild> buildBoxIndex(const std::string& boxPath, const std::string& indexPath) {
    std::optional<OpenIndex> old = openIndex(indexPath, boxPath);
    Result<Made> made = makeIndex(boxPath, old);
    if (!made) return made.status;
    if (made->build.kind == IndexBuild::Kind::Current) {
        struct stat st {};
        if (::stat(indexPath.c_str(), &st) == 0) made->build.bytes = std::uint64_t(st.st_size);
        return made->build;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(indexPath).parent_path(), ec);
    if (ec) return Status::failure(status::WriteError, indexPath + ": " + ec.message());
    if (Status s = writeFileAtomically(indexPath, made->bytes); !s.ok())
        return Status::failure(status::WriteError, indexPath + ": " + s.text());
    return made->build;
}

namespace {

// Reads bytes of the box file at offset; false when they are not all there.
bool readBox(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, to + done, n - done, off_t(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += std::size_t(r);
    }
    return true;
}

} // namespace

IndexFind findWithIndex(const std::string& boxPath, const std::string& indexPath,
                        const Query& query, const QueryMatcher& prototype, FileFindWork& work,
                        IndexUse use) {
    std::optional<OpenIndex> index = openIndex(indexPath, boxPath);
    if (!index) return IndexFind::NotUsable;
    const std::string path = absolutePath(boxPath);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd || stampOf(fd.get()) != index->stamp) return IndexFind::NotUsable;
    // The candidates of each code page the box's disks are read in, among that page's disks.
    std::vector<int> diskPages;
    std::vector<int> pages;
    diskPages.reserve(index->disks.size());
    for (const DiskRow& row : index->disks) {
        diskPages.push_back(prototype.codePageOfTitle(row.title));
        if (std::find(pages.begin(), pages.end(), diskPages.back()) == pages.end())
            pages.push_back(diskPages.back());
    }
    std::optional<EntrySet> set;
    for (int page : pages) {
        std::optional<EntrySet> inPage = Candidates(*index, boxNameOf(path), page).of(query);
        if (!inPage) return IndexFind::NotUsable;
        if (pages.size() > 1) {
            EntrySet disks(index->entryCount);
            for (std::size_t d = 0; d < index->disks.size(); ++d)
                if (diskPages[d] == page)
                    disks.addRange(index->disks[d].firstEntry,
                                   index->disks[d].firstEntry + index->disks[d].entries);
            inPage->intersect(disks);
        }
        if (!set)
            set = std::move(inPage);
        else
            set->unite(*inPage);
    }
    if (!set) return IndexFind::NotUsable;
    // Disks with many candidates are read whole: when those make up much of the box, the
    // scan, which reads it in threads, is the quicker way to the same hits.
    if (use == IndexUse::WhenQuicker) {
        std::uint64_t wholeBytes = 0;
        std::size_t at = 0, inDisk = 0;
        auto close = [&] {
            if (inDisk > 4) wholeBytes += index->disks[at].size;
            inDisk = 0;
        };
        set->forEach([&](std::uint32_t e) {
            if (e >= index->disks[at].firstEntry + index->disks[at].entries) {
                close();
                while (at + 1 < index->disks.size() &&
                       e >= index->disks[at].firstEntry + index->disks[at].entries)
                    ++at;
            }
            ++inDisk;
        });
        close();
        if (wholeBytes > index->listEnd / 3) return IndexFind::NotUsable;
    }

    // The candidates disk by disk, read from the box and matched as the scan matches them.
    QueryMatcher matcher(prototype);
    matcher.beginBox(path);
    std::unique_ptr<FindBatch> batch = work.makeBatch();
    std::size_t inBatch = 0;
    bool stopped = false;
    DiskRecord disk;
    FindHit hit;
    hit.boxPath = path;
    hit.disk = &disk;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> inDisk;
    std::size_t d = 0;
    bool failed = false;
    // A record of the box: its type number checked, its bytes into to.
    auto readRecord = [&](std::uint64_t at, std::size_t size, std::uint16_t type,
                          std::uint8_t* to) {
        return readBox(fd.get(), at, to, size) && (to[0] | to[1] << 8) == type;
    };
    auto searchDisk = [&]() {
        const DiskRow& row = index->disks[d];
        const std::uint64_t entriesAt = row.fileOffset + bf::DiskFixedSize + bf::ListHeaderSize;
        // Many hits of a disk: the disk read whole; a few: their entries, and of the disk's
        // comments and folders only those they name.
        const bool whole = inDisk.size() > 4;
        std::span<const std::uint8_t> records;
        std::vector<std::array<std::uint8_t, bf::FileEntrySize>> own(inDisk.size());
        std::vector<std::optional<EntryView>> archives(inDisk.size());
        std::vector<std::array<std::uint8_t, bf::FileEntrySize>> archiveRecords(inDisk.size());
        if (whole) {
            bytes.resize(row.size);
            if (!readBox(fd.get(), row.fileOffset, bytes.data(), bytes.size())) return false;
            InStream in{std::span<const std::uint8_t>(bytes)};
            if (!readStoredDisk(in, disk, records)) return false;
        } else {
            disk.title = std::string(row.title);
            disk.comment = std::string_view();
            disk.iconFile = std::string_view();
            disk.freeSpace = 0;
            disk.entryDate = disk.updateDate = 0;
            disk.files.clear();
            int comments = 0, directories = 0;
            for (std::size_t k = 0; k < inDisk.size(); ++k) {
                const std::uint32_t i = inDisk[k] - row.firstEntry;
                if (!readRecord(entriesAt + std::uint64_t(i) * bf::FileEntrySize, bf::FileEntrySize,
                                stype::File, own[k].data()))
                    return false;
                const EntryView e = EntryView::ofRecord(own[k].data());
                // A member's archive: the last entry before it that is no member (its record
                // kept beside the entry's, which its view points into).
                if (e.isArchiveMember()) {
                    std::uint8_t window[32 * bf::FileEntrySize];
                    for (std::uint32_t end = i; end > 0 && !archives[k];) {
                        const std::uint32_t from = end > 32 ? end - 32 : 0;
                        if (!readBox(fd.get(), entriesAt + std::uint64_t(from) * bf::FileEntrySize,
                                     window, std::size_t(end - from) * bf::FileEntrySize))
                            return false;
                        for (std::uint32_t j = end; j-- > from;) {
                            const std::uint8_t* r =
                                window + std::size_t(j - from) * bf::FileEntrySize;
                            if (!EntryView::ofRecord(r).isArchiveMember()) {
                                std::memcpy(archiveRecords[k].data(), r, bf::FileEntrySize);
                                archives[k] = EntryView::ofRecord(archiveRecords[k].data());
                                break;
                            }
                        }
                        end = from;
                    }
                }
                auto note = [&](int comment, int directory) {
                    if (comment >= 0 && comment < row.comments)
                        comments = std::max(comments, comment + 1);
                    if (directory >= 0 && directory < row.directories)
                        directories = std::max(directories, directory + 1);
                };
                note(e.commentIndex, e.directoryIndex);
                if (archives[k]) note(-1, archives[k]->directoryIndex);
            }
            disk.comments.items().resize(std::size_t(comments));
            disk.directories.items().resize(std::size_t(directories));
            std::vector<bool> commentRead(static_cast<std::size_t>(comments));
            std::vector<bool> directoryRead(static_cast<std::size_t>(directories));
            // The texts the entries name, from the index: the disk's lists need not be read.
            auto readComment = [&](int c) {
                if (c < 0 || c >= comments || commentRead[std::size_t(c)]) return true;
                disk.comments[c].text = index->commentOf(row, c);
                commentRead[std::size_t(c)] = true;
                return true;
            };
            auto readDirectory = [&](int v) {
                if (v < 0 || v >= directories || directoryRead[std::size_t(v)]) return true;
                disk.directories[v].path = index->folderOf(row, v);
                directoryRead[std::size_t(v)] = true;
                return true;
            };
            for (std::size_t k = 0; k < inDisk.size(); ++k) {
                const EntryView e = EntryView::ofRecord(own[k].data());
                if (!readComment(e.commentIndex) || !readDirectory(e.directoryIndex) ||
                    (archives[k] && !readDirectory(archives[k]->directoryIndex)))
                    return false;
            }
        }
        if (!matcher.beginDisk(disk)) return true;
        hit.diskIndex = int(d);
        hit.codePage = matcher.codePage();
        for (std::size_t k = 0; k < inDisk.size(); ++k) {
            const std::uint32_t i = inDisk[k] - row.firstEntry;
            const EntryView entry =
                whole ? EntryView::ofRecord(records.data() + std::size_t(i) * bf::FileEntrySize)
                      : EntryView::ofRecord(own[k].data());
            if (whole && entry.isArchiveMember())
                for (std::uint32_t j = i; j-- > 0;) {
                    EntryView a =
                        EntryView::ofRecord(records.data() + std::size_t(j) * bf::FileEntrySize);
                    if (!a.isArchiveMember()) {
                        archives[k] = a;
                        break;
                    }
                }
            const EntryView* of = archives[k] ? &*archives[k] : nullptr;
            if (!matcher.matches(entry, of)) continue;
            hit.entryIndex = int(i);
            hit.entry = entry;
            hit.archive = of;
            batch->add(hit);
            ++inBatch;
        }
        return true;
    };
    auto deliver = [&] {
        if (!work.deliver(*batch)) stopped = true;
        batch->clear();
        inBatch = 0;
    };
    set->forEach([&](std::uint32_t e) {
        if (stopped || failed) return;
        if (d < index->disks.size() && e >= index->disks[d].firstEntry + index->disks[d].entries) {
            if (!inDisk.empty() && !searchDisk()) failed = true;
            inDisk.clear();
            if (inBatch >= 4096) deliver();
            while (d < index->disks.size() &&
                   e >= index->disks[d].firstEntry + index->disks[d].entries)
                ++d;
        }
        inDisk.push_back(e);
    });
    if (!stopped && !failed && !inDisk.empty() && !searchDisk()) failed = true;
    if (!stopped && !failed) deliver();
    if (failed) return IndexFind::Damaged;
    return stopped ? IndexFind::Stopped : IndexFind::Done;
}

} // namespace floppex
