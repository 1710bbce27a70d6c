// The three container readers: each turns its file into a list of sectors found (where the
// track said they lie, their bytes and state), then one layout places them as a raw image.
#include "platform/sectorimage.h"

#include "platform/bytes.h"
#include "platform/sectorformat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace floppex {

using namespace sectors;

namespace {

// Recognises a floppy dump by its first bytes, reads it with the reader for its format and yields
// a SectorImage that can be read like a raw disk. The ImageDisk and TeleDisk readers gather
// FoundSector records, which layOut places by cylinder, head and number; CopyQM data is already in
// disk order and skips that step. Sectors are pointers or fill bytes, not copies, so the image's
// held list must own the buffers they point into. Malformed input ends in a failed Result whose
// text usually names the track.
struct FoundSector {
    std::uint32_t size = 0;
    std::uint8_t cylinder = 0;
    std::uint8_t head = 0;
    std::uint8_t id = 0;
    SectorState state = SectorState::Good;
    // Where the sector's bytes are: nowhere (the dump holds none), in the container file,
    // in the reader's arena of unpacked bytes, or one byte that fills the sector. No sector
    // has bytes of its own: a disk has thousands of them, and a scan reads few.
    enum class Held : std::uint8_t { None, File, Arena, Fill };
    Held held = Held::None;
    std::uint8_t fill = 0;
    // An offset rather than a pointer, because the arena is a vector that still grows while
    // sectors are read and may move its bytes. layOut makes the pointer once the arena is final.
    std::uint32_t arenaAt = 0;
    // Points into the container file, or into the unpacked body of a packed TeleDisk image.
    // Whichever buffer it is, its owner has to be passed to layOut along with the list.
    const std::uint8_t* file = nullptr;
    bool hasData() const { return held != Held::None; }
};

// Side 0 is left out of the text: cylinder 5 gives "track 5" for head 0 and "track 5 side 1" for
// head 1.
std::string trackName(std::uint32_t cylinder, std::uint32_t head) {
    std::string s = "track " + std::to_string(cylinder);
    if (head != 0) s += " side " + std::to_string(head);
    return s;
}

// Every failure of the three readers and of layOut goes through here, so each is a ReadError that
// starts with the container's name, as in "ImageDisk image: no sectors".
Status broken(ContainerKind kind, const std::string& why) {
    return Status::failure(status::ReadError, std::string(containerName(kind)) + ": " + why);
}

// The geometry is what most sectors say: their size, the lowest sector number, the most
// sectors a track numbers from it, the heads and the cylinders seen. Sectors of another
// size or numbered far beyond (copy-protection marks) have no place in a raw image.
Result<SectorImage> layOut(ContainerKind kind, const std::vector<FoundSector>& found,
                           std::shared_ptr<const void> file, std::vector<std::uint8_t> arena = {}) {
    // The code below takes sizes.front() and a minimum over the sectors, so it needs at least one.
    if (found.empty()) return broken(kind, "no sectors");
    // The size most sectors have; of sizes as common, the smallest. A disk has one or two.
    std::vector<std::pair<std::uint32_t, std::size_t>> sizes;
    for (const FoundSector& s : found) {
        auto it = std::find_if(sizes.begin(), sizes.end(),
                               [&s](const auto& p) { return p.first == s.size; });
        if (it == sizes.end())
            sizes.emplace_back(s.size, 1);
        else
            ++it->second;
    }
    std::uint32_t size = sizes.front().first;
    std::size_t most = sizes.front().second;
    // The second half of the test settles ties, so the result does not depend on the order of the
    // sectors: with nine of 512 bytes and nine of 256, 256 wins.
    for (const auto& [each, count] : sizes)
        if (count > most || (count == most && each < size)) {
            size = each;
            most = count;
        }
    // Starts at the largest value so that the first sector of the chosen size replaces it. At
    // least one such sector exists, so base ends as a real sector number, often 1.
    std::uint32_t base = ~0u, heads = 0, cylinders = 0;
    for (const FoundSector& s : found)
        if (s.size == size) base = std::min<std::uint32_t>(base, s.id);
    std::uint32_t perTrack = 0;
    for (const FoundSector& s : found) {
        // The size test has to come first: base is the minimum for the chosen size only, so for
        // another size the unsigned subtraction could wrap. With base 1, numbers 1 to 64 count and
        // 65 does not.
        if (s.size != size || s.id - base >= 64) continue;
        perTrack = std::max(perTrack, s.id - base + 1);
        heads = std::max<std::uint32_t>(heads, s.head + 1u);
        cylinders = std::max<std::uint32_t>(cylinders, s.cylinder + 1u);
    }
    // At least one sector passed the loop above, so no factor is zero. 80 cylinders, 2 heads and
    // 18 sectors make 2880, or 1474560 bytes at 512 each. The product is checked before anything
    // is allocated, since a few odd headers could claim a huge disk.
    const std::uint64_t sectorCount = std::uint64_t(cylinders) * heads * perTrack;
    if (sectorCount * size > kMaxDiskBytes)
        return broken(kind, "larger than any floppy (" + std::to_string(cylinders) +
                                " cylinders, " + std::to_string(heads) + " heads, " +
                                std::to_string(perTrack) + " sectors of " + std::to_string(size) +
                                " bytes)");
    SectorImage image;
    image.kind = kind;
    image.sectorSize = size;
    std::shared_ptr<const std::vector<std::uint8_t>> unpacked;
    // The arena moves into shared ownership before any pointer into it is taken; from here on it
    // is const and its bytes stay put.
    if (!arena.empty())
        unpacked = std::make_shared<const std::vector<std::uint8_t>>(std::move(arena));
    image.sectors.assign(static_cast<std::size_t>(sectorCount), {});
    // Every slot starts as Missing, so gaps in the numbering and sectors the dump has no bytes for
    // remain marked without further work.
    image.states.assign(static_cast<std::size_t>(sectorCount), SectorState::Missing);
    std::vector<bool> placed(image.states.size(), false);
    for (const FoundSector& s : found) {
        if (s.size != size || s.id - base >= perTrack) continue;
        // Raw order: cylinder, then head, then sector. With 2 heads, 18 sectors and base 1,
        // cylinder 1 head 1 sector 3 goes to (1 * 2 + 1) * 18 + 2 = 56.
        std::size_t index = (std::size_t(s.cylinder) * heads + s.head) * perTrack + (s.id - base);
        // A sector dumped twice keeps its first copy that was read well.
        if (placed[index] && !(image.states[index] != SectorState::Good && s.hasData() &&
                               s.state == SectorState::Good))
            continue;
        placed[index] = true;
        // A sector without bytes takes its place but stays Missing, whatever state its record
        // carries; a later good copy can still replace it.
        if (!s.hasData()) continue;
        image.states[index] = s.state;
        SectorImage::Sector& to = image.sectors[index];
        switch (s.held) {
        case FoundSector::Held::File:
            to = {s.file, 0};
            break;
        case FoundSector::Held::Arena:
            to = {unpacked->data() + s.arenaAt, 0};
            break;
        case FoundSector::Held::Fill:
            to = {nullptr, s.fill};
            break;
        case FoundSector::Held::None:
            break;
        }
    }
    // The image takes over the buffers its sectors point into. Moving the shared pointers does not
    // move the bytes, so the addresses stored above remain valid.
    image.held = {std::move(file)};
    if (unpacked) image.held.push_back(std::move(unpacked));
    return image;
}

// --- ImageDisk --------------------------------------------------------------------------

// Walks the track and sector headers only: a sector's bytes stay where they lie in the file,
// a filled one is its one byte.
Result<SectorImage> readImageDisk(std::span<const std::uint8_t> file,
                                  std::shared_ptr<const void> keeper) {
    const ContainerKind kind = ContainerKind::ImageDisk;
    // The first end byte closes the text header and comment; track records begin right after it.
    auto end = std::find(file.begin(), file.end(), kImdCommentEnd);
    if (end == file.end()) return broken(kind, "the comment has no end");
    ByteCursor c(file);
    c.seek(static_cast<std::size_t>(end - file.begin()) + 1);
    std::vector<FoundSector> found;
    // Most dumps are of 80 tracks of 18 sectors or fewer a side.
    found.reserve(std::size_t(2) * 80 * 18);
    std::uint64_t bytesFound = 0;
    while (c.remaining() > 0) {
        const std::uint8_t mode = c.u8();
        const std::uint32_t cylinder = c.u8();
        const std::uint8_t headByte = c.u8();
        const std::uint32_t count = c.u8();
        const std::uint8_t sizeCode = c.u8();
        // The low bits are the head itself; the two high bits only say which maps follow and would
        // make the head look out of range.
        const std::uint32_t head = headByte & 0x0F;
        // Named only when something is wrong with it.
        auto track = [cylinder, head] { return trackName(cylinder, head); };
        // The five header bytes are read first and checked together, so none of them is acted on
        // until all are known to be there.
        if (c.failed()) return broken(kind, track() + " cut short");
        if (mode > kImdMaxMode) return broken(kind, track() + " has mode " + std::to_string(mode));
        if (head > 1) return broken(kind, track() + " has head " + std::to_string(head));
        if (sizeCode > kMaxSizeCode && sizeCode != kImdSizeTable)
            return broken(kind, track() + " has sector size code " + std::to_string(sizeCode));
        // The maps lie in the file in this order and each is there only if its flag is set, so the
        // order of these reads must not change. A null map means that the track header's own value
        // holds for all its sectors.
        const std::uint8_t* ids = c.take(count);
        const std::uint8_t* cylinders = headByte & kImdCylinderMap ? c.take(count) : nullptr;
        const std::uint8_t* heads = headByte & kImdHeadMap ? c.take(count) : nullptr;
        // The size table is checked whole before any sector record is looked at; its sizes
        // are kept, being read once only.
        std::uint32_t table[256];
        // Only the first count entries are filled, and only in this case; the sector loop reads
        // the table under the same condition. The count is one byte, so 256 entries are enough.
        if (sizeCode == kImdSizeTable)
            for (std::uint32_t i = 0; i < count; ++i) {
                table[i] = c.u16();
                if (!c.failed() && (table[i] == 0 || table[i] > (128u << kMaxSizeCode)))
                    return broken(kind, track() + " has a sector of " + std::to_string(table[i]) +
                                            " bytes");
            }
        // Covers the numbering map, the optional maps and the size table at once, and must stand
        // before the loop that indexes them.
        if (c.failed()) return broken(kind, track() + " cut short");
        for (std::uint32_t i = 0; i < count; ++i) {
            FoundSector s;
            s.cylinder = cylinders ? cylinders[i] : static_cast<std::uint8_t>(cylinder);
            // The map's head is cut to 0 or 1, since layOut sizes the disk by the highest head it
            // sees.
            s.head = static_cast<std::uint8_t>(heads ? heads[i] & 1u : head);
            s.id = ids[i];
            // A size code doubles 128 bytes that many times: code 2 gives 512, code 6 gives 8192.
            s.size = sizeCode == kImdSizeTable ? table[i] : 128u << (sizeCode & 7);
            const std::uint8_t type = c.u8();
            if (c.failed()) return broken(kind, track() + " cut short");
            if (type > kImdMaxType)
                return broken(kind, track() + " has sector record type " + std::to_string(type));
            if (type != 0) {
                // 1, 3, 5, 7 hold the bytes; 2, 4, 6, 8 one byte that fills the sector.
                const bool filled = type % 2 == 0;
                const std::uint8_t* data = c.take(filled ? 1 : s.size);
                if (!data) return broken(kind, track() + " cut short");
                if (filled) {
                    s.held = FoundSector::Held::Fill;
                    s.fill = data[0];
                } else {
                    s.held = FoundSector::Held::File;
                    s.file = data;
                }
                // Filled sectors count with their full size although the file holds one byte for
                // them; otherwise a small file could describe a disk beyond the limit.
                bytesFound += s.size;
                if (bytesFound > kMaxDiskBytes)
                    return broken(kind, "larger than any floppy at " + track());
                // Types 5 to 8 all become DataError, so a read error outranks a deleted mark; 3
                // and 4 are Deleted, 1 and 2 Good. Type 0 never gets here and has no data.
                s.state = type >= 5                ? SectorState::DataError
                          : type == 3 || type == 4 ? SectorState::Deleted
                                                   : SectorState::Good;
            }
            found.push_back(s);
        }
    }
    return layOut(kind, found, std::move(keeper));
}

// --- TeleDisk ---------------------------------------------------------------------------

// Encoding 2: blocks of a type byte and a count; type 0 is count literal bytes, type n a
// pattern of 2^n bytes repeated count times.
// Appends size bytes to out.
bool unpackRuns(ByteCursor& c, std::vector<std::uint8_t>& out, std::size_t size) {
    // From here on size is the length out must reach, because out already holds earlier sectors:
    // with 1024 bytes there and 512 wanted, the loop runs until 1536.
    size += out.size();
    while (out.size() < size) {
        const std::uint8_t type = c.u8();
        const std::uint32_t count = c.u8();
        if (c.failed()) return false;
        if (type == 0) {
            const std::uint8_t* p = c.take(count);
            // A block that would run past the sector's end fails instead of being cut, so on
            // success exactly the wanted bytes were added.
            if (!p || out.size() + count > size) return false;
            out.insert(out.end(), p, p + count);
            continue;
        }
        // 2^13 is 8192, the largest sector; a longer pattern could not fit, and the bound also
        // keeps the shift below in range.
        if (type > 13) return false;
        const std::size_t length = std::size_t(1) << type;
        const std::uint8_t* p = c.take(length);
        // Type 1 with count 128 repeats 2 bytes 128 times and adds 256. The total is tested before
        // the copying starts.
        if (!p || out.size() + length * count > size) return false;
        for (std::uint32_t i = 0; i < count; ++i)
            out.insert(out.end(), p, p + length);
    }
    return true;
}

Result<SectorImage> readTeleDisk(std::span<const std::uint8_t> file,
                                 std::shared_ptr<const void> keeper) {
    const ContainerKind kind = ContainerKind::TeleDisk;
    if (file.size() < kTdHeaderSize) return broken(kind, "header cut short");
    ByteCursor h(file);
    h.seek(kTdHeaderCrcOffset);
    // The CRC covers the ten bytes before it and is never packed itself, so it can be checked
    // before the body is touched.
    if (teleDiskCrc(file.first(kTdHeaderCrcOffset)) != h.u16())
        return broken(kind, "header CRC wrong");
    const bool packed = file[0] == 't';
    const std::uint8_t version = file[kTdVersionOffset];
    // A packed image's stored sectors point into what was unpacked, which stays with them.
    std::shared_ptr<const std::vector<std::uint8_t>> unpacked;
    std::span<const std::uint8_t> body = file.subspan(kTdHeaderSize);
    if (packed) {
        // Before version 2.0 the packing was LZW, of which no dumps are about.
        if (version < kTdFirstLzhufVersion)
            return broken(kind, "packed by TeleDisk " + std::to_string(version / 10) + "." +
                                    std::to_string(version % 10) +
                                    ", whose old compression cannot be read");
        unpacked = std::make_shared<std::vector<std::uint8_t>>(
            unpackTeleDiskLzhuf(body, kMaxDiskBytes * 2));
        // From here a packed and a plain image are read alike. The span views the vector that
        // unpacked owns, which therefore has to live as long as the sectors.
        body = *unpacked;
    }
    ByteCursor c(body);
    if (file[kTdSteppingOffset] & kTdCommentFollows) {
        // Skips the comment's CRC to reach its length.
        c.seek(2);
        const std::uint16_t length = c.u16();
        // CRC and length, 4 of the 10 header bytes, are already behind the cursor, so 6 bytes of
        // date and time and the text itself remain.
        if (!c.skip(kTdCommentHeaderSize - 4 + length)) return broken(kind, "comment cut short");
    }
    std::vector<FoundSector> found;
    std::vector<std::uint8_t> arena; // the sectors stored as patterns and runs, unpacked
    std::uint64_t bytesFound = 0;
    for (;;) {
        if (c.remaining() == 0) break; // some writers leave out the end mark
        const std::uint32_t count = c.u8();
        if (count == kTdEndOfImage) break;
        const std::uint32_t cylinder = c.u8();
        // The top bit is not part of the head number and is dropped before the range check below.
        const std::uint32_t head = c.u8() & 0x7F;
        c.skip(1); // CRC
        const std::string track = trackName(cylinder, head);
        if (c.failed()) return broken(kind, track + " cut short");
        if (head > 1) return broken(kind, track + " has head " + std::to_string(head));
        for (std::uint32_t i = 0; i < count; ++i) {
            FoundSector s;
            c.skip(2); // the ID field's cylinder and head: the track says where it is
            s.id = c.u8();
            const std::uint8_t sizeCode = c.u8();
            const std::uint8_t flags = c.u8();
            c.skip(1); // CRC
            if (c.failed()) return broken(kind, track + " cut short");
            if (sizeCode > kMaxSizeCode)
                return broken(kind, track + " has sector size code " + std::to_string(sizeCode));
            s.size = 128u << sizeCode;
            s.cylinder = static_cast<std::uint8_t>(cylinder);
            s.head = static_cast<std::uint8_t>(head);
            // Only a sector with neither flag is followed by a data block; reading a length for
            // the others would take the next header for data and lose step with the file.
            if ((flags & (kTdUnallocated | kTdNoData)) == 0) {
                const std::uint16_t length = c.u16();
                const std::uint8_t* block = c.take(length);
                if (!block) return broken(kind, track + " cut short");
                if (length == 0) return broken(kind, track + " has an empty data block");
                // A cursor of its own keeps the decoding inside this block, while c already stands
                // at the next sector header, however much of the block is used.
                ByteCursor d(std::span(block, length));
                const std::uint8_t encoding = d.u8();
                bool ok = true;
                // Where this sector's bytes will start in the arena; also used to check how many
                // were added.
                const std::size_t at = arena.size();
                if (encoding == kTdStored) {
                    // Stored bytes are not copied: the pointer goes into body, so into the file or
                    // into the unpacked buffer.
                    s.file = d.take(s.size);
                    s.held = FoundSector::Held::File;
                    ok = s.file != nullptr;
                } else if (encoding == kTdPattern) {
                    const std::uint32_t repeat = d.u16();
                    const std::uint8_t a = d.u8(), b = d.u8();
                    // The pattern must fill the sector exactly, 256 repeats of 2 bytes for 512,
                    // and this is known before the arena grows.
                    ok = !d.failed() && repeat * 2 == s.size;
                    for (std::uint32_t k = 0; ok && k < repeat; ++k) {
                        arena.push_back(a);
                        arena.push_back(b);
                    }
                } else if (encoding == kTdRuns) {
                    ok = unpackRuns(d, arena, s.size) && arena.size() - at == s.size;
                } else {
                    return broken(kind, track + " has data encoding " + std::to_string(encoding));
                }
                if (encoding != kTdStored) {
                    s.held = FoundSector::Held::Arena;
                    s.arenaAt = static_cast<std::uint32_t>(at);
                }
                if (!ok)
                    return broken(kind, track + " sector " + std::to_string(s.id) +
                                            " does not unpack to its size");
                bytesFound += s.size;
                if (bytesFound > kMaxDiskBytes)
                    return broken(kind, "larger than any floppy at " + track);
                // As in the ImageDisk reader, a data error outranks a deleted mark when both flags
                // are set.
                s.state = flags & kTdDataError ? SectorState::DataError
                          : flags & kTdDeleted ? SectorState::Deleted
                                               : SectorState::Good;
            } else if (flags & kTdUnallocated) {
                // TeleDisk left out what DOS called free: nothing of a file was lost.
                s.held = FoundSector::Held::Fill;
            }
            found.push_back(s);
        }
    }
    // In a packed image the stored sectors point into the unpacked body, so that buffer takes the
    // file's place as what the image keeps alive.
    if (unpacked) keeper = std::move(unpacked);
    return layOut(kind, found, std::move(keeper), std::move(arena));
}

// --- CopyQM -----------------------------------------------------------------------------

Result<SectorImage> readCopyQm(std::span<const std::uint8_t> file) {
    const ContainerKind kind = ContainerKind::CopyQM;
    if (file.size() < kCqmHeaderSize) return broken(kind, "header cut short");
    // The sum wraps at 256 on purpose: the header holds a byte that brings the total of all 133 to
    // 0.
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < kCqmHeaderSize; ++i)
        sum = static_cast<std::uint8_t>(sum + file[i]);
    if (sum != 0) return broken(kind, "header checksum wrong");
    ByteCursor h(file);
    h.seek(kCqmSectorSizeOffset);
    const std::uint32_t size = h.u16();
    h.seek(kCqmSectorsPerTrackOffset);
    const std::uint32_t perTrack = h.u16();
    // Heads directly follow the sectors per track, and further down the disk's cylinders follow
    // the used ones, so neither needs a seek.
    const std::uint32_t heads = h.u16();
    h.seek(kCqmUsedCylindersOffset);
    const std::uint32_t used = h.u8();
    const std::uint32_t cylinders = h.u8();
    h.seek(kCqmCommentLengthOffset);
    const std::uint32_t commentLength = h.u16();
    const auto base = static_cast<std::int8_t>(h.u8());
    // The last test lets only powers of two through: 512 & 511 is 0, while 500 & 499 is not. The
    // range test before it rules out 0, so the divisions by size below are sound.
    if (size < 128 || size > (128u << kMaxSizeCode) || (size & (size - 1)) != 0)
        return broken(kind, "sector size " + std::to_string(size));
    if (perTrack == 0 || perTrack > 64)
        return broken(kind, std::to_string(perTrack) + " sectors a track");
    if (heads == 0 || heads > 2) return broken(kind, std::to_string(heads) + " heads");
    // The larger count sizes the image, so the stored cylinders fit even when the header gives
    // fewer for the disk.
    const std::uint32_t allCylinders = std::max(used, cylinders);
    const std::uint64_t total = std::uint64_t(allCylinders) * heads * perTrack * size;
    if (total > kMaxDiskBytes) return broken(kind, "larger than any floppy");

    ByteCursor c(file);
    if (!c.seek(kCqmHeaderSize) || !c.skip(commentLength)) return broken(kind, "comment cut short");
    const std::uint64_t stored = std::uint64_t(used) * heads * perTrack * size;
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(stored));
    // Data that ends early leaves the loop by a break or by running out; both are caught by the
    // length check after it, which can say at which track the data stopped.
    while (data.size() < stored && c.remaining() > 0) {
        const std::int16_t n = c.i16();
        if (c.failed()) break;
        if (n > 0) {
            const std::uint8_t* p = c.take(static_cast<std::size_t>(n));
            if (!p) break;
            data.insert(data.end(), p, p + n);
        } else if (n < 0) {
            const std::uint8_t fill = c.u8();
            if (c.failed()) break;
            // n is widened to int before it is negated, so even -32768 gives a proper count of
            // 32768.
            data.insert(data.end(), static_cast<std::size_t>(-n), fill);
        }
        // A last block may run past the stored cylinders; the surplus is cut so that data never
        // exceeds what the header promised.
        if (data.size() > stored) data.resize(static_cast<std::size_t>(stored));
    }
    if (data.size() < stored) {
        const std::uint64_t trackBytes = std::uint64_t(perTrack) * size;
        // The number of whole tracks present is the index of the first incomplete one. 20000 bytes
        // at 9216 a track give 2, which with 2 heads is cylinder 1, head 0.
        const auto at = static_cast<std::uint32_t>(data.size() / trackBytes);
        return broken(kind, trackName(at / heads, at % heads) + " cut short");
    }
    // The sectors are stored in the order of a raw image already. The cylinders beyond those
    // stored held nothing DOS had used; CopyQM leaves them out.
    (void)base;
    SectorImage image;
    image.kind = kind;
    image.sectorSize = size;
    // The data gets its final owner before the loop takes pointers into it.
    auto sectors = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
    const std::size_t count = static_cast<std::size_t>(total / size);
    image.sectors.resize(count);
    // Stops after the last sector that has stored bytes. The rest, up to the full disk, keep a
    // null pointer, for which SectorImage::read supplies the fill byte.
    for (std::size_t i = 0; i < count && (i + 1) * size <= sectors->size(); ++i)
        image.sectors[i].bytes = sectors->data() + i * size;
    image.states.assign(count, SectorState::Good);
    image.held = {std::move(sectors)};
    return image;
}

} // namespace

// A CRC-16 that takes the high bit first, starts at 0 and does not invert the result. The single
// byte 0x01 is shifted up to 0x8000 after seven steps; the eighth drops that bit and leaves the
// polynomial, 0xA097.
std::uint16_t teleDiskCrc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes) {
        crc = static_cast<std::uint16_t>(crc ^ (b << 8));
        for (int i = 0; i < 8; ++i)
            crc =
                static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ kTdCrcPolynomial : crc << 1);
    }
    return crc;
}

// Needs only the start of a file: 4 bytes settle ImageDisk, 3 CopyQM, and 12 are needed for
// TeleDisk. Shorter input simply does not match.
std::optional<ContainerKind> sectorContainerKind(std::span<const std::uint8_t> start) {
    auto startsWith = [&start](const char* magic, std::size_t n) {
        return start.size() >= n && std::memcmp(start.data(), magic, n) == 0;
    };
    if (startsWith(kImdSignature, 4)) return ContainerKind::ImageDisk;
    if (startsWith(kCqmSignature, 3)) return ContainerKind::CopyQM;
    // Two letters are little to go by; the header's CRC makes it sure.
    if ((startsWith("TD", 2) || startsWith("td", 2)) && start.size() >= kTdHeaderSize) {
        ByteCursor c(start);
        c.seek(kTdHeaderCrcOffset);
        if (teleDiskCrc(start.first(kTdHeaderCrcOffset)) == c.u16()) return ContainerKind::TeleDisk;
    }
    return std::nullopt;
}

std::string_view containerName(ContainerKind kind) {
    switch (kind) {
    case ContainerKind::ImageDisk:
        return "ImageDisk image";
    case ContainerKind::TeleDisk:
        return "TeleDisk image";
    case ContainerKind::CopyQM:
        return "CopyQM image";
    }
    // Reached only by a value outside the enumeration; the switch has no default.
    return "sector image";
}

// Copies across sector borders and returns the bytes delivered, fewer than n at the end of the
// disk and 0 from an offset beyond it. Missing sectors are not reported here; they are filled like
// any without bytes, and states tells them apart.
std::size_t SectorImage::read(std::uint64_t offset, void* buffer, std::size_t n) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n && offset + done < size()) {
        const std::uint64_t at = offset + done;
        const Sector& s = sectors[static_cast<std::size_t>(at / sectorSize)];
        const auto within = static_cast<std::size_t>(at % sectorSize);
        // At most the rest of the current sector: 100 bytes from offset 500 with 512-byte sectors
        // are taken as 12 and then 88.
        const std::size_t take = std::min<std::size_t>(n - done, sectorSize - within);
        if (s.bytes)
            std::memcpy(out + done, s.bytes + within, take);
        else
            std::memset(out + done, s.fill, take);
        done += take;
    }
    return done;
}

std::vector<std::uint8_t> SectorImage::flatten() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size()));
    read(0, out.data(), out.size());
    return out;
}

// The keeper must own the bytes of file, because ImageDisk and unpacked TeleDisk images go on
// pointing into them after the return.
Result<SectorImage> readSectorContainer(std::span<const std::uint8_t> file,
                                        std::shared_ptr<const void> keeper) {
    auto kind = sectorContainerKind(file);
    if (!kind) return Status::failure(status::ReadError, "not a sector image");
    switch (*kind) {
    case ContainerKind::ImageDisk:
        return readImageDisk(file, std::move(keeper));
    case ContainerKind::TeleDisk:
        return readTeleDisk(file, std::move(keeper));
    case ContainerKind::CopyQM:
        return readCopyQm(file); // its sectors are unpacked, the file not needed after
    }
    return Status::failure(status::ReadError, "not a sector image");
}

Result<SectorImage> readSectorContainer(std::vector<std::uint8_t> file) {
    // The bytes move to the heap under a shared owner first; the same pointer then serves as view
    // and keeper, so the image can outlive this call.
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(file));
    return readSectorContainer(*kept, kept);
}

} // namespace floppex
