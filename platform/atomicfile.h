// Writing a whole file so that a crash or a full disk never leaves it half written:
// a temporary file beside the target, flushed, then renamed over it.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

/// The status codes of a write: InitError (the file cannot be made), WriteError (the disk is
/// full), AccessError (any other failure); the reason is the system's explanation.
Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

/// The same in pieces: open() makes the temporary file, write() appends, commit() flushes
/// and renames it over the target; a writer destroyed without commit() leaves no trace.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    Status open(const std::string& path);
    Status write(std::span<const std::uint8_t> bytes);
    Status commit();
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
