// The directory walk of the drive scanner. It reads a volume, never the process's current
// directory, and opens only descript.ion files, GIF pictures and archives.
#include "diskread/scanner.h"

#include "diskread/archives/archive.h"
#include "diskread/readahead.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

namespace floppex {

namespace {

constexpr std::uint8_t kNotListed = attr::Hidden | attr::System | attr::VolumeLabel;
constexpr std::size_t kDescriptionChunk = std::size_t{64} * 1024;
constexpr int kMaxCountLevels = 256;

// Archives and pictures read ahead of the walk: at most this many at a time, whose member
// lists wait in memory until the walk reaches them.
constexpr int kReadAheadWindow = 32;
// Reading ahead pays only while the reads wait for the device: a file whose bytes are in
// the page cache is opened and read sooner than a reader thread can be handed the work. So
// the walk reads ahead while its files take longer than this on average, and reads them
// itself otherwise.
constexpr auto kSlowRead = std::chrono::microseconds(60);

// What the catalogue needs of one file: a GIF's picture information or an archive's
// members, with the fault of a damaged archive.
struct ContentRead : ReadAhead::Job {
    ArchiveKind kind = ArchiveKind::None; // None: a picture
    FileOpener opener;                    // set when read ahead
    bool taken = false;                   // the walk has its results
    bool opened = false;
    std::string picture;
    MemberList members;
    MembersRead read;

    std::chrono::steady_clock::duration took{}; // opening and reading

    void run() override {
        const auto start = std::chrono::steady_clock::now();
        readFrom(opener());
        took = std::chrono::steady_clock::now() - start;
    }
    void openAndRead(Volume& volume, const std::string& path, const std::string& name) {
        const auto start = std::chrono::steady_clock::now();
        readFrom(volume.open(path, name));
        took = std::chrono::steady_clock::now() - start;
    }
    void readFrom(std::unique_ptr<VolumeFile> f) {
        opener = nullptr; // the directory's descriptor goes with the last of them
        if (!f) return;
        opened = true;
        if (kind == ArchiveKind::None) {
            std::array<std::uint8_t, 11> head{};
            std::size_t got = f->readAt(0, head.data(), head.size());
            auto info = gifInfo(std::span<const std::uint8_t>(head.data(), got));
            if (info) picture = std::move(*info);
        } else {
            read = readArchiveMembers(*f, kind, members);
        }
    }
};

bool isPictureName(std::string_view name) {
    std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && equalsIgnoreCase(name.substr(dot), ".GIF");
}

// The reads of one directory's files, in the order of its listing, posted to the readers
// while there is room and taken back as the walk reaches each entry.
struct DirectoryReads {
    std::vector<std::size_t> wanted; // entries whose contents are read, in listing order
    std::size_t posted = 0;          // wanted[0, posted) have been handed over or passed
    std::size_t walked = 0;          // entries before this one have been walked
    std::deque<std::pair<std::size_t, std::shared_ptr<ContentRead>>> ahead;
};

// A subdirectory listed before the walk reaches it, so that its reads are under way by then.
struct Listing {
    bool ok = false;
    std::vector<DirEntry> entries;
    DirectoryReads reads;
};

// Subdirectories listed ahead at most, with their entries waiting in memory.
constexpr std::size_t kMostListedAhead = 64;

class Walk {
public:
    Walk(Volume& v, DiskRecord& d, const ScanOptions& o, UserInterfacePort& p, ScanReport& r)
        : m_volume(v), m_disk(d), m_options(o), m_port(p), m_report(r),
          m_pool(o.readers >= 0 ? o.readers
                                : ReadAhead::defaultReaders(std::thread::hardware_concurrency()),
                 kReadAheadWindow),
          m_readAhead(m_pool.readers() > 0) {}

    void directory(const std::string& path, std::uint8_t depth, int dirIndex,
                   const std::vector<DirEntry>& entries, DirectoryReads* planned = nullptr);
    void countOnly(const std::string& path, int level);

private:
    void readDescriptions(const std::string& path, const std::vector<DirEntry>& entries,
                          DescriptionList& out);
    /// Plans the reads of a directory's archives and pictures and posts the first of them.
    void planReads(const std::string& path, const std::vector<DirEntry>& entries,
                   DirectoryReads& reads);
    void postReads(const std::string& path, const std::vector<DirEntry>& entries,
                   DirectoryReads& reads);
    /// The read posted for entry index, if any, taken out of reads.
    static std::shared_ptr<ContentRead> claim(DirectoryReads& reads, std::size_t index);
    void dropReads(DirectoryReads& reads);
    /// Lists the subdirectories of path that the walk will enter, while the walk is still
    /// busy with path, and plans their reads.
    void listAhead(const std::string& path, const std::vector<DirEntry>& entries);
    /// Gives up the listing made ahead for the directory sub, if there is one.
    void forgetListing(const std::string& sub);
    /// The contents of the file name of kind: read ahead (job), or read now.
    ContentRead& contents(std::shared_ptr<ContentRead>& job, const std::string& path,
                          const std::string& name, ArchiveKind kind);
    std::string pictureInfo(const std::string& path, const std::string& name,
                            std::shared_ptr<ContentRead>& job);
    void archiveMembers(const std::string& path, const std::string& name, ArchiveKind kind,
                        std::shared_ptr<ContentRead>& job);
    /// The comment of an entry (a GIF's picture information, then its description), stored
    /// in the disk's comments; its index, or -1 for none.
    int entryComment(const std::string& path, const DirEntry& e,
                     const DescriptionList& descriptions, std::shared_ptr<ContentRead>& job);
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
    ReadAhead m_pool;
    /// Whether the files are read ahead now: the volume hands out openers, and its files
    /// have been slow to read of late.
    bool readingAhead() const { return m_readAhead && m_recentRead > kSlowRead; }
    void timed(const ContentRead& read);

    // Cleared when the volume hands out no openers: every file is then read here.
    bool m_readAhead;
    bool m_openers = false; // the volume has handed out an opener
    // How long the last files took to open and read, on average (weighted to the latest).
    std::chrono::steady_clock::duration m_recentRead{};
    // Directories listed ahead of the walk, by DOS path.
    std::unordered_map<std::string, Listing> m_listed;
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

void Walk::timed(const ContentRead& read) {
    m_recentRead += (read.took - m_recentRead) / 8;
}

void Walk::planReads(const std::string& path, const std::vector<DirEntry>& entries,
                     DirectoryReads& reads) {
    if (!m_readAhead) return;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DirEntry& e = entries[i];
        if (e.attribute & (kNotListed | attr::Directory)) continue;
        if (isPictureName(e.name) || (m_options.archives == ArchiveMode::Catalogue &&
                                      archiveKindOf(e.name) != ArchiveKind::None))
            reads.wanted.push_back(i);
    }
    postReads(path, entries, reads);
}

void Walk::postReads(const std::string& path, const std::vector<DirEntry>& entries,
                     DirectoryReads& reads) {
    // The walk reads what it reaches before there is room for it itself.
    while (reads.posted < reads.wanted.size() && reads.wanted[reads.posted] < reads.walked)
        ++reads.posted;
    // A full file list catalogues nothing more, so nothing more is read for it.
    while (readingAhead() && reads.posted < reads.wanted.size() && m_pool.hasRoom() &&
           !m_disk.files.full()) {
        const std::size_t index = reads.wanted[reads.posted];
        const DirEntry& e = entries[index];
        auto job = std::make_shared<ContentRead>();
        job->opener = m_volume.opener(path, e.name);
        if (!job->opener) {
            m_readAhead = false;
            return;
        }
        m_openers = true;
        job->kind = isPictureName(e.name) ? ArchiveKind::None : archiveKindOf(e.name);
        ++reads.posted;
        m_pool.post(job);
        reads.ahead.emplace_back(index, std::move(job));
    }
}

std::shared_ptr<ContentRead> Walk::claim(DirectoryReads& reads, std::size_t index) {
    reads.walked = index + 1;
    if (reads.ahead.empty() || reads.ahead.front().first != index) return nullptr;
    auto job = std::move(reads.ahead.front().second);
    reads.ahead.pop_front();
    return job;
}

void Walk::dropReads(DirectoryReads& reads) {
    for (auto& [index, job] : reads.ahead)
        m_pool.drop(*job);
    reads.ahead.clear();
}

void Walk::listAhead(const std::string& path, const std::vector<DirEntry>& entries) {
    // Only on a volume that hands out openers, whose listings do not depend on their order.
    if (!m_openers || !readingAhead()) return;
    for (const DirEntry& e : entries) {
        if (m_listed.size() >= kMostListedAhead || m_disk.files.full() || m_disk.directories.full())
            return;
        // Only what subdirectory() will surely list: a directory the volume identifies may
        // turn out to be one entered already.
        if ((e.attribute & kNotListed) || !(e.attribute & attr::Directory) || e.identity != 0 ||
            !isDirectoryName(e.name))
            continue;
        std::string sub = path + capitalise(e.name) + "\\";
        if (sub.size() > kMaxScanPath || m_listed.count(sub)) continue;
        Listing& l = m_listed[sub];
        l.ok = m_volume.list(sub, l.entries);
        planReads(sub, l.entries, l.reads);
    }
}

void Walk::forgetListing(const std::string& sub) {
    if (m_listed.empty()) return;
    auto it = m_listed.find(sub);
    if (it == m_listed.end()) return;
    dropReads(it->second.reads);
    m_listed.erase(it);
}

ContentRead& Walk::contents(std::shared_ptr<ContentRead>& job, const std::string& path,
                            const std::string& name, ArchiveKind kind) {
    if (job) {
        job->taken = true;
        m_pool.take(*job);
        timed(*job);
        return *job;
    }
    job = std::make_shared<ContentRead>();
    job->taken = true;
    job->kind = kind;
    job->openAndRead(m_volume, path, name);
    if (m_readAhead) timed(*job);
    return *job;
}

std::string Walk::pictureInfo(const std::string& path, const std::string& name,
                              std::shared_ptr<ContentRead>& job) {
    return std::move(contents(job, path, name, ArchiveKind::None).picture);
}

void Walk::archiveMembers(const std::string& path, const std::string& name, ArchiveKind kind,
                          std::shared_ptr<ContentRead>& job) {
    ContentRead& got = contents(job, path, name, kind);
    if (!got.opened) {
        m_report.archivesNotRead.push_back({path + capitalise(name), "it cannot be opened"});
        return;
    }
    const MemberList& members = got.members;
    std::string archiveName = capitalise(name);
    if (got.read.grade == ReadGrade::Damaged) {
        m_port.messageBox(damagedArchiveMessage(archiveName));
        m_report.archivesNotRead.push_back({path + archiveName, got.read.fault});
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
                       const DescriptionList& descriptions, std::shared_ptr<ContentRead>& job) {
    std::string comment;
    if (!(e.attribute & attr::Directory) && isPictureName(e.name))
        comment = pictureInfo(path, e.name, job);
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
    Listing listing;
    if (auto it = m_listed.find(sub); it != m_listed.end()) {
        listing = std::move(it->second);
        m_listed.erase(it);
    } else {
        listing.ok = m_volume.list(sub, listing.entries);
        planReads(sub, listing.entries, listing.reads);
    }
    if (!listing.ok && listing.entries.empty()) {
        m_report.directoriesNotEntered.push_back({sub, "it cannot be listed"});
        return;
    }
    m_disk.directories.append(DirectoryRecord(sub));
    directory(sub, static_cast<std::uint8_t>(depth + 1), m_disk.directories.size() - 1,
              listing.entries, &listing.reads);
}

void Walk::directory(const std::string& path, std::uint8_t depth, int dirIndex,
                     const std::vector<DirEntry>& entries, DirectoryReads* planned) {
    if (m_options.progress) m_options.progress({m_disk.files.size(), path});

    // This directory's descriptions live for this call only, so entries listed after a
    // subdirectory still find theirs.
    DescriptionList descriptions;
    readDescriptions(path, entries, descriptions);
    DirectoryReads own;
    DirectoryReads& reads = planned ? *planned : own;
    if (!planned) planReads(path, entries, reads);
    listAhead(path, entries);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DirEntry& e = entries[i];
        if (e.attribute & kNotListed) continue;
        bool isDir = e.attribute & attr::Directory;
        std::string name = capitalise(e.name);
        std::shared_ptr<ContentRead> job = claim(reads, i);
        if (m_disk.files.full()) {
            if (job) m_pool.drop(*job);
            m_report.filesFull = true;
            ++m_report.entriesLeftOut;
            if (isDir) {
                forgetListing(path + name + "\\");
                countOnly(path + name + "\\", depth + 1);
            }
            continue;
        }

        const int commentIndex = entryComment(path, e, descriptions, job);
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
            if (kind != ArchiveKind::None) archiveMembers(path, e.name, kind, job);
        }
        if (job && !job->taken) m_pool.drop(*job);
        job.reset();
        postReads(path, entries, reads);
        if (isDir) subdirectory(path, name, e, depth);
        if (isDir) forgetListing(path + name + "\\");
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
