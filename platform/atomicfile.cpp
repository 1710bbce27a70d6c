// Atomic whole-file writes and whole-file reads.
#include "platform/atomicfile.h"

#include "platform/uniquefd.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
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

mode_t defaultMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string randomSuffix() {
    static std::mt19937 engine(std::random_device{}());
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s = ".";
    for (int i = 0; i < 8; ++i)
        s += kChars[std::uniform_int_distribution<int>(0, sizeof kChars - 2)(engine)];
    return s;
}

// Gives the unnamed temporary a name beside the target, for the rename. Linking by the
// descriptor needs a privilege a user lacks; its /proc path does not.
bool nameUnnamed(int fd, const std::string& target, std::string& name, int& err) {
    std::string viaProc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + randomSuffix();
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

void AtomicFileWriter::abort() {
    if (m_fd >= 0) {
        ::close(m_fd);
        if (m_mode == Mode::Named) ::unlink(m_temp.c_str());
        m_fd = -1;
    }
    m_temp.clear();
}

Status AtomicFileWriter::open(const std::string& path) {
    abort();
    Result<std::string> target = resolveWriteTarget(path);
    if (!target) return target.status;
    m_target = *target;
    m_dir = directoryOf(m_target);

    mode_t mode = defaultMode();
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
        std::string tmpl = m_target + ".XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        fd = ::mkstemp(name.data());
        if (fd < 0) return {status::InitError, errorText(errno)};
        m_mode = Mode::Named;
        m_temp = name.data();
    } else {
        return {status::InitError, errorText(errno)};
    }
    m_fd = fd;
    ::fchmod(m_fd, mode);
    return {};
}

Status AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0) return {status::AccessError, "file not open"};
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

Status AtomicFileWriter::commit() {
    if (m_fd < 0) return {status::AccessError, "file not open"};
    // The data must be on the disk before the rename makes it the file; a device or a
    // pipe may not be able to say so.
    if (::fsync(m_fd) != 0 && !(m_mode == Mode::InPlace && (errno == EINVAL || errno == EROFS))) {
        int err = errno;
        abort();
        return {writeErrorStatus(err), errorText(err)};
    }
    if (m_mode == Mode::InPlace) {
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
        return {writeErrorStatus(err), errorText(err)};
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        int err = errno;
        ::unlink(m_temp.c_str());
        return {status::AccessError, errorText(err)};
    }
    m_temp.clear();
    if (UniqueFd dir(::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
    return {};
}

Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    AtomicFileWriter w;
    if (auto r = w.open(path); !r.ok()) return r;
    if (auto r = w.write(bytes); !r.ok()) return r;
    return w.commit();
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
