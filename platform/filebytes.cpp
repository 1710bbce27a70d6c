// Mapping a file for one reading, the bus-error guard of the mappings, and the allocator's
// trim threshold.
#include "platform/filebytes.h"

#include "platform/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {

namespace {
// Gives a file's bytes either as a private read-only mapping or as a copy in memory, behind one
// movable owner. open() and mapWhole() map first and fall back to reading when the mapping or a
// guard place cannot be had. Each mapping holds one place in g_guards, shared by the whole
// process, where the SIGBUS handler looks up the faulting address and records the fault for
// faulted(). The place is taken after mapping and given up before unmapping. Moving an object
// hands over mapping, place and descriptor together.
constexpr std::size_t kReleaseStep = std::size_t(4) << 20;

// A file cut short under a mapping makes the next read of a page past its new end a bus
// error. The handler finds the mapping the address lies in, puts zero pages in its place
// and lets the read go on; its owner then sees the fault and treats the file as one that
// changed while it was read. A bus error anywhere else takes the course it took before.
struct Guard {
    std::atomic<bool> used{false};
    std::atomic<std::uint8_t*> begin{nullptr};
    std::atomic<std::size_t> size{0};
    std::atomic<bool> faulted{false};
};
constexpr int kGuards = 64;
Guard g_guards[kGuards];
// The SIGBUS action in force before installGuard(), to which faults outside the guarded mappings
// are passed on.
struct sigaction g_previous {};
std::once_flag g_installed;

void onBusError(int sig, siginfo_t* info, void* context) {
    // Only a fault the kernel raised has an address; a signal sent by kill() has none.
    const auto at = info->si_code > 0 ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    for (Guard& g : g_guards) {
        std::uint8_t* begin = g.begin.load(std::memory_order_acquire);
        const std::size_t size = g.size.load(std::memory_order_acquire);
        const auto from = reinterpret_cast<std::uintptr_t>(begin);
        // An address of 0 lies below any mapping, so a signal sent by kill() matches none.
        // Subtracting from, rather than adding size to it, cannot overflow.
        if (!begin || at < from || at - from >= size) continue;
        // MAP_FIXED puts the zeros at the same address, so pointers into the mapping stay valid.
        // The whole mapping is replaced, not just the page that faulted, so bytes still in the
        // file read as zeros from here on too.
        void* zeros =
            ::mmap(begin, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        g.faulted.store(true, std::memory_order_release);
        return;
    }
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // Only a sent signal can be ignored: returning from a real fault would run the same failing
    // read again without end.
    if (g_previous.sa_handler == SIG_IGN && info->si_code <= 0) return;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &dfl, nullptr);
    ::raise(sig);
}

void installGuard() {
    struct sigaction sa {};
    sa.sa_sigaction = onBusError;
    // SA_NODEFER leaves SIGBUS unblocked inside the handler, so the raise() at its end takes
    // effect at once.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &g_previous);
}

// A place for a mapping among those guarded; -1 when every place is taken (the file is
// then read instead).
int guardMapping(void* begin, std::size_t size) {
    std::call_once(g_installed, installGuard);
    for (int i = 0; i < kGuards; ++i) {
        bool expected = false;
        // The exchange lets only one thread claim a free place.
        if (!g_guards[i].used.compare_exchange_strong(expected, true)) continue;
        g_guards[i].faulted.store(false);
        // Size is stored before begin, and the handler loads begin first: once it sees the new
        // address, it sees the size that belongs to it.
        g_guards[i].size.store(size, std::memory_order_release);
        g_guards[i].begin.store(static_cast<std::uint8_t*>(begin), std::memory_order_release);
        return i;
    }
    return -1;
}

void unguard(int i) {
    // Begin is cleared first so that the handler stops matching, and used last, so that a new
    // owner's values are not overwritten here. The faulted flag stays until the next owner resets
    // it.
    g_guards[i].begin.store(nullptr, std::memory_order_release);
    g_guards[i].size.store(0, std::memory_order_release);
    g_guards[i].used.store(false, std::memory_order_release);
}

} // namespace

Result<FileBytes> FileBytes::open(const std::string& path, Paging paging) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return Status::failure(status::InitError, errorText(errno));
    struct stat st {};
    std::optional<FileStamp> stamp;
    if (::fstat(file.get(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Status::failure(status::InitError, errorText(EISDIR));
        // Taken before any byte is read, so a later write shows as a difference between stamp()
        // and stampNow().
        if (S_ISREG(st.st_mode)) stamp = fileStamp(file.get());
        // A file of exactly 1,048,576 bytes is read; one byte more and it is mapped.
        if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > kReadBelow) {
            const auto size = static_cast<std::size_t>(st.st_size);
            const int flags = MAP_PRIVATE | (paging == Paging::AtOnce ? MAP_POPULATE : 0);
            void* map = ::mmap(nullptr, size, PROT_READ, flags, file.get(), 0);
            if (map != MAP_FAILED) {
                const int guard = guardMapping(map, size);
                if (guard >= 0) {
                    FileBytes f;
                    f.m_keep = paging == Paging::OnDemand;
                    f.m_map = static_cast<const std::uint8_t*>(map);
                    f.m_size = size;
                    f.m_guard = guard;
                    f.m_stamp = stamp;
                    f.m_fd = std::move(file);
                    return f;
                }
                ::munmap(map, size);
            }
        }
    }
    // Small files, pipes, devices and what cannot be mapped are read, from the descriptor
    // already open.
    std::vector<std::uint8_t> bytes;
    // If fstat failed, st is still all zeros, so the file counts as not regular and the buffer
    // starts at one byte.
    const std::size_t expected = S_ISREG(st.st_mode) && st.st_size > 0 ? st.st_size : 0;
    // The spare byte lets a file of the expected size end without growing the buffer: for 100
    // bytes, the first read fills 100 of 101 and the second returns 0.
    bytes.resize(expected + 1);
    std::size_t have = 0;
    for (;;) {
        // A full buffer must grow first, since a read of zero bytes returns 0 and would pass for
        // the end of the file.
        if (have == bytes.size()) bytes.resize(bytes.size() * 2 + 65536);
        ssize_t n = ::read(file.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::failure(status::AccessError, errorText(errno));
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    FileBytes f(std::move(bytes));
    if (S_ISREG(st.st_mode)) {
        f.m_stamp = stamp;
        f.m_fd = std::move(file);
    }
    return f;
}

Result<FileBytes> FileBytes::mapWhole(int fd, std::size_t size) {
    // mmap refuses a length of zero.
    if (size > 0) {
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const int guard = guardMapping(map, size);
            if (guard >= 0) {
                FileBytes f;
                f.m_keep = true;
                f.m_map = static_cast<const std::uint8_t*>(map);
                f.m_size = size;
                f.m_guard = guard;
                return f;
            }
            ::munmap(map, size);
        }
    }
    std::vector<std::uint8_t> bytes(size);
    // Cleared so that a short file, which sets no error, can be told from a failed read.
    errno = 0;
    if (preadFully(fd, 0, bytes.data(), size) != size)
        return Status::failure(status::AccessError,
                               errno != 0 ? errorText(errno) : "the file is shorter than it was");
    return FileBytes(std::move(bytes));
}

FileBytes::~FileBytes() {
    unmap();
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : m_map(other.m_map), m_size(other.m_size), m_released(other.m_released), m_keep(other.m_keep),
      m_guard(other.m_guard), m_read(std::move(other.m_read)), m_stamp(other.m_stamp),
      m_fd(std::move(other.m_fd)) {
    // The source must forget the mapping and its place, or both destructors would give them up.
    other.m_map = nullptr;
    other.m_size = other.m_released = 0;
    other.m_guard = -1;
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        unmap();
        m_map = other.m_map;
        m_size = other.m_size;
        m_released = other.m_released;
        m_guard = other.m_guard;
        m_keep = other.m_keep;
        m_read = std::move(other.m_read);
        m_stamp = other.m_stamp;
        m_fd = std::move(other.m_fd);
        other.m_map = nullptr;
        other.m_size = other.m_released = 0;
        other.m_guard = -1;
    }
    return *this;
}

void FileBytes::unmap() {
    if (m_map) {
        // Unguarded first: once unmapped, the addresses may go to another mapping, which the
        // handler could then overwrite with zeros.
        if (m_guard >= 0) unguard(m_guard);
        ::munmap(const_cast<std::uint8_t*>(m_map), m_size);
    }
    m_map = nullptr;
    m_guard = -1;
}

bool FileBytes::faulted() const {
    return m_guard >= 0 && g_guards[m_guard].faulted.load(std::memory_order_acquire);
}

std::optional<FileStamp> FileBytes::stampNow() const {
    if (!m_fd) return std::nullopt;
    return fileStamp(m_fd.get());
}

std::size_t FileBytes::readNow(std::uint64_t offset, void* buffer, std::size_t n) const {
    return m_fd ? preadFully(m_fd.get(), offset, buffer, n) : 0;
}

void FileBytes::release(std::size_t offset) {
    if (!m_map || m_keep || faulted()) return;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounded down to a whole page, as the page holding offset is still needed. With 4096-byte
    // pages, release(5000000) gives back the first 4,997,120 bytes; the next step waits until end
    // reaches 9,191,424.
    const std::size_t end = std::min(offset, m_size) / page * page;
    if (end < m_released + kReleaseStep) return;
    ::madvise(const_cast<std::uint8_t*>(m_map) + m_released, end - m_released, MADV_DONTNEED);
    m_released = end;
}

// Applies to the whole process, and setting the threshold also turns off glibc's own adjusting of
// its mmap threshold.
void keepFreedMemory() {
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

} // namespace floppex
