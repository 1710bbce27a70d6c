// The host-directory volume: lists directories through open directory descriptors
// (getdents64 + one fstatat per entry), so a walk never builds long paths or changes the
// process's current directory.
#include "platform/hostvolume.h"

#include "platform/atomicfile.h"

#include "platform/asciicase.h"
#include "platform/charset.h"
#include "platform/dosattr.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_set>

namespace floppex {
namespace {

// Directory descriptors kept open. A walk comes back to a directory after its
// subdirectories (for archives and pictures listed after them); reopening it through its
// whole path from the root costs a path walk in the kernel.
constexpr std::size_t kMaxOpenDirs = 128;

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Characters DOS accepts in a short name besides letters, digits and bytes >= 0x80.
struct ShortNameChars {
    bool ok[256] = {};
    constexpr ShortNameChars() {
        for (int c = 0x80; c < 256; ++c)
            ok[c] = true;
        for (int c = '0'; c <= '9'; ++c)
            ok[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            ok[c] = ok[c + 32] = true;
        for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p)
            ok[static_cast<unsigned char>(*p)] = true;
    }
};
constexpr ShortNameChars kShortNameChars;
bool isShortNameChar(unsigned char c) {
    return kShortNameChars.ok[c];
}

// A character of a long name that cannot stand in a short name becomes "_"; blanks and
// periods are dropped, as the generated forms of vfat do.
std::string shortPart(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '.') continue;
        out += isShortNameChar(c) ? asciiUpper(ch) : '_';
    }
    return out;
}

std::int32_t clampSize(long long v) {
    if (v < 0) return 0;
    return v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
}

std::string normaliseDosPath(std::string_view p) {
    std::string key = asciiUpper(p);
    for (char& c : key)
        if (c == '/') c = '\\';
    if (key.empty() || key.front() != '\\') key.insert(key.begin(), '\\');
    if (key.back() != '\\') key.push_back('\\');
    return key;
}

class HostFile : public VolumeFile {
public:
    HostFile(UniqueFd fd, std::uint64_t size) : m_fd(std::move(fd)), m_size(size) {}
    std::uint64_t size() const override { return m_size; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        if (offset > static_cast<std::uint64_t>(LLONG_MAX)) return 0;
        return preadFully(m_fd.get(), offset, buffer, n);
    }

private:
    UniqueFd m_fd;
    std::uint64_t m_size;
};

struct RawEntry {
    std::string host;   // the name on the host, bytes as they are
    std::string cp1252; // its Windows-1252 form when that differs (non-ASCII names)
    std::uint8_t attribute = 0;
    PackedDateTime dateTime = 0;
    std::int32_t size = 0;
    bool sizeCut = false;
};

// Fills attribute, date and size from a stat; false for entries that are not catalogued.
enum class Stat { Taken, PassedOver, Failed };

// An entry of a listing from its stat. Failed: it cannot be looked at (a folder whose names
// can be read but which cannot be entered fails so for every entry).
Stat fromStat(int dirFd, const char* name, RawEntry& e) {
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Stat::PassedOver : Stat::Failed; // gone since it was listed
    if (S_ISLNK(st.st_mode)) {
        // A link to a file is listed as that file; links to directories are not
        // followed, so a walk never loops.
        if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return Stat::PassedOver;
    }
    if (S_ISDIR(st.st_mode))
        e.attribute = attr::Directory;
    else if (S_ISREG(st.st_mode))
        e.attribute = attr::Archive;
    else
        return Stat::PassedOver; // sockets, devices, FIFOs
    if (!(st.st_mode & S_IWUSR)) e.attribute |= attr::ReadOnly;
    if (name[0] == '.') e.attribute |= attr::Hidden;
    e.size = S_ISDIR(st.st_mode) ? 0 : clampSize(st.st_size);
    e.sizeCut = !S_ISDIR(st.st_mode) && st.st_size > INT32_MAX;
    e.dateTime = packLocalTime(st.st_mtime);
    return Stat::Taken;
}

struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// Entries below the open directory dir, as a listing would give them: dot names are
// hidden, special files and links to anything but files are left out.
long countBelow(UniqueFd dir, int levels) {
    const int fd = dir.get();
    long n = 0;
    alignas(8) char buf[32768];
    for (;;) {
        long got = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (long off = 0; off < got;) {
            auto* de = reinterpret_cast<LinuxDirent64*>(buf + off);
            off += de->d_reclen;
            const char* nm = de->d_name;
            if (nm[0] == '.') continue;
            unsigned char type = de->d_type;
            if (type == DT_UNKNOWN || type == DT_LNK) {
                struct stat st;
                if (::fstatat(fd, nm, &st, type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? (de->d_type == DT_LNK ? DT_LNK : DT_DIR)
                                           : (S_ISREG(st.st_mode) ? DT_REG : DT_FIFO);
            }
            if (type == DT_REG) {
                ++n;
            } else if (type == DT_DIR) {
                ++n;
                if (levels > 1) {
                    UniqueFd sub(::openat(fd, nm, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                    if (sub) n += countBelow(std::move(sub), levels - 1);
                }
            }
        }
    }
    return n;
}

} // namespace

bool isValidShortName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty())
        return false; // "NAME." is not how DOS lists a name
    for (char c : base)
        if (!isShortNameChar(static_cast<unsigned char>(c))) return false;
    for (char c : ext)
        if (!isShortNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

namespace {

// A short name (at most 16 bytes) as a number that sorts as its text does: the bytes from
// the most significant down, zeros after the end (no name holds a zero byte).
struct ShortKey {
    std::uint64_t hi = 0, lo = 0;
    bool operator==(const ShortKey&) const = default;
    bool operator<(const ShortKey& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
};

ShortKey shortKey(std::string_view s) {
    unsigned char b[16] = {};
    std::memcpy(b, s.data(), std::min<std::size_t>(s.size(), sizeof b));
    std::uint64_t hi = 0, lo = 0;
    std::memcpy(&hi, b, 8);
    std::memcpy(&lo, b + 8, 8);
    return {__builtin_bswap64(hi), __builtin_bswap64(lo)};
}

struct ShortKeyHash {
    std::size_t operator()(const ShortKey& k) const {
        return static_cast<std::size_t>(k.hi * 0x9E3779B97F4A7C15ull ^ k.lo);
    }
};

// Short names for names (Windows-1252); ties between equal names go by tiebreak (the host
// bytes), so the result depends only on the directory's contents, not on listing order.
std::vector<std::string> shortNamesOf(const std::vector<std::string_view>& names,
                                      const std::vector<std::string_view>& tiebreak) {
    const std::size_t n = names.size();
    std::vector<std::string> out(n);
    auto tie = [&](std::size_t a, std::size_t b) {
        if (tiebreak[a] != tiebreak[b]) return tiebreak[a] < tiebreak[b];
        return a < b;
    };
    // Valid 8.3 names keep their form; of several that differ only in letter case the
    // first keeps it and the others get generated forms.
    std::vector<std::size_t> valid, pending;
    std::vector<ShortKey> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (isValidShortName(names[i])) {
            out[i] = asciiUpper(names[i]);
            keys[i] = shortKey(out[i]);
            valid.push_back(i);
        } else {
            pending.push_back(i);
        }
    }
    std::sort(valid.begin(), valid.end(), [&](std::size_t a, std::size_t b) {
        if (!(keys[a] == keys[b])) return keys[a] < keys[b];
        return tie(a, b);
    });
    std::vector<ShortKey> taken;
    taken.reserve(valid.size());
    for (std::size_t i : valid) {
        if (!taken.empty() && taken.back() == keys[i]) {
            out[i].clear();
            pending.push_back(i);
        } else {
            taken.push_back(keys[i]);
        }
    }
    if (pending.empty()) return out;
    std::sort(pending.begin(), pending.end(), [&](std::size_t a, std::size_t b) {
        if (names[a] != names[b]) return names[a] < names[b];
        return tie(a, b);
    });
    std::unordered_set<ShortKey, ShortKeyHash> generated;
    // Where the numbering of each stem (the base's first seven characters and the extension)
    // goes on: every number below it was taken already, and stays so, as names are only
    // added. Without it, n long names of one stem would try 1 + 2 + ... + n numbers.
    std::unordered_map<ShortKey, unsigned, ShortKeyHash> nextNumber;
    char digits[16];
    for (std::size_t i : pending) {
        std::string_view name = names[i];
        std::size_t lead = name.find_first_not_of('.');
        name = lead == std::string_view::npos ? std::string_view() : name.substr(lead);
        std::size_t dot = name.rfind('.');
        std::string base = shortPart(name.substr(0, dot));
        std::string ext =
            dot == std::string_view::npos ? std::string() : shortPart(name.substr(dot + 1));
        if (ext.size() > 3) ext.resize(3);
        if (base.empty()) base = "_";
        std::string stem(base, 0, 7);
        stem += '.';
        stem += ext;
        unsigned& next = nextNumber.try_emplace(shortKey(stem), 1u).first->second;
        for (unsigned k = next;; ++k) {
            const std::size_t count = static_cast<std::size_t>(
                std::to_chars(digits, digits + sizeof digits, k).ptr - digits);
            // The number and its "~" take the base's last places; past seven digits none
            // of the base is left.
            std::string cand(base, 0, count < 7 ? 8 - (count + 1) : 0);
            cand += '~';
            cand.append(digits, count);
            if (!ext.empty()) {
                cand += '.';
                cand += ext;
            }
            const ShortKey key = shortKey(cand);
            if (!std::binary_search(taken.begin(), taken.end(), key) &&
                generated.insert(key).second) {
                out[i] = std::move(cand);
                next = k + 1;
                break;
            }
        }
    }
    return out;
}

} // namespace

std::vector<std::string> shortNamesFor(const std::vector<std::string>& hostNames) {
    std::vector<std::string_view> views(hostNames.begin(), hostNames.end());
    return shortNamesOf(views, views);
}

HostVolume::HostVolume(std::string root) : m_root(std::move(root)) {}

HostVolume::~HostVolume() = default;

int HostVolume::rootFd() {
    if (!m_rootFd) m_rootFd.reset(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return m_rootFd.get();
}

bool HostVolume::ready() {
    return rootFd() >= 0;
}

std::int64_t HostVolume::freeBytes() {
    struct statvfs sv;
    if (rootFd() < 0 || ::fstatvfs(m_rootFd.get(), &sv) != 0) return -1;
    unsigned long long bytes =
        static_cast<unsigned long long>(sv.f_bavail) * static_cast<unsigned long long>(sv.f_frsize);
    return bytes > INT32_MAX ? INT32_MAX : static_cast<std::int64_t>(bytes);
}

bool HostVolume::onVfat() {
    if (m_vfat < 0) {
        struct statfs sf;
        m_vfat =
            rootFd() >= 0 && ::fstatfs(m_rootFd.get(), &sf) == 0 && sf.f_type == MSDOS_SUPER_MAGIC;
    }
    return m_vfat == 1;
}

const std::string* HostVolume::hostNameOf(const Dir& d, std::string_view shortName) const {
    std::string key = asciiUpper(shortName);
    auto it = std::lower_bound(d.names.begin(), d.names.end(), key,
                               [](const auto& p, const std::string& k) { return p.first < k; });
    if (it == d.names.end() || it->first != key) return nullptr;
    return &it->second;
}

void HostVolume::rememberOpen(Dir& d) {
    d.lru = m_open.insert(m_open.end(), &d);
    while (m_open.size() > kMaxOpenDirs) {
        Dir* old = m_open.front();
        m_open.pop_front();
        old->fd.reset();
    }
}

void HostVolume::touch(Dir& d) {
    if (d.fd) m_open.splice(m_open.end(), m_open, d.lru);
}

int HostVolume::dirFd(Dir& d) {
    if (d.hostPath.empty()) return rootFd();
    if (d.fd) {
        touch(d);
        return d.fd.get();
    }
    if (rootFd() < 0) return -1;
    d.fd.reset(::openat(m_rootFd.get(), d.hostPath.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (d.fd) rememberOpen(d);
    return d.fd.get();
}

// Like dirFd but opens nothing, so a directory that is open is not moved in the cache; the
// root's descriptor is kept apart from its Dir.
int HostVolume::heldFd(const Dir& d) const {
    return d.hostPath.empty() ? m_rootFd.get() : d.fd.get();
}

HostVolume::Dir* HostVolume::childDir(Dir& parent, const std::string& parentKey,
                                      std::string_view shortName) {
    std::string key = parentKey + asciiUpper(shortName) + "\\";
    auto found = m_dirs.find(key);
    if (found != m_dirs.end()) return &found->second;
    if (!parent.listed && !readDir(parent, nullptr)) return nullptr;
    const std::string* host = hostNameOf(parent, shortName);
    if (!host) return nullptr;
    Dir child;
    child.hostPath = parent.hostPath.empty() ? *host : parent.hostPath + "/" + *host;
    // Opened relative to the parent when the parent is open: the kernel then walks one
    // component instead of the whole path.
    if (int parentFd = heldFd(parent); parentFd >= 0) {
        child.fd.reset(
            ::openat(parentFd, host->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!child.fd) return nullptr;
    }
    Dir& stored = m_dirs.emplace(std::move(key), std::move(child)).first->second;
    if (stored.fd) rememberOpen(stored);
    return &stored;
}

HostVolume::Dir* HostVolume::resolveDir(std::string_view dosPath) {
    // A walk asks for the directory it is in again and again, for every file it opens.
    if (m_lastDir && dosPath == m_lastPath) return m_lastDir;
    Dir* d = findDir(dosPath);
    if (d) {
        m_lastPath.assign(dosPath);
        m_lastDir = d;
    }
    return d;
}

HostVolume::Dir* HostVolume::findDir(std::string_view dosPath) {
    std::string key = normaliseDosPath(dosPath);
    auto found = m_dirs.find(key);
    if (found != m_dirs.end()) return &found->second;
    if (key == "\\") {
        Dir root;
        return &m_dirs.emplace(key, std::move(root)).first->second;
    }
    // Usually the parent is known already (a walk lists a directory before its children).
    std::size_t cut = key.rfind('\\', key.size() - 2);
    auto parent = m_dirs.find(key.substr(0, cut + 1));
    if (parent != m_dirs.end()) {
        std::string part = key.substr(cut + 1, key.size() - cut - 2);
        if (part == "." || part == "..") return nullptr;
        if (heldFd(parent->second) < 0 && dirFd(parent->second) < 0) return nullptr;
        return childDir(parent->second, parent->first, part);
    }
    // Otherwise walk down from the root, one component at a time.
    Dir* d = resolveDir("\\");
    std::string at = "\\";
    std::size_t pos = 1;
    while (d && pos < key.size()) {
        std::size_t end = key.find('\\', pos);
        std::string part = key.substr(pos, end - pos);
        if (part.empty() || part == "." || part == "..") return nullptr;
        if (heldFd(*d) < 0 && dirFd(*d) < 0) return nullptr;
        d = childDir(*d, at, part);
        at += part + "\\";
        pos = end + 1;
    }
    return d;
}

bool HostVolume::readDirVfat(Dir& d, int fd, std::vector<DirEntry>* out) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    struct __fat_dirent de[2];
    std::vector<DirEntry> entries;
    std::vector<std::pair<std::string, std::string>> names;
    for (;;) {
        int r = ::ioctl(fd, VFAT_IOCTL_READDIR_BOTH, de);
        if (r < 0) return false;
        if (r == 0 || de[0].d_reclen == 0) break;
        std::string shortName(de[0].d_name, ::strnlen(de[0].d_name, sizeof de[0].d_name));
        std::string longName =
            de[1].d_name[0]
                ? std::string(de[1].d_name, ::strnlen(de[1].d_name, sizeof de[1].d_name))
                : shortName;
        if (shortName == "." || shortName == "..") continue;
        UniqueFd f(::openat(fd, longName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!f && errno != ENOENT) return false; // the listing below says why
        if (!f) continue;
        std::uint32_t a = 0;
        struct stat st;
        if (::ioctl(f.get(), FAT_IOCTL_GET_ATTRIBUTES, &a) != 0 || ::fstat(f.get(), &st) != 0)
            continue;
        DirEntry e;
        e.name = asciiUpper(isAscii(shortName) ? shortName : utf8ToCp1252(shortName));
        e.attribute = static_cast<std::uint8_t>(a & attr::DosBits);
        e.size = S_ISDIR(st.st_mode) ? 0 : clampSize(st.st_size);
        e.sizeCut = !S_ISDIR(st.st_mode) && st.st_size > INT32_MAX;
        e.dateTime = packLocalTime(st.st_mtime);
        names.emplace_back(e.name, longName);
        entries.push_back(std::move(e));
    }
    std::sort(names.begin(), names.end());
    d.names = std::move(names);
    if (out) {
        std::sort(entries.begin(), entries.end(),
                  [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
        for (auto& e : entries)
            out->push_back(std::move(e));
    }
    return true;
}

bool HostVolume::readDir(Dir& d, std::vector<DirEntry>* out) {
    // A descriptor opened for this listing stands at its start; one read before is rewound.
    bool again = d.listed;
    int fd = dirFd(d);
    if (fd < 0) return false;
    d.listed = true;
    if (onVfat()) {
        if (readDirVfat(d, fd, out)) return true;
        again = true;
    }
    if (again && ::lseek(fd, 0, SEEK_SET) != 0) return false;

    std::vector<RawEntry> raw;
    raw.reserve(32);
    alignas(8) char buf[32768];
    bool ok = true;
    for (;;) {
        long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) ok = false;
            break;
        }
        for (long off = 0; off < n;) {
            auto* de = reinterpret_cast<LinuxDirent64*>(buf + off);
            off += de->d_reclen;
            const char* nm = de->d_name;
            if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0))) continue;
            if (de->d_type != DT_UNKNOWN && de->d_type != DT_REG && de->d_type != DT_DIR &&
                de->d_type != DT_LNK)
                continue; // sockets, devices, FIFOs: no stat needed to pass them over
            RawEntry e;
            const Stat got = fromStat(fd, nm, e);
            if (got == Stat::Failed) ok = false;
            if (got != Stat::Taken) continue;
            e.host = nm;
            if (!isAscii(e.host)) e.cp1252 = utf8ToCp1252(e.host);
            raw.push_back(std::move(e));
        }
    }

    std::vector<std::string_view> names, hosts;
    names.reserve(raw.size());
    hosts.reserve(raw.size());
    for (const auto& e : raw) {
        hosts.emplace_back(e.host);
        names.emplace_back(e.cp1252.empty() ? e.host : e.cp1252);
    }
    std::vector<std::string> shorts = shortNamesOf(names, hosts);
    std::vector<std::size_t> order(raw.size());
    std::vector<ShortKey> keys(raw.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        keys[i] = shortKey(shorts[i]);
    }
    // Short names are unique within a directory, so their keys are too.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    d.names.clear();
    d.names.reserve(raw.size());
    if (out) out->reserve(out->size() + order.size());
    for (std::size_t i : order) {
        if (out) {
            DirEntry e;
            e.name = shorts[i];
            e.attribute = raw[i].attribute;
            e.dateTime = raw[i].dateTime;
            e.size = raw[i].size;
            e.sizeCut = raw[i].sizeCut;
            out->push_back(std::move(e));
        }
        d.names.emplace_back(std::move(shorts[i]), std::move(raw[i].host));
    }
    return ok;
}

bool HostVolume::list(std::string_view dosPath, std::vector<DirEntry>& out) {
    Dir* d = resolveDir(dosPath);
    if (!d) return false;
    return readDir(*d, &out);
}

long HostVolume::countEntries(std::string_view dosPath, int maxLevels) {
    if (maxLevels <= 0) return 0;
    if (onVfat()) return Volume::countEntries(dosPath, maxLevels);
    Dir* d = resolveDir(dosPath);
    int fd = d ? dirFd(*d) : -1;
    if (fd < 0) return 0;
    UniqueFd own(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return own ? countBelow(std::move(own), maxLevels) : 0;
}

namespace {

// The regular file host of the directory dirFd; nullptr for anything else.
std::unique_ptr<VolumeFile> openHostFile(int dirFd, const char* host) {
    UniqueFd fd(::openat(dirFd, host, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return nullptr;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return std::make_unique<HostFile>(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

} // namespace

std::unique_ptr<VolumeFile> HostVolume::open(std::string_view dosPath, std::string_view name) {
    Dir* d = resolveDir(dosPath);
    if (!d || (!d->listed && !readDir(*d, nullptr))) return nullptr;
    const std::string* host = hostNameOf(*d, name);
    int dfd = dirFd(*d);
    if (!host || dfd < 0) return nullptr;
    return openHostFile(dfd, host->c_str());
}

FileOpener HostVolume::opener(std::string_view dosPath, std::string_view name) {
    auto none = [] { return std::unique_ptr<VolumeFile>(); };
    Dir* d = resolveDir(dosPath);
    if (!d || (!d->listed && !readDir(*d, nullptr))) return none;
    const std::string* host = hostNameOf(*d, name);
    if (!host) return none;
    // The directory's own descriptor may be closed at any time by the cache of open
    // directories; the openers hold a duplicate of their own.
    std::shared_ptr<const UniqueFd> shared = d->openerFd.lock();
    if (!shared) {
        const int dfd = dirFd(*d);
        if (dfd < 0) return none;
        UniqueFd copy(::fcntl(dfd, F_DUPFD_CLOEXEC, 0));
        if (!copy) return none;
        shared = std::make_shared<const UniqueFd>(std::move(copy));
        d->openerFd = shared;
    }
    return [shared, hostName = *host] { return openHostFile(shared->get(), hostName.c_str()); };
}

} // namespace floppex
