// An advisory lock on a file that every save replaces by a rename, and the stamp that tells
// whether a file changed since it was read. Two Floppex programs that change the same box
// take turns; one that reads a box can tell whether another wrote it since.
#pragma once

#include "platform/result.h"
#include "platform/uniquefd.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace floppex {

/// Holds an exclusive flock() for as long as it lives. The lock is on the file itself, checked
/// after it is taken to still be the file at the path (a save by the previous holder renames a
/// new file there); a file that does not exist yet is locked through its folder.
class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;

    /// Takes the lock on path. When another holds it, onWait is asked once: true waits until
    /// it is free, false gives up (status AccessError, reason kLockBusy). A symbolic link is
    /// locked at its target.
    static Result<FileLock> acquire(const std::string& path, const std::function<bool()>& onWait);
    bool held() const { return static_cast<bool>(m_fd); }

private:
    explicit FileLock(UniqueFd fd) : m_fd(std::move(fd)) {}
    UniqueFd m_fd;
};

/// The reason of a lock given up because another program holds it.
inline constexpr const char* kLockBusy = "another Floppex program is changing it";

/// What identifies a file's contents as read: the file, its size and its change time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

/// The stamp of the file at path (a link followed), or std::nullopt when there is none.
std::optional<FileStamp> fileStamp(const std::string& path);
/// The stamp of an open file.
std::optional<FileStamp> fileStamp(int fd);

} // namespace floppex
