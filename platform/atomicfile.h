// Writing a whole file so that a crash or a full disk never leaves it half written:
// a temporary file beside the target, flushed, then renamed over it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

struct FileWriteResult {
    /// Object-stream status: 0, -2 (cannot create), -4 (short write), -1 (other failure).
    int status = 0;
    /// The system's explanation when status is not 0.
    std::string reason;
    bool ok() const { return status == 0; }
};

FileWriteResult writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

/// The same in pieces: open() makes the temporary file, write() appends, commit() flushes
/// and renames it over the target; a writer destroyed without commit() leaves no trace.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    FileWriteResult open(const std::string& path);
    FileWriteResult write(std::span<const std::uint8_t> bytes);
    FileWriteResult commit();
    void abort();

private:
    int m_fd = -1;
    std::string m_target;
    std::string m_dir;
    std::string m_temp;
};

/// pread that retries on interruption and short reads; returns the bytes read (fewer only
/// at the end of the file or on an error).
std::size_t preadFully(int fd, std::uint64_t offset, void* buffer, std::size_t n);

/// Reads a whole file; std::nullopt when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path);

} // namespace floppex
