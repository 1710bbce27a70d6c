// Advisory locks on replaced-by-rename files, and file stamps.
#include "platform/filelock.h"

#include "platform/atomicfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace floppex {

namespace {

std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

enum class Locked { Yes, GaveUp, Failed };

Locked lockFd(int fd, bool& waited, const std::function<bool()>& onWait) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Locked::Yes;
    if (errno != EWOULDBLOCK) return Locked::Failed;
    if (!waited && onWait && !onWait()) return Locked::GaveUp;
    waited = true;
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return Locked::Failed;
    return Locked::Yes;
}

} // namespace

Result<FileLock> FileLock::acquire(const std::string& path, const std::function<bool()>& onWait) {
    Result<std::string> target = resolveWriteTarget(path);
    if (!target) return target.status;
    bool waited = false;
    // Each turn locks what stands at the path now; a holder that saved meanwhile put a new
    // file there, or the first file there, and the lock is taken again on that.
    for (;;) {
        struct stat before {};
        const bool exists = ::stat(target->c_str(), &before) == 0;
        UniqueFd fd(exists
                        ? ::open(target->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                        : ::open(directoryOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd) return Status::failure(status::InitError, errorText(errno));
        switch (lockFd(fd.get(), waited, onWait)) {
        case Locked::Yes:
            break;
        case Locked::GaveUp:
            return Status::failure(status::AccessError, kLockBusy);
        case Locked::Failed:
            return Status::failure(status::AccessError, errorText(errno));
        }
        struct stat now {
        }, held{};
        const bool existsNow = ::stat(target->c_str(), &now) == 0;
        if (exists) {
            if (existsNow && ::fstat(fd.get(), &held) == 0 && held.st_dev == now.st_dev &&
                held.st_ino == now.st_ino)
                return FileLock(std::move(fd));
        } else if (!existsNow) {
            return FileLock(std::move(fd));
        }
    }
}

namespace {
FileStamp stampOf(const struct stat& st) {
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                         st.st_mtim.tv_nsec};
}
} // namespace

std::optional<FileStamp> fileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> fileStamp(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stampOf(st);
}

} // namespace floppex
