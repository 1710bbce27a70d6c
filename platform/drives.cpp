// Drive letters from the profile and the mount table; device labels through libblkid.
#include "platform/drives.h"

#include "platform/charset.h"

#include <algorithm>
#include <blkid/blkid.h>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace floppex {

namespace fs = std::filesystem;

namespace {

/// mountinfo writes blanks, tabs, newlines and backslashes in paths as \ooo.
std::string unescapeOctal(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // At least four characters must be left so that s[i + 1] to s[i + 3] exist. \040 gives (0
        // * 8 + 4) * 8 + 0 = 32, a blank. A backslash that starts no such group is copied as it
        // stands.
        if (s[i] == '\\' && s.size() - i >= 4) {
            bool octal = true;
            int v = 0;
            for (std::size_t k = 1; k <= 3; ++k) {
                if (s[i + k] < '0' || s[i + k] > '7') {
                    octal = false;
                    break;
                }
                v = v * 8 + (s[i + k] - '0');
            }
            // Three octal digits reach 511 (\777), which does not fit a byte; such a group stays
            // text. Adding 3 here and 1 in the loop header steps over all four characters.
            if (octal && v < 256) {
                out += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Returns the first line without its newline, which lets a sysfs flag be compared with "1"
// directly. A file that cannot be opened gives an empty string, the same as an empty file.
std::string readSmallFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string s;
    std::getline(f, s);
    return s;
}

// Resolves links and dot parts so that paths can be compared with mount points as text. A path
// that cannot be resolved, such as one that is gone, comes back unchanged instead of failing.
std::string realPath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::canonical(path, ec);
    return ec ? path : p.string();
}

// stat follows symbolic links, so a link counts as what it points to. A block device is treated
// like an image file; sockets, FIFOs and character devices count as missing.
DriveKind kindOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return DriveKind::Missing;
    if (S_ISDIR(st.st_mode)) return DriveKind::Directory;
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return DriveKind::Image;
    return DriveKind::Missing;
}

// Expands a leading "~/" and nothing else: "~" alone and "~name/x" stay as they are. substr(1)
// keeps the slash, so with HOME=/home/u the path ~/disks becomes /home/u/disks. Without HOME the
// path is returned unexpanded.
std::string expandHome(const std::string& path) {
    if (path.rfind("~/", 0) == 0)
        if (const char* home = std::getenv("HOME")) return std::string(home) + path.substr(1);
    return path;
}

/// The mount that holds path: the longest mount point that is a prefix of it,
/// the later of equal ones (a later mount hides an earlier one).
const MountEntry* mountHolding(const std::vector<MountEntry>& mounts, const std::string& path) {
    const MountEntry* best = nullptr;
    for (const auto& m : mounts) {
        const std::string& mp = m.mountPoint;
        // The character after the prefix must be a slash, otherwise /mnt/usb would seem to hold
        // /mnt/usb2. The root needs its own case because its mount point already ends in that
        // slash.
        bool inside = path == mp || mp == "/" ||
                      (path.size() > mp.size() && path.compare(0, mp.size(), mp) == 0 &&
                       path[mp.size()] == '/');
        if (inside && (!best || mp.size() >= best->mountPoint.size())) best = &m;
    }
    return best;
}

std::vector<MountEntry> readMounts(const SystemPaths& paths) {
    // The table is read to the end of the stream, since files under /proc report no useful size
    // beforehand. If it cannot be opened the text is empty, and callers see a system without
    // mounts.
    std::ifstream f(paths.mountInfo, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return parseMountInfo(ss.str());
}

/// udev writes unsafe label characters in link names as \xHH.
std::string unescapeHex(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && s.size() - i >= 4 && s[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16));
            i += 3;
            continue;
        }
        out += s[i];
    }
    return out;
}

// A decorator that forwards everything but the labels to the inner volume, which must not be null.
// The label is looked up afresh in the mount table at each readLabel(), so a medium changed under
// the same directory shows its own label.
class MountedLabelVolume : public Volume {
public:
    MountedLabelVolume(std::unique_ptr<Volume> inner, std::string dir, SystemPaths paths)
        : m_inner(std::move(inner)), m_dir(std::move(dir)), m_paths(std::move(paths)) {}
    std::string description() const override { return m_inner->description(); }
    bool ready() override { return m_inner->ready(); }
    std::int64_t freeBytes() override { return m_inner->freeBytes(); }
    bool list(std::string_view dosPath, std::vector<DirEntry>& out) override {
        return m_inner->list(dosPath, out);
    }
    long countEntries(std::string_view dosPath, int maxLevels) override {
        return m_inner->countEntries(dosPath, maxLevels);
    }
    std::unique_ptr<VolumeFile> open(std::string_view dosPath, std::string_view name) override {
        return m_inner->open(dosPath, name);
    }
    std::optional<std::string> readLabel() override { return mountedDeviceLabel(m_dir, m_paths); }
    LabelResult deleteLabel() override { return LabelResult::NotSupported; }
    LabelResult writeLabel(std::string_view) override { return LabelResult::NotSupported; }
    std::string labelWriteRefusal() const override {
        // The directory is held in UTF-8 as the host names it, while the message is given in
        // Windows-1252.
        return "A label cannot be written on the folder " + utf8ToCp1252(m_dir) +
               "; Floppex writes labels into disk images only";
    }

private:
    std::unique_ptr<Volume> m_inner;
    std::string m_dir;
    SystemPaths m_paths;
};

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        std::istringstream in(line);
        std::vector<std::string> fields;
        // Splitting at blanks must come before unescaping: a mount point "/media/MY DISK" is
        // written /media/MY\040DISK and would otherwise fall into two fields.
        for (std::string f; in >> f;)
            fields.push_back(f);
        // id parent major:minor root mountpoint options [optional...] - type source super
        auto dash = std::find(fields.begin(), fields.end(), "-");
        // The number of optional fields varies, so the "-" is searched for. It must stand at index
        // 6 or later, after the six fixed fields, and have type and source behind it; this is what
        // keeps fields[4], dash[1] and dash[2] within the vector.
        if (fields.size() < 6 || dash == fields.end() || dash - fields.begin() < 6 ||
            fields.end() - dash < 3)
            continue;
        MountEntry m;
        const std::string& devno = fields[2];
        auto colon = devno.find(':');
        if (colon == std::string::npos) continue;
        char* stop = nullptr;
        unsigned long major = std::strtoul(devno.c_str(), &stop, 10);
        // The major number must run right up to the colon and the minor to the end of the field;
        // "8:17" gives 8 and 17, "8x:17" drops the line.
        if (stop != devno.c_str() + colon) continue;
        unsigned long minor = std::strtoul(devno.c_str() + colon + 1, &stop, 10);
        if (*stop != '\0' || major > UINT_MAX || minor > UINT_MAX) continue;
        m.major = static_cast<unsigned>(major);
        m.minor = static_cast<unsigned>(minor);
        m.mountPoint = unescapeOctal(fields[4]);
        m.fsType = dash[1];
        m.source = unescapeOctal(dash[2]);
        out.push_back(std::move(m));
    }
    return out;
}

bool isRemovableDevice(unsigned major, unsigned minor, const SystemPaths& paths) {
    // Major 0 marks file systems without a block device of their own, such as tmpfs or proc.
    if (major == 0) return false;
    std::error_code ec;
    // The sysfs entry named major:minor is a link into the device tree. For a partition it may
    // lead to .../block/sdb/sdb1, which holds a file "partition"; its parent sdb is the disk that
    // has the "removable" flag.
    fs::path dev = fs::canonical(fs::path(paths.sysfs) / "dev" / "block" /
                                     (std::to_string(major) + ":" + std::to_string(minor)),
                                 ec);
    if (ec) return false;
    // A partition's flag is its disk's.
    fs::path disk = fs::exists(dev / "partition", ec) ? dev.parent_path() : dev;
    if (disk.filename().string().rfind("sr", 0) == 0) return true; // optical drive
    return readSmallFile((disk / "removable").string()) == "1";
}

std::optional<char> driveLetterOf(std::string_view text) {
    // The length is tested first because text[1] is read next. Three characters are accepted when
    // the last is a slash of either kind, so "C:x" is refused.
    if (text.size() < 2 || text.size() > 3 || text[1] != ':') return std::nullopt;
    char c = text[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return std::nullopt;
    if (text.size() == 3 && text[2] != '\\' && text[2] != '/') return std::nullopt;
    return c;
}

DriveTable DriveTable::build(const Profile& profile, const SystemPaths& paths) {
    DriveTable t;
    // One reading of the mount table serves both passes: the profile's letters first, then the
    // letters left over for removable media.
    std::vector<MountEntry> mounts = readMounts(paths);
    std::vector<std::string> mappedPaths;
    for (char c = 'A'; c <= 'Z'; ++c) {
        auto v = profile.value("Drives", std::string(1, c));
        if (!v || v->empty()) continue;
        Drive d;
        d.letter = c;
        d.path = expandHome(*v);
        // A path that is missing now still takes its letter, which keeps a mounted medium from
        // being given a letter the profile reserves.
        d.kind = kindOf(d.path);
        d.fromProfile = true;
        if (d.kind == DriveKind::Image) {
            d.removable = true;
        } else if (d.kind == DriveKind::Directory) {
            // Mount points are compared as text, so the path is resolved first; a link in the home
            // directory to a stick is then found on the stick's mount.
            const MountEntry* m = mountHolding(mounts, realPath(d.path));
            d.removable = m && isRemovableDevice(m->major, m->minor, paths);
        }
        mappedPaths.push_back(realPath(d.path));
        t.m_drives.push_back(std::move(d));
    }

    auto letterTaken = [&t](char c) {
        return std::any_of(t.m_drives.begin(), t.m_drives.end(),
                           [c](const Drive& d) { return d.letter == c; });
    };
    std::vector<std::pair<unsigned, unsigned>> devicesSeen;
    // next is not advanced after a letter is handed out. The drive just added makes letterTaken()
    // true for it, and the loop below moves on for the following medium. With A and C in the
    // profile, two media get B and D.
    char next = 'A';
    for (const auto& m : mounts) {
        if (!isRemovableDevice(m.major, m.minor, paths)) continue;
        std::pair<unsigned, unsigned> devno{m.major, m.minor};
        // The same medium mounted twice, or already mapped by the profile, keeps one letter.
        if (std::find(devicesSeen.begin(), devicesSeen.end(), devno) != devicesSeen.end() ||
            std::find(mappedPaths.begin(), mappedPaths.end(), m.mountPoint) != mappedPaths.end())
            continue;
        devicesSeen.push_back(devno);
        while (next <= 'Z' && letterTaken(next))
            ++next;
        // With all 26 letters in use, the remaining media are left out.
        if (next > 'Z') break;
        Drive d;
        d.letter = next;
        d.path = m.mountPoint;
        d.kind = kindOf(d.path);
        d.removable = true;
        t.m_drives.push_back(std::move(d));
    }
    // Media were appended after the profile's drives, so a profile with C and one medium on A
    // stands as C, A until sorted. removableDrives() relies on this order.
    std::sort(t.m_drives.begin(), t.m_drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return t;
}

// The pointer leads into the table's own vector and holds as long as the table is neither
// destroyed nor assigned to.
const Drive* DriveTable::find(char letter) const {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    for (const auto& d : m_drives)
        if (d.letter == letter) return &d;
    return nullptr;
}

std::vector<char> DriveTable::removableDrives() const {
    std::vector<char> out;
    for (const auto& d : m_drives)
        if (d.letter >= 'A' && d.letter <= 'D' && d.removable) out.push_back(d.letter);
    return out;
}

// Looks at the path again instead of using the kind stored by build(), so a medium pulled out
// since then is noticed.
bool DriveTable::ready(char letter) const {
    const Drive* d = find(letter);
    return d && kindOf(d->path) != DriveKind::Missing;
}

std::optional<std::string> deviceLabel(const std::string& devicePath) {
    blkid_probe pr = blkid_new_probe_from_filename(devicePath.c_str());
    if (!pr) return std::nullopt;
    std::optional<std::string> label;
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);
    const char* data = nullptr;
    std::size_t len = 0;
    // safeprobe returns 0 for one clear result; nothing found, an ambiguous result and an error
    // are other values and leave the label unset.
    if (blkid_do_safeprobe(pr) == 0 && blkid_probe_lookup_value(pr, "LABEL", &data, &len) == 0 &&
        data) {
        // The data belongs to the probe, so it is copied before the probe is freed. strnlen stops
        // at the first zero byte within the length given.
        std::string text(data, ::strnlen(data, len));
        label = utf8ToCp1252(text);
    }
    blkid_free_probe(pr);
    return label;
}

std::optional<std::string> mountedDeviceLabel(const std::string& dir, const SystemPaths& paths) {
    std::string real = realPath(dir);
    std::vector<MountEntry> mounts = readMounts(paths);
    const MountEntry* m = nullptr;
    for (const auto& e : mounts)
        if (e.mountPoint == real) m = &e; // the last mount there is the one in view
    // Equality is required here, unlike in mountHolding(): a folder inside a mounted medium has no
    // label of its own.
    if (!m || m->major == 0) return std::nullopt;
    std::string devname;
    // libblkid allocates the name and the caller frees it. When it finds none, the mount source
    // serves if it is a path; a source such as "tmpfs" is not a device file.
    if (char* name = blkid_devno_to_devname(makedev(m->major, m->minor))) {
        devname = name;
        std::free(name);
    } else if (!m->source.empty() && m->source[0] == '/') {
        devname = m->source;
    }
    if (devname.empty()) return std::nullopt;
    // A readable device settles the answer, even when it has no label; the links are asked when it
    // cannot be read.
    if (::access(devname.c_str(), R_OK) == 0) return deviceLabel(devname);
    std::error_code ec;
    // If the link directory cannot be opened, ec takes the error and the loop runs zero times,
    // which ends in no label.
    for (const auto& link : fs::directory_iterator(paths.byLabel, ec)) {
        std::error_code lec;
        if (fs::canonical(link.path(), lec) == fs::path(realPath(devname)) && !lec)
            return utf8ToCp1252(unescapeHex(link.path().filename().string()));
    }
    return std::nullopt;
}

std::unique_ptr<Volume> withMountedDeviceLabel(std::unique_ptr<Volume> inner, std::string dir,
                                               SystemPaths paths) {
    return std::make_unique<MountedLabelVolume>(std::move(inner), std::move(dir), std::move(paths));
}

} // namespace floppex
