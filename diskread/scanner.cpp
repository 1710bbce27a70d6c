// The directory walk of the drive scanner. It reads a volume, never the process's current
// directory, and opens only descript.ion files, GIF pictures and archives.
#include "diskread/scanner.h"

#include "diskread/archives/archive.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <set>

namespace floppex {

namespace {

constexpr std::uint8_t kNotListed = attr::Hidden | attr::System | attr::VolumeLabel;
constexpr std::size_t kDescriptionChunk = std::size_t{64} * 1024;
constexpr int kMaxCountLevels = 256;

class Walk {
public:
    Walk(Volume& v, DiskRecord& d, const ScanOptions& o, UserInterfacePort& p, ScanReport& r)
        : m_volume(v), m_disk(d), m_options(o), m_port(p), m_report(r) {}

    void directory(const std::string& path, std::uint8_t depth, int dirIndex,
                   const std::vector<DirEntry>& entries);
    void countOnly(const std::string& path, int level);

private:
    void readDescriptions(const std::string& path, const std::vector<DirEntry>& entries,
                          DescriptionList& out);
    std::string pictureInfo(const std::string& path, const std::string& name);
    void archiveMembers(const std::string& path, const std::string& name, ArchiveKind kind);
    /// The comment of an entry (a GIF's picture information, then its description), stored
    /// in the disk's comments; its index, or -1 for none.
    int entryComment(const std::string& path, const DirEntry& e,
                     const DescriptionList& descriptions);
    /// Enters the directory entry e of path (name: as catalogued), or says why it is not.
    void subdirectory(const std::string& path, const std::string& name, const DirEntry& e,
                      std::uint8_t depth);

    Volume& m_volume;
    DiskRecord& m_disk;
    const ScanOptions& m_options;
    UserInterfacePort& m_port;
    ScanReport& m_report;
    // Directories entered so far, by the volume's identity; a damaged disk can link one
    // directory from several places, or from inside itself.
    std::set<std::uint64_t> m_entered;
};

void Walk::readDescriptions(const std::string& path, const std::vector<DirEntry>& entries,
                            DescriptionList& out) {
    // The listing holds hidden files too, so a hidden descript.ion is found.
    auto it = std::find_if(entries.begin(), entries.end(), [](const DirEntry& e) {
        return !(e.attribute & attr::Directory) && equalsIgnoreCase(e.name, "DESCRIPT.ION");
    });
    if (it == entries.end()) return;
    auto f = m_volume.open(path, it->name);
    if (!f) return;
    // Read whole, in chunks: a file that stops reading part way gives what came before.
    std::vector<std::uint8_t> text;
    std::uint64_t size = f->size();
    std::array<std::uint8_t, kDescriptionChunk> chunk;
    while (text.size() < size) {
        std::size_t got = f->readAt(text.size(), chunk.data(), chunk.size());
        if (got == 0) break;
        text.insert(text.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    parseDescriptions(text, out);
}

std::string Walk::pictureInfo(const std::string& path, const std::string& name) {
    auto f = m_volume.open(path, name);
    if (!f) return {};
    std::array<std::uint8_t, 11> head{};
    std::size_t got = f->readAt(0, head.data(), head.size());
    auto info = gifInfo(std::span<const std::uint8_t>(head.data(), got));
    return info ? *info : std::string();
}

void Walk::archiveMembers(const std::string& path, const std::string& name, ArchiveKind kind) {
    auto f = m_volume.open(path, name);
    if (!f) {
        m_report.archivesNotRead.push_back({path + capitalise(name), "it cannot be opened"});
        return;
    }
    MemberList members;
    std::string archiveName = capitalise(name);
    MembersRead read = readArchiveMembers(*f, kind, members);
    if (read.grade == ReadGrade::Damaged) {
        m_port.messageBox(damagedArchiveMessage(archiveName));
        m_report.archivesNotRead.push_back({path + archiveName, read.fault});
    }
    if (members.empty()) return;
    int before = m_disk.files.size();
    if (!addMembersToDisk(members, archiveName, m_disk)) {
        if (m_disk.files.full()) {
            m_report.filesFull = true;
            m_report.entriesLeftOut +=
                static_cast<int>(members.size()) - (m_disk.files.size() - before);
        }
        if (m_disk.comments.full()) m_report.commentsFull = true;
    }
}

void Walk::countOnly(const std::string& path, int level) {
    // Counting goes below what a DOS path reaches, but not without end.
    m_report.entriesLeftOut +=
        static_cast<int>(m_volume.countEntries(path, kMaxCountLevels - level));
}

int Walk::entryComment(const std::string& path, const DirEntry& e,
                       const DescriptionList& descriptions) {
    std::string comment;
    std::size_t dot = e.name.rfind('.');
    std::string_view ext =
        dot == std::string::npos ? std::string_view() : std::string_view(e.name).substr(dot);
    if (!(e.attribute & attr::Directory) && equalsIgnoreCase(ext, ".GIF"))
        comment = pictureInfo(path, e.name);
    if (const std::string* d = descriptions.find(e.name)) comment += *d;
    if (comment.size() > kCommentChars) comment.resize(kCommentChars);
    if (comment.empty()) return -1;
    int commentIndex = m_disk.addComment(comment);
    if (commentIndex < 0) m_report.commentsFull = true;
    return commentIndex;
}

void Walk::subdirectory(const std::string& path, const std::string& name, const DirEntry& e,
                        std::uint8_t depth) {
    if (!isDirectoryName(e.name)) {
        m_report.directoriesNotEntered.push_back({path + name, "a name no DOS directory can have"});
        return;
    }
    if (e.identity != 0 && !m_entered.insert(e.identity).second) {
        m_report.directoriesNotEntered.push_back(
            {path + name + "\\", "it leads back to a directory catalogued already"});
        return;
    }
    std::string sub = path + name + "\\";
    // DOS paths stop at 67 characters; a deeper directory would get a cut path shared with
    // others, so it is left out and counted instead.
    if (sub.size() > kMaxScanPath) {
        ++m_report.directoriesTooDeep;
        countOnly(sub, depth + 1);
        return;
    }
    if (m_disk.directories.full()) {
        m_report.directoriesFull = true;
        countOnly(sub, depth + 1);
        return;
    }
    // A directory that cannot be entered at all (its listing fails before giving anything)
    // keeps only its own entry and gets no path of its own; one that fails part way keeps
    // the entries it gave.
    std::vector<DirEntry> subEntries;
    if (!m_volume.list(sub, subEntries) && subEntries.empty()) {
        m_report.directoriesNotEntered.push_back({sub, "it cannot be listed"});
        return;
    }
    m_disk.directories.append(DirectoryRecord(sub));
    directory(sub, static_cast<std::uint8_t>(depth + 1), m_disk.directories.size() - 1, subEntries);
}

void Walk::directory(const std::string& path, std::uint8_t depth, int dirIndex,
                     const std::vector<DirEntry>& entries) {
    if (m_options.progress) m_options.progress({m_disk.files.size(), path});

    // This directory's descriptions live for this call only, so entries listed after a
    // subdirectory still find theirs.
    DescriptionList descriptions;
    readDescriptions(path, entries, descriptions);

    for (const DirEntry& e : entries) {
        if (e.attribute & kNotListed) continue;
        bool isDir = e.attribute & attr::Directory;
        std::string name = capitalise(e.name);
        if (m_disk.files.full()) {
            m_report.filesFull = true;
            ++m_report.entriesLeftOut;
            if (isDir) countOnly(path + name + "\\", depth + 1);
            continue;
        }

        const int commentIndex = entryComment(path, e, descriptions);
        // The fields of FileEntry::make, without capitalising the name a second time.
        FileEntry entry;
        entry.attribute = static_cast<std::uint8_t>(e.attribute & ~attr::ArchiveMember);
        entry.dateTime = e.dateTime;
        entry.size = e.size;
        entry.depth = depth;
        entry.name = name;
        entry.directoryIndex = static_cast<std::int16_t>(dirIndex);
        entry.commentIndex = static_cast<std::int16_t>(commentIndex);
        m_disk.files.append(entry);
        if (e.sizeCut) m_report.sizesCut.push_back({path + name, ""});

        if (m_options.archives == ArchiveMode::Catalogue && !isDir) {
            ArchiveKind kind = archiveKindOf(e.name);
            if (kind != ArchiveKind::None) archiveMembers(path, e.name, kind);
        }
        if (isDir) subdirectory(path, name, e, depth);
    }
}

} // namespace

void DescriptionList::clear() {
    m_entries.clear();
    m_index.clear();
    m_sorted = true;
}

void DescriptionList::add(DescriptionEntry entry) {
    m_index.emplace_back(asciiUpper(entry.name), static_cast<int>(m_entries.size()));
    m_entries.push_back(std::move(entry));
    m_sorted = false;
}

const std::string* DescriptionList::find(std::string_view name) const {
    if (m_entries.size() <= 8) {
        for (const auto& e : m_entries)
            if (equalsIgnoreCase(e.name, name)) return &e.description;
        return nullptr;
    }
    auto& index = m_index;
    if (!m_sorted) {
        std::sort(index.begin(), index.end()); // equal names stay in file order by position
        m_sorted = true;
    }
    std::string key = asciiUpper(name);
    auto it = std::lower_bound(index.begin(), index.end(), key,
                               [](const auto& p, const std::string& k) { return p.first < k; });
    if (it == index.end() || it->first != key) return nullptr;
    return &m_entries[static_cast<std::size_t>(it->second)].description;
}

void parseDescriptions(std::span<const std::uint8_t> text, DescriptionList& out) {
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] != 0x1A) {
        std::size_t start = i;
        while (i < n && text[i] != '\r' && text[i] != '\n' && text[i] != 0x1A)
            ++i;
        std::string_view line(reinterpret_cast<const char*>(text.data() + start), i - start);
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
        line = line.substr(0, std::min(line.size(), kDescriptionLineChars));
        if (line.empty()) continue; // names no file
        std::size_t blank = line.find(' ');
        DescriptionEntry e;
        if (blank == std::string_view::npos) {
            e.name = std::string(line);
        } else {
            e.name = std::string(line.substr(0, blank));
            e.description = std::string(line.substr(blank + 1));
        }
        out.add(std::move(e));
    }
}

std::optional<std::string> gifInfo(std::span<const std::uint8_t> head) {
    if (head.size() < 11 || head[0] != 'G' || head[1] != 'I' || head[2] != 'F') return std::nullopt;
    unsigned width = head[6] | (head[7] << 8);
    unsigned height = head[8] | (head[9] << 8);
    unsigned colours = 1u << ((head[10] & 7) + 1);
    return std::to_string(width) + " X " + std::to_string(height) + "  " + std::to_string(colours) +
           " Colors";
}

namespace {

// "2 directories were not entered: \A\ (it cannot be listed), \B (...)"; the first few
// named, the rest counted.
std::string gapsText(const std::vector<ScanGap>& gaps, const char* one, const char* many,
                     const char* what) {
    constexpr std::size_t kNamed = 5;
    std::string text = " " + std::to_string(gaps.size()) + " " + (gaps.size() == 1 ? one : many) +
                       " " + what + ":";
    for (std::size_t i = 0; i < gaps.size() && i < kNamed; ++i) {
        text += (i ? ", " : " ") + gaps[i].path;
        if (!gaps[i].why.empty()) text += " (" + gaps[i].why + ")";
    }
    if (gaps.size() > kNamed) text += " and " + std::to_string(gaps.size() - kNamed) + " more";
    return text + ";";
}

} // namespace

bool isDirectoryName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_not_of(' ') == std::string_view::npos)
        return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    }
    return true;
}

std::string limitMessage(const ScanReport& r) {
    if (!r.somethingLeftOut()) return {};
    std::string text = "Not all of the disk could be catalogued:";
    if (r.filesFull)
        text += " the file list is full (" + std::to_string(kMaxListItems) + " entries);";
    if (r.commentsFull) text += " the comment list is full;";
    if (r.directoriesFull) text += " the directory list is full;";
    if (r.directoriesTooDeep > 0)
        text += " " + std::to_string(r.directoriesTooDeep) +
                " directories lie deeper than a path of 67 characters;";
    if (!r.directoriesNotEntered.empty())
        text +=
            gapsText(r.directoriesNotEntered, "directory was", "directories were", "not entered");
    if (!r.archivesNotRead.empty())
        text += gapsText(r.archivesNotRead, "archive was", "archives were", "not read whole");
    if (!r.sizesCut.empty())
        text += gapsText(r.sizesCut, "file is", "files are",
                         "larger than 2 GiB and catalogued with the size 2147483647");
    text += " " + std::to_string(r.entriesLeftOut) + " entries were not catalogued.";
    return text;
}

std::unique_ptr<DiskRecord> scanDisk(Volume& volume, std::string_view title,
                                     std::string_view homeDir, const ScanOptions& options,
                                     UserInterfacePort& port, ScanReport* report) {
    auto disk = DiskRecord::create(title, homeDir);
    ScanReport local;
    ScanReport& r = report ? *report : local;
    r = ScanReport{};
    disk->directories.append(DirectoryRecord("\\"));
    std::int64_t free = volume.freeBytes();
    disk->freeSpace =
        free < 0 ? -1 : static_cast<std::int32_t>(std::min<std::int64_t>(free, INT32_MAX));
    Walk walk(volume, *disk, options, port, r);
    std::vector<DirEntry> entries;
    volume.list("\\", entries);
    walk.directory("\\", 1, 0, entries);
    r.imagePath = volume.imagePath();
    r.imageKind = volume.imageKind();
    if (!r.imagePath.empty()) r.damage = volume.damage();
    return disk;
}

RandomSource defaultRandomSource() {
    auto engine = std::make_shared<std::mt19937>(
        static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return [engine](int bound) {
        return bound <= 1 ? 0 : std::uniform_int_distribution<int>(0, bound - 1)(*engine);
    };
}

std::unique_ptr<DiskRecord> sampleDisk(std::string_view title, std::string_view homeDir,
                                       const RandomSource& random) {
    auto disk = DiskRecord::create(title, homeDir);
    disk->comment = "Disk Comments";
    disk->freeSpace = 100000;
    disk->entryDate = disk->updateDate = nowPacked();
    struct Row {
        const char* name;
        std::uint8_t attribute;
        std::uint8_t depth;
    };
    static constexpr Row rows[] = {
        {"Subdir1", attr::Directory, 0},
        {"File1.com", 0, 1},
        {"File2.exe", 0, 1},
        {"File3.bat", 0, 1},
        {"Subdir2", attr::Directory, 1},
        {"File4.exe", 0, 2},
        {"File5.com", 0, 2},
        {"File6.bat", 0, 2},
        {"Subdir3", attr::Directory, 0},
        {"File7.com", 0, 1},
        {"File8.zip", 0, 1},
        {"InZipF.bat", attr::ArchiveMember, 1},
        {"InZipF.com", attr::ArchiveMember, 1},
        {"File9.com", 0, 0},
    };
    for (const Row& row : rows) {
        std::int32_t size = 0;
        PackedDateTime when = 0;
        if (!(row.attribute & attr::Directory)) {
            size = 1000 + random(5000);
            when = packDateTime(1980 + random(13), 1 + random(12), 1 + random(28), random(24),
                                random(60), random(60));
        }
        disk->files.append(FileEntry::make(row.attribute, when, size, row.name, row.depth, -1, -1));
    }
    return disk;
}

} // namespace floppex
