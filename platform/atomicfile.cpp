// Atomic whole-file writes and whole-file reads.
#include "platform/atomicfile.h"

#include "platform/uniquefd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {

namespace {

int writeErrorStatus(int err) {
    return err == ENOSPC || err == EDQUOT ? status::WriteError : status::AccessError;
}

} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    abort();
}

void AtomicFileWriter::abort() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
        m_fd = -1;
    }
}

Status AtomicFileWriter::open(const std::string& path) {
    abort();
    // Write through a symbolic link to its target, so the link survives a save.
    m_target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        m_target = real;
        std::free(real);
    }
    m_dir = ".";
    auto slash = m_target.find_last_of('/');
    if (slash != std::string::npos) m_dir = slash == 0 ? "/" : m_target.substr(0, slash);

    std::string tmpl = m_target + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return {status::InitError, std::strerror(errno)};
    m_fd = fd;
    m_temp = name.data();

    mode_t mode = 0644;
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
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
            return {writeErrorStatus(err), std::strerror(err)};
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Status AtomicFileWriter::commit() {
    if (m_fd < 0) return {status::AccessError, "file not open"};
    // The data must be on the disk before the rename makes it the file.
    if (::fsync(m_fd) != 0) {
        int err = errno;
        abort();
        return {writeErrorStatus(err), std::strerror(err)};
    }
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(m_temp.c_str());
        return {status::AccessError, std::strerror(err)};
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        int err = errno;
        ::unlink(m_temp.c_str());
        return {status::AccessError, std::strerror(err)};
    }
    if (UniqueFd dir(::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY)); dir) ::fsync(dir.get());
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

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    const int fd = file.get();
    std::vector<std::uint8_t> out;
    struct stat st {};
    std::size_t expected = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        expected = static_cast<std::size_t>(st.st_size);
    out.resize(expected + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == out.size()) out.resize(out.size() * 2 + 65536);
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    return out;
}

} // namespace floppex
