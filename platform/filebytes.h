// The bytes of a file for reading it once from start to end: a regular file is mapped
// (read-only, private, its pages brought in at once, no copy), anything else is read. The
// part already read can be let go, so that the file's pages and what is made from them
// are not both held at the peak.
#pragma once

#include "platform/filelock.h"
#include "platform/result.h"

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
    /// read from; none for what was not a regular file.
    const std::optional<FileStamp>& stamp() const { return m_stamp; }
    /// The bytes before offset are not looked at again: a mapping gives their memory back
    /// in steps of several megabytes (looking at them later reads them again).
    void release(std::size_t offset);

private:
    void unmap();

    const std::uint8_t* m_map = nullptr;
    std::size_t m_size = 0;
    std::size_t m_released = 0;
    bool m_keep = false;
    std::vector<std::uint8_t> m_read;
    std::optional<FileStamp> m_stamp;
};

/// Leaves memory that the program frees for its next use (up to 64 MB at the top of the
/// heap), so that reading a box after closing one does not fault its pages in again.
void keepFreedMemory();

} // namespace floppex
