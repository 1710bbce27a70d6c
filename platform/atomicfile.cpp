// Atomic whole-file writes and whole-file reads.
#include "platform/atomicfile.h"

#include "platform/uniquefd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace floppex {

namespace {

// As many links as the kernel follows before it says ELOOP.
constexpr int kMaxLinks = 40;

int writeErrorStatus(int err) {
    return err == ENOSPC || err == EDQUOT ? status::WriteError : status::AccessError;
}

std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary beside the target is named ".NAME.XXXXXXXX.part": hidden, and known as one
// of ours by its form alone, so that one a killed writer left behind can be removed.
constexpr const char* kTempEnd = ".part";
constexpr std::size_t kRandomChars = 8;

std::string baseOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string tempName(const std::string& target, const std::string& random) {
    return directoryOf(target) + "/." + baseOf(target) + "." + random + kTempEnd;
}

std::string randomChars() {
    static std::mt19937 engine(std::random_device{}());
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (std::size_t i = 0; i < kRandomChars; ++i)
        s += kChars[std::uniform_int_distribution<int>(0, sizeof kChars - 2)(engine)];
    return s;
}

// Whether name is the form of a temporary of target's (in its folder).
bool isTempOf(const std::string& name, const std::string& base) {
    const std::string head = "." + base + ".";
    const std::size_t end = std::char_traits<char>::length(kTempEnd);
    if (name.size() != head.size() + kRandomChars + end ||
        name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - end, end, kTempEnd) != 0)
        return false;
    for (std::size_t i = head.size(); i < head.size() + kRandomChars; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

} // namespace

// Ours, plain files, and locked by no writer: a live one holds its lock until its rename is
// done.
void removeStaleTemporaries(const std::string& target) {
    const std::string dir = directoryOf(target), base = baseOf(target);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        if (!isTempOf(e->d_name, base)) continue;
        const std::string path = dir + "/" + e->d_name;
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {
        }, now{};
        if (!fd || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            held.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::lstat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
            now.st_ino == held.st_ino)
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

namespace {

// Renames temp to target; without replace only where target is not, by a rename that
// refuses an existing name, or on a file system without one by a link, which does too.
int placeTemporary(const std::string& temp, const std::string& target, bool replace) {
    if (replace) return ::rename(temp.c_str(), target.c_str());
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(temp.c_str(), target.c_str()) != 0) return -1;
    ::unlink(temp.c_str());
    return 0;
}

// Gives the unnamed temporary a name beside the target, for the rename. Linking by the
// descriptor needs a privilege a user lacks; its /proc path does not.
bool nameUnnamed(int fd, const std::string& target, std::string& name, int& err) {
    std::string viaProc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = tempName(target, randomChars());
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST &&
            ::linkat(AT_FDCWD, viaProc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) {
            err = errno;
            return false;
        }
    }
    err = EEXIST;
    return false;
}

} // namespace

unsigned newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string errorText(int err) {
    std::string s = std::strerror(err);
    if (!s.empty() && std::isupper(static_cast<unsigned char>(s[0])) &&
        !(s.size() > 1 && std::isupper(static_cast<unsigned char>(s[1]))))
        s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

Result<std::string> resolveWriteTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        // The rule the kernel keeps for links it follows itself (protected_symlinks): in a
        // sticky folder that everyone may write, such as /tmp, a link is followed only when
        // it is the writer's own or the folder owner's, so that no other user can plant
        // one that turns the write onto a file of the writer's.
        struct stat folder {};
        if (::stat(directoryOf(current).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
            (folder.st_mode & S_IWOTH) && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid)
            return Status::failure(status::InitError, kForeignLinkReason);
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
        if (n < 0) return Status::failure(status::InitError, errorText(errno));
        std::string link(buf.data(), static_cast<std::size_t>(n));
        if (link.empty() || link[0] != '/') link = directoryOf(current).append("/").append(link);
        current = std::move(link);
    }
    return Status::failure(status::InitError, errorText(ELOOP));
}

AtomicFileWriter::~AtomicFileWriter() {
    abort();
}

void AtomicFileWriter::syncAhead() {
    if (m_fd < 0 || m_ahead.joinable()) return;
    m_flushed = false;
    const int fd = m_fd;
    try {
        m_ahead = std::thread([this, fd] {
            if (::fsync(fd) != 0) m_aheadErr = errno;
        });
    } catch (const std::system_error&) {
        // No thread to be had: commit() flushes the file itself.
    }
}

int AtomicFileWriter::waitAhead() {
    if (m_ahead.joinable()) {
        m_ahead.join();
        m_flushed = m_aheadErr == 0;
    }
    return std::exchange(m_aheadErr, 0);
}

void AtomicFileWriter::abort() {
    waitAhead(); // the descriptor stays open until its flush is done
    m_flushed = false;
    if (m_fd >= 0) {
        ::close(m_fd);
        if (m_mode == Mode::Named) ::unlink(m_temp.c_str());
        m_fd = -1;
    }
    m_hold.reset();
    m_temp.clear();
}

// The temporary is locked from its making until its rename is done (through a second
// descriptor, as the first is closed before the rename), which tells a temporary of a live
// writer from one a killed writer left.
void AtomicFileWriter::holdTemp() {
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) m_hold = UniqueFd(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
}

Status AtomicFileWriter::open(const std::string& path) {
    abort();
    Result<std::string> target = resolveWriteTarget(path);
    if (!target) return target.status;
    m_target = *target;
    m_dir = directoryOf(m_target);

    mode_t mode = newFileMode();
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return {status::InitError, errorText(EISDIR)};
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO is the place the user meant: written into, never replaced.
            int fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) return {status::InitError, errorText(errno)};
            m_fd = fd;
            m_mode = Mode::InPlace;
            return {};
        }
        // A file the user may not write stays as it is, although its folder would let a
        // rename replace it.
        if (::access(m_target.c_str(), W_OK) != 0) return {status::InitError, errorText(errno)};
        mode = st.st_mode & 07777;
    }

    int fd = ::open(m_dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        m_mode = Mode::Unnamed;
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        // File systems without unnamed files get a named one, removed on every way out.
        std::string tmpl = tempName(m_target, std::string(kRandomChars, 'X'));
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        fd = ::mkstemps(name.data(), static_cast<int>(std::char_traits<char>::length(kTempEnd)));
        if (fd < 0) return {status::InitError, errorText(errno)};
        m_mode = Mode::Named;
        m_temp = name.data();
    } else {
        return {status::InitError, errorText(errno)};
    }
    m_fd = fd;
    holdTemp();
    ::fchmod(m_fd, mode);
    return {};
}

Status AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0) return {status::AccessError, "file not open"};
    // A flush ahead's failure is kept for commit(); what is written now is not flushed yet.
    if (m_ahead.joinable()) m_ahead.join();
    m_flushed = false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n == 0 ? ENOSPC : errno;
            abort();
            return {writeErrorStatus(err), errorText(err)};
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

void DirectorySyncs::add(const std::string& dir) {
    if (std::find(m_dirs.begin(), m_dirs.end(), dir) == m_dirs.end()) m_dirs.push_back(dir);
}

void DirectorySyncs::beginFlushesAlong(const AtomicFileWriter* committing) {
    for (AtomicFileWriter* w : m_along)
        if (w != committing) w->syncAhead();
    m_along.clear();
}

void DirectorySyncs::flush() {
    for (const std::string& dir : m_dirs)
        if (UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); fd)
            ::fsync(fd.get());
    m_dirs.clear();
}

Status AtomicFileWriter::commit(Replace replace, DirectorySyncs* later) {
    if (m_fd < 0) return {status::AccessError, "file not open"};
    // The data must be on the disk before the rename makes it the file; a device or a
    // pipe may not be able to say so. A failed flush ahead may have been the only report
    // of a lost write, so it fails the commit although the flush below might not.
    if (later) later->beginFlushesAlong(this);
    const int aheadErr = waitAhead();
    if (aheadErr != 0 && !(m_mode == Mode::InPlace && (aheadErr == EINVAL || aheadErr == EROFS))) {
        abort();
        return {writeErrorStatus(aheadErr), errorText(aheadErr)};
    }
    if (!m_flushed && ::fsync(m_fd) != 0 &&
        !(m_mode == Mode::InPlace && (errno == EINVAL || errno == EROFS))) {
        int err = errno;
        abort();
        return {writeErrorStatus(err), errorText(err)};
    }
    m_flushed = false;
    if (m_mode == Mode::InPlace) {
        // A device or a pipe is written into where it is: it is a file that exists.
        if (replace == Replace::No) {
            abort();
            return {status::AccessError, errorText(EEXIST)};
        }
        int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0) return {writeErrorStatus(errno), errorText(errno)};
        return {};
    }
    if (m_mode == Mode::Unnamed) {
        int err = 0;
        if (!nameUnnamed(m_fd, m_target, m_temp, err)) {
            abort();
            return {status::AccessError, errorText(err)};
        }
        m_mode = Mode::Named;
    }
    int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(m_temp.c_str());
        m_hold.reset();
        return {writeErrorStatus(err), errorText(err)};
    }
    if (placeTemporary(m_temp, m_target, replace == Replace::Yes) != 0) {
        int err = errno;
        ::unlink(m_temp.c_str());
        m_hold.reset();
        return {status::AccessError, errorText(err)};
    }
    m_temp.clear();
    m_hold.reset();
    DirectorySyncs now;
    (later ? *later : now).add(m_dir);
    now.flush();
    removeStaleTemporaries(m_target);
    return {};
}

Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           DirectorySyncs* later) {
    AtomicFileWriter w;
    if (auto r = w.open(path); !r.ok()) return r;
    if (auto r = w.write(bytes); !r.ok()) return r;
    return w.commit(later);
}

Status writeNewFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return {status::AccessError, errorText(EEXIST)};
    AtomicFileWriter w;
    if (auto r = w.open(path); !r.ok()) return r;
    if (auto r = w.write(bytes); !r.ok()) return r;
    return w.commit(AtomicFileWriter::Replace::No);
}

std::size_t preadFully(int fd, std::uint64_t offset, void* buffer, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

Result<std::vector<std::uint8_t>> readFileBytes(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return Status::failure(status::InitError, errorText(errno));
    const int fd = file.get();
    std::vector<std::uint8_t> out;
    struct stat st {};
    std::size_t expected = 0;
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Status::failure(status::InitError, errorText(EISDIR));
        if (S_ISREG(st.st_mode) && st.st_size > 0) expected = static_cast<std::size_t>(st.st_size);
    }
    out.resize(expected + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == out.size()) out.resize(out.size() * 2 + 65536);
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::failure(status::AccessError, errorText(errno));
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    return out;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    return readFileBytes(path).value;
}

} // namespace floppex
