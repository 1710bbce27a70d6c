// Lock files for replaced-by-rename files, and file stamps.
#include "platform/filelock.h"

#include "platform/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace floppex {

namespace {

constexpr std::chrono::milliseconds kPollStep{50};

// Read and write for those who may write the file, nothing for the others: one who may
// only read it cannot open its lock file, so cannot hold it.
mode_t lockFileMode(const std::string& target) {
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? st.st_mode & 0666 : newFileMode() & 0666;
    const mode_t write = mode & 0222;
    return write | (write << 1);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Who holds a lock on the file open at fd, as the system lists its locks: "floppex-cli
// (process 4242, user alice)", or empty when it does not say.
std::string lockHolder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    const long self = static_cast<long>(::getpid());
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->") continue; // a waiter, not a holder
        if (!(fields >> mode >> access >> pid >> file) || file != device) continue;
        if (pid <= 0 || pid == self) continue;
        const std::string proc = "/proc/" + std::to_string(pid);
        std::string name;
        std::ifstream comm(proc + "/comm");
        std::getline(comm, name);
        std::string holder = name.empty() ? "a program" : name;
        holder += " (process " + std::to_string(pid);
        struct stat owner {};
        if (::stat(proc.c_str(), &owner) == 0) {
            passwd pw{}, *found = nullptr;
            char buf[1024];
            if (::getpwuid_r(owner.st_uid, &pw, buf, sizeof buf, &found) == 0 && found)
                holder += std::string(", user ") + found->pw_name;
            else
                holder += ", user " + std::to_string(owner.st_uid);
        }
        return holder + ")";
    }
    return {};
}

enum class Locked { Yes, Busy, Failed };

// One try at the lock: flock on a lock file, a write lock of the open file description on
// the file itself.
Locked tryLock(int fd, bool onLockFile) {
    if (onLockFile) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Locked::Yes;
        return errno == EWOULDBLOCK ? Locked::Busy : Locked::Failed;
    }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return Locked::Yes;
    return errno == EAGAIN || errno == EACCES ? Locked::Busy : Locked::Failed;
}

// Waits for the lock on fd within the time left; a Status on giving up.
std::optional<Status> waitForLock(int fd, bool onLockFile, bool& asked,
                                  const std::function<bool()>& onWait,
                                  std::chrono::steady_clock::time_point& deadline,
                                  std::chrono::milliseconds maxWait) {
    for (;;) {
        switch (tryLock(fd, onLockFile)) {
        case Locked::Yes:
            return std::nullopt;
        case Locked::Failed:
            return Status::failure(status::AccessError, errorText(errno));
        case Locked::Busy:
            break;
        }
        if (!asked) {
            asked = true;
            if (!onWait || !onWait()) return Status::failure(status::AccessError, kLockBusy);
            deadline = std::chrono::steady_clock::now() + maxWait;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            const std::string holder = lockHolder(fd);
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(maxWait).count();
            return Status::failure(status::AccessError,
                                   "still locked after " + std::to_string(seconds) +
                                       (seconds == 1 ? " second" : " seconds") + " by " +
                                       (holder.empty() ? "another program" : holder));
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

} // namespace

std::string lockFilePath(const std::string& target) {
    const auto slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return dir + "." + name + ".lock";
}

Result<FileLock> FileLock::acquire(const std::string& path, const std::function<bool()>& onWait,
                                   std::chrono::milliseconds maxWait) {
    Result<std::string> target = resolveWriteTarget(path);
    if (!target) return target.status;
    const std::string lockPath = lockFilePath(*target);
    bool asked = false;
    auto deadline = std::chrono::steady_clock::now() + maxWait;
    // Each turn locks the lock file that stands at its path now: the holder before removes
    // it while it still holds it, and a new one is made for the next.
    for (;;) {
        UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                           lockFileMode(*target)));
        if (!fd) {
            const int err = errno;
            struct stat there {};
            if (::lstat(lockPath.c_str(), &there) == 0)
                return Status::failure(status::InitError,
                                       "its lock file " + lockPath +
                                           (S_ISLNK(there.st_mode)
                                                ? std::string(" is a symbolic link")
                                                : " cannot be opened: " + errorText(err)));
            if (err != EACCES && err != EROFS && err != EPERM)
                return Status::failure(status::InitError, errorText(err));
            break; // a folder that takes no lock file: the file itself is locked
        }
        struct stat held {};
        if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode))
            return Status::failure(status::InitError,
                                   "its lock file " + lockPath + " is not a regular file");
        // The mode is the file's, whatever the umask would take from it: a writer of the
        // file in its group must be able to open it.
        if (held.st_uid == ::geteuid() && (held.st_mode & 07777) != lockFileMode(*target))
            ::fchmod(fd.get(), lockFileMode(*target));
        if (auto failed = waitForLock(fd.get(), true, asked, onWait, deadline, maxWait))
            return *failed;
        struct stat now {};
        if (::lstat(lockPath.c_str(), &now) == 0 && sameFile(now, held)) {
            FileLock lock;
            lock.m_fd = std::move(fd);
            lock.m_lockFile = lockPath;
            return lock;
        }
    }
    // The file itself, opened for writing: a save by the previous holder may have renamed a
    // new file there, so the lock is checked to be on the file at the path.
    for (;;) {
        UniqueFd fd(::open(target->c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!fd) {
            // Neither a lock file nor the file can be written: nothing can be saved here.
            const int err = errno == ENOENT ? EACCES : errno;
            return Status::failure(status::InitError, errorText(err));
        }
        if (auto failed = waitForLock(fd.get(), false, asked, onWait, deadline, maxWait))
            return *failed;
        struct stat now {
        }, held{};
        if (::stat(target->c_str(), &now) == 0 && ::fstat(fd.get(), &held) == 0 &&
            sameFile(now, held)) {
            FileLock lock;
            lock.m_fd = std::move(fd);
            return lock;
        }
    }
}

FileLock::~FileLock() {
    release();
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::move(other.m_fd);
        m_lockFile = std::move(other.m_lockFile);
    }
    return *this;
}

void FileLock::release() {
    if (m_fd && !m_lockFile.empty()) {
        // Removed while still held, so that the next holder makes a new one and nothing
        // stays beside the box; a waiter on this one sees that it is gone and tries again.
        struct stat now {
        }, held{};
        if (::lstat(m_lockFile.c_str(), &now) == 0 && ::fstat(m_fd.get(), &held) == 0 &&
            sameFile(now, held))
            ::unlink(m_lockFile.c_str());
    }
    m_fd.reset();
    m_lockFile.clear();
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
