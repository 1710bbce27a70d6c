// A box file of the current format read in pieces, one batch of whole disk records after
// another, neither mapped nor held whole: for the scans that read every disk once (Find,
// building an index), which can hand the batches to several threads.
#pragma once

#include "catalogue/records.h"
#include "platform/uniquefd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace floppex {

/// Bytes read from a file: grown without being filled, kept from batch to batch.
class PieceBytes {
public:
    std::uint8_t* data() { return m_data.get(); }
    std::size_t size() const { return m_size; }
    std::span<const std::uint8_t> span() const { return {m_data.get(), m_size}; }
    /// Room for n bytes, those held kept; the new ones are not set.
    void resize(std::size_t n);
    void assign(const std::uint8_t* from, std::size_t n);

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

/// A disk record within a batch's bytes.
struct StoredDiskSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
    /// Its place in the box's DiskList, and where it begins in the file.
    int index = 0;
    std::uint64_t fileOffset = 0;
};

struct DiskBatch {
    PieceBytes bytes;
    std::vector<StoredDiskSpan> disks;
    /// The disk after the last one cannot be read: the box ends, damaged, with this batch.
    bool damagedAfter = false;
};

class BoxPieceReader {
public:
    enum class Opened { Current, NotCurrent, Damaged };
    /// Opens the box file at path; NotCurrent for anything but a regular file of a box of
    /// the current format, Damaged when its DiskList header is.
    Opened open(const std::string& path, std::size_t pieceBytes = kPiece);

    /// Goes on from the disk record at offset, the disks before it passed over (as an index
    /// made earlier left off); false when the box has no more than those.
    bool skipTo(std::uint64_t offset, int disksBefore);
    /// More disks are to come.
    bool more() const { return m_left > 0; }
    /// The disks the DiskList header counts.
    int diskCount() const { return m_count; }
    /// The next batch of whole disks, at least a piece of the file unless the box ends.
    void fill(DiskBatch& batch);
    /// A read failed (the file then counts as ending where it failed).
    bool readFailed() const { return m_failed; }
    std::uint64_t fileSize() const { return m_size; }
    int fd() const { return m_fd.get(); }

    static constexpr std::size_t kPiece = std::size_t(1) << 20;

private:
    std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n);

    UniqueFd m_fd;
    std::uint64_t m_size = 0;
    std::size_t m_piece = kPiece;
    std::uint64_t m_offset = 0;
    std::uint64_t m_carryAt = 0; // where the carried bytes begin in the file
    int m_count = 0;
    int m_left = 0;
    int m_next = 0;
    bool m_failed = false;
    PieceBytes m_carry;
};

} // namespace floppex
