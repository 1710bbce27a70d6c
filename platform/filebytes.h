// The bytes of a file for reading it once from start to end: a small regular file is read, a
// large one mapped (read-only, private, its pages brought in at once, no copy), anything else
// read. The part already read can be let go, so that the file's pages and what is made from
// them are not both held at the peak. A mapped file that another program shrinks while it is
// read does not kill the program: its bytes from there read as zeros and faulted() says so.
#pragma once

#include "platform/filelock.h"
#include "platform/result.h"
#include "platform/uniquefd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

/// How a mapped file's pages come in: all at once when it is opened (for reading it whole,
/// start to end), or each when it is first looked at (for reading parts of it, or for
/// looking at it from several threads); a mapping paged on demand is never released.
enum class Paging { AtOnce, OnDemand };

class FileBytes {
public:
    FileBytes() = default;
    /// The bytes of path; InitError with the system's reason when it cannot be opened,
    /// AccessError when reading fails.
    static Result<FileBytes> open(const std::string& path, Paging paging = Paging::AtOnce);
    /// The first size bytes of the regular file open at fd, mapped whatever their size (each
    /// page brought in when first looked at, none released), for looking at parts of them
    /// for as long as they are held; read when no mapping can be had. The descriptor is not
    /// kept.
    /// AccessError when reading fails or the file holds fewer bytes.
    static Result<FileBytes> mapWhole(int fd, std::size_t size);
    /// Bytes already in memory.
    explicit FileBytes(std::vector<std::uint8_t> bytes) : m_read(std::move(bytes)) {}
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    std::span<const std::uint8_t> bytes() const {
        return m_map ? std::span<const std::uint8_t>(m_map, m_size)
                     : std::span<const std::uint8_t>(m_read);
    }
    bool mapped() const { return m_map != nullptr; }
    /// The stamp of the regular file the bytes are, taken through the descriptor they were
    /// read from when it was opened; none for what was not a regular file.
    const std::optional<FileStamp>& stamp() const { return m_stamp; }
    /// The stamp of that file now (it may have been written since it was opened).
    std::optional<FileStamp> stampNow() const;
    /// Reads n bytes at offset from the file as it is now; the number of bytes read.
    std::size_t readNow(std::uint64_t offset, void* buffer, std::size_t n) const;
    /// The mapped file was cut short while it was read: the bytes past its new end read as
    /// zeros, and nothing read from them may be trusted.
    bool faulted() const;
    /// The bytes before offset are not looked at again: a mapping gives their memory back
    /// in steps of several megabytes (looking at them later reads them again).
    void release(std::size_t offset);

    /// Files up to this size are read into memory rather than mapped.
    static constexpr std::size_t kReadBelow = std::size_t(1) << 20;

private:
    void unmap();

    const std::uint8_t* m_map = nullptr;
    std::size_t m_size = 0;
    std::size_t m_released = 0;
    bool m_keep = false;
    int m_guard = -1; // the mapping's place among those whose faults are caught
    std::vector<std::uint8_t> m_read;
    std::optional<FileStamp> m_stamp;
    UniqueFd m_fd;
};

/// Leaves memory that the program frees for its next use (up to 64 MB at the top of the
/// heap), so that reading a box after closing one does not fault its pages in again.
void keepFreedMemory();

} // namespace floppex
