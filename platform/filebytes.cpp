// Mapping a file for one reading, and the allocator's trim threshold.
#include "platform/filebytes.h"

#include "platform/atomicfile.h"
#include "platform/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {

namespace {
constexpr std::size_t kReleaseStep = std::size_t(4) << 20;
} // namespace

Result<FileBytes> FileBytes::open(const std::string& path, Paging paging) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return Status::failure(status::InitError, errorText(errno));
    struct stat st {};
    std::optional<FileStamp> stamp;
    if (::fstat(file.get(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Status::failure(status::InitError, errorText(EISDIR));
        if (S_ISREG(st.st_mode)) stamp = fileStamp(file.get());
        if (S_ISREG(st.st_mode) && st.st_size > 0) {
            const auto size = static_cast<std::size_t>(st.st_size);
            const int flags = MAP_PRIVATE | (paging == Paging::AtOnce ? MAP_POPULATE : 0);
            void* map = ::mmap(nullptr, size, PROT_READ, flags, file.get(), 0);
            if (map != MAP_FAILED) {
                FileBytes f;
                f.m_keep = paging == Paging::OnDemand;
                f.m_map = static_cast<const std::uint8_t*>(map);
                f.m_size = size;
                f.m_stamp = stamp;
                return f;
            }
        }
    }
    // Pipes, devices, empty files and what cannot be mapped are read, from the descriptor
    // already open.
    std::vector<std::uint8_t> bytes;
    const std::size_t expected = S_ISREG(st.st_mode) && st.st_size > 0 ? st.st_size : 0;
    bytes.resize(expected + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) bytes.resize(bytes.size() * 2 + 65536);
        ssize_t n = ::read(file.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::failure(status::AccessError, errorText(errno));
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    FileBytes f(std::move(bytes));
    if (S_ISREG(st.st_mode)) f.m_stamp = fileStamp(file.get());
    return f;
}

FileBytes::~FileBytes() {
    unmap();
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_map(other.m_map), m_size(other.m_size), m_released(other.m_released), m_keep(other.m_keep),
      m_read(std::move(other.m_read)), m_stamp(other.m_stamp) {
    other.m_map = nullptr;
    other.m_size = other.m_released = 0;
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        unmap();
        m_map = other.m_map;
        m_size = other.m_size;
        m_released = other.m_released;
        m_keep = other.m_keep;
        m_read = std::move(other.m_read);
        m_stamp = other.m_stamp;
        other.m_map = nullptr;
        other.m_size = other.m_released = 0;
    }
    return *this;
}

void FileBytes::unmap() {
    if (m_map) ::munmap(const_cast<std::uint8_t*>(m_map), m_size);
    m_map = nullptr;
}

void FileBytes::release(std::size_t offset) {
    if (!m_map || m_keep) return;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t end = std::min(offset, m_size) / page * page;
    if (end < m_released + kReleaseStep) return;
    ::madvise(const_cast<std::uint8_t*>(m_map) + m_released, end - m_released, MADV_DONTNEED);
    m_released = end;
}

void keepFreedMemory() {
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

} // namespace floppex
