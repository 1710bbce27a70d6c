// The lock that two Floppex programs changing the same box take turns by, and the stamp
// that tells whether a file changed since it was read.
#pragma once

#include "platform/result.h"
#include "platform/uniquefd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace floppex {

/// How long a writer waits for another to let go of a box, unless told otherwise.
inline constexpr std::chrono::seconds kDefaultLockWait{30};

/// Holds the lock of a file for as long as it lives. Only a program that may write the file
/// can take it: the lock is a lock file beside the file (".NAME.lock"), made readable only
/// by those who may write the file and removed when the lock is let go; a folder that
/// cannot take one has the file itself locked, through a descriptor opened for writing.
/// A reader, whatever it locks, holds no writer up.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept = default;
    FileLock& operator=(FileLock&& other) noexcept;

    /// Takes the lock on path. When another holds it, onWait is asked once: false gives up
    /// at once (status AccessError, reason kLockBusy); true waits for at most maxWait, and
    /// then gives up with a reason that names the holder where the system tells it. A
    /// symbolic link is locked at its target.
    static Result<FileLock> acquire(const std::string& path, const std::function<bool()>& onWait,
                                    std::chrono::milliseconds maxWait = kDefaultLockWait);
    bool held() const { return static_cast<bool>(m_fd); }
    /// The lock file held; empty when the file itself is locked.
    const std::string& lockFile() const { return m_lockFile; }

private:
    void release();

    UniqueFd m_fd;
    std::string m_lockFile;
};

/// The reason of a lock given up because another program holds it.
inline constexpr const char* kLockBusy = "another Floppex program is changing it";

/// The lock file of the file at target (a path whose links are followed already).
std::string lockFilePath(const std::string& target);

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
