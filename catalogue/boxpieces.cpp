// Reading a box file batch by batch of whole disk records.
#include "catalogue/boxpieces.h"

#include "catalogue/boxfile.h"
#include "catalogue/boxformat.h"
#include "catalogue/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {

namespace bf = boxformat;

// Capacity at least doubles, so growth in small steps does not copy the bytes each time: from 100,
// a call for 101 allocates 200. Shrinking only lowers m_size and keeps the allocation.
void PieceBytes::resize(std::size_t n) {
    if (n > m_capacity) {
        std::size_t grown = std::max(n, m_capacity * 2);
        auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
        if (m_size) std::memcpy(bigger.get(), m_data.get(), m_size);
        m_data = std::move(bigger);
        m_capacity = grown;
    }
    m_size = n;
}

void PieceBytes::assign(const std::uint8_t* from, std::size_t n) {
    // Emptying first spares a growing resize from copying old bytes that are about to be
    // overwritten.
    resize(0);
    resize(n);
    if (n) std::memmove(m_data.get(), from, n);
}

BoxPieceReader::Opened BoxPieceReader::open(const std::string& path, std::size_t pieceBytes) {
    m_piece = pieceBytes ? pieceBytes : kPiece;
    m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!m_fd || ::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Opened::NotCurrent;
    m_size = std::uint64_t(st.st_size);
    std::uint8_t head[bf::BoxFirstDisk + 1] = {};
    const std::size_t n = readAt(0, head, sizeof head);
    if (recogniseBoxBytes(std::span<const std::uint8_t>(head, n)) != BoxFormat::Current)
        return Opened::NotCurrent;
    ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The DiskList header, checked as reading the box checks it.
    if (n < 2) return Opened::Damaged;
    const std::uint16_t type = std::uint16_t(head[0] | head[1] << 8);
    if (type == stype::None) {
        m_offset = m_carryAt = 2;
        return Opened::Current;
    }
    if (type != stype::List || n < bf::ListHeaderSize) return Opened::Damaged;
    // The count is signed, so a stored 0xFFFF reads as -1 and is refused, as is a count whose
    // disks could not fit in the file even at their smallest.
    const auto count = static_cast<std::int16_t>(head[2] | head[3] << 8);
    if (count < 0 || count > kMaxListItems ||
        std::uint64_t(count) * bf::DiskMinSize > m_size - bf::ListHeaderSize)
        return Opened::Damaged;
    m_count = m_left = count;
    m_offset = m_carryAt = bf::ListHeaderSize;
    return Opened::Current;
}

bool BoxPieceReader::skipTo(std::uint64_t offset, int disksBefore) {
    // The offset is checked only against the file size, so the caller must give the beginning of a
    // record. Skipping 4 of 10 disks leaves 6, the next one with index 4.
    if (disksBefore < 0 || disksBefore > m_left || offset > m_size || m_next != 0) return false;
    m_offset = m_carryAt = offset;
    m_left -= disksBefore;
    m_next = disksBefore;
    m_carry.resize(0);
    return true;
}

void BoxPieceReader::fill(DiskBatch& b) {
    const std::uint64_t base = m_carryAt;
    b.bytes.assign(m_carry.data(), m_carry.size());
    m_carry.resize(0);
    b.disks.clear();
    b.damagedAfter = false;
    // The first byte not yet given to a disk; base + at is its place in the file. Spans hold
    // offsets, not pointers, because b.bytes may move as it grows.
    std::size_t at = 0;
    while (m_left > 0) {
        StoredDiskExtent e = storedDiskExtent(b.bytes.span().subspan(at));
        if (e.kind == StoredDiskExtent::Kind::Whole) {
            b.disks.push_back({at, e.bytes, m_next++, base + at});
            at += e.bytes;
            --m_left;
            continue;
        }
        // A short read below lowers m_size to m_offset, so a disk still incomplete then ends the
        // loop here instead of being read for again.
        if (e.kind == StoredDiskExtent::Kind::Damaged || m_offset >= m_size) {
            b.damagedAfter = true;
            m_left = 0;
            break;
        }
        // With a piece of 1000 bytes and the last whole disk ending at 900, 100 bytes are carried.
        // The next call starts with them and reads on from m_offset, which already lies past them.
        if (!b.disks.empty() && b.bytes.size() >= m_piece) {
            // The disk cut at the piece's end begins the next batch.
            m_carry.assign(b.bytes.data() + at, b.bytes.size() - at);
            m_carryAt = base + at;
            b.bytes.resize(at);
            return;
        }
        const std::size_t have = b.bytes.size() - at;
        // A disk longer than a piece is asked for in full, so a batch can outgrow m_piece.
        std::size_t want = std::max(m_piece, e.bytes > have ? e.bytes - have : 0);
        want = std::size_t(std::min<std::uint64_t>(want, m_size - m_offset));
        const std::size_t old = b.bytes.size();
        b.bytes.resize(old + want);
        const std::size_t got = readAt(m_offset, b.bytes.data() + old, want);
        b.bytes.resize(old + got);
        m_offset += got;
        // The file ended early or could not be read: what is there is all.
        if (got < want) m_size = m_offset;
    }
    m_carryAt = base + at;
}

// Repeats because pread may return less than asked. The end of the file only shortens the result;
// an error also sets m_failed.
std::size_t BoxPieceReader::readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(m_fd.get(), to + done, n - done, off_t(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r < 0) m_failed = true;
            break;
        }
        done += std::size_t(r);
    }
    return done;
}

} // namespace floppex
