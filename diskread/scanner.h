// The drive scanner: a volume's directory tree turned into one DiskRecord, with comments
// from descript.ion files, GIF picture information and archive members; and the sample
// disk that the label designer draws.
#pragma once

#include "catalogue/records.h"
#include "platform/uiport.h"
#include "platform/volume.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

enum class ArchiveMode { Skip, Catalogue };

struct ScanProgress {
    int entries = 0;            // entries catalogued so far
    std::string_view directory; // DOS path being listed (Windows-1252)
};
using ProgressCallback = std::function<void(const ScanProgress&)>;

struct ScanOptions {
    ArchiveMode archives = ArchiveMode::Catalogue;
    /// Called as each directory is entered; may be empty.
    ProgressCallback progress;
    /// Threads that open and read the archives and pictures of a directory ahead of the
    /// walk, on volumes that allow it: -1 a few, as the machine has cores; 0 none. The
    /// catalogue, the messages and the progress are the same either way.
    int readers = -1;
};

/// One thing a scan left out or cut: the DOS path it concerns and why.
struct ScanGap {
    std::string path;
    std::string why;
};

/// What a scan had to leave out. The scan itself shows no message; its caller reports
/// this once (limitMessage).
struct ScanReport {
    bool filesFull = false;
    bool commentsFull = false;
    bool directoriesFull = false;
    /// Directories not entered because their path would pass 67 characters.
    int directoriesTooDeep = 0;
    /// Entries found but not catalogued (lists full, or below a directory not entered).
    int entriesLeftOut = 0;
    /// Directories catalogued as entries but not entered: they could not be listed, their
    /// name is none a DOS directory can have, or they lead back to one entered already.
    std::vector<ScanGap> directoriesNotEntered;
    /// Archives whose members could not be read, or only some of them.
    std::vector<ScanGap> archivesNotRead;
    /// Files larger than a catalogued size can say (2 GiB), stored as 2,147,483,647.
    std::vector<ScanGap> sizesCut;
    /// The image the disk was read from (host path and kind), empty for other drives, and
    /// what its damaged sectors hit.
    std::string imagePath;
    std::string imageKind;
    std::vector<DiskDamage> damage;
    bool somethingLeftOut() const {
        return filesFull || commentsFull || directoriesFull || directoriesTooDeep > 0 ||
               entriesLeftOut > 0 || !directoriesNotEntered.empty() || !archivesNotRead.empty() ||
               !sizesCut.empty();
    }
};

/// Whether a DOS directory can be named so; other names (empty, "." or "..", a path
/// separator, a character DOS refuses) are catalogued but never entered, since a path
/// built from them would name another directory.
bool isDirectoryName(std::string_view name);

/// The one message for a scan that left something out; empty when nothing was.
std::string limitMessage(const ScanReport& report);

/// Scans the whole volume into a new record: saved, titled, the default icon, the free
/// space (-1 for an invalid volume) and the tree in pre-order. The dates are the caller's.
/// port shows the ZIP corruption message.
std::unique_ptr<DiskRecord> scanDisk(Volume& volume, std::string_view title,
                                     std::string_view homeDir, const ScanOptions& options,
                                     UserInterfacePort& port, ScanReport* report = nullptr);

/// A random number source for the sample disk: a value from 0 to bound - 1.
using RandomSource = std::function<int(int bound)>;
RandomSource defaultRandomSource();

/// The fixed sample disk of fourteen entries with random sizes and dates.
std::unique_ptr<DiskRecord> sampleDisk(std::string_view title, std::string_view homeDir,
                                       const RandomSource& random);

/// One line of a descript.ion file: the name before the first blank and the text after it.
struct DescriptionEntry {
    std::string name;
    std::string description;
};

/// The descriptions of one directory, looked up by name without regard to letter case
/// (the first line naming a file wins).
class DescriptionList {
public:
    void clear();
    void add(DescriptionEntry entry);
    const std::string* find(std::string_view name) const;
    int size() const { return static_cast<int>(m_entries.size()); }
    const std::vector<DescriptionEntry>& entries() const { return m_entries; }

private:
    std::vector<DescriptionEntry> m_entries;
    // Upper-case name -> entry, sorted when first looked up.
    mutable std::vector<std::pair<std::string, int>> m_index;
    mutable bool m_sorted = true;
};

/// Parses descript.ion text read so far: each line cut to 60 characters, split at its
/// first blank. A Ctrl-Z ends the text, as it ends a DOS text file.
void parseDescriptions(std::span<const std::uint8_t> text, DescriptionList& out);

/// "640 X 480  256 Colors" from the first 11 bytes of a GIF file; std::nullopt when they
/// are fewer than 11 or do not begin with "GIF".
std::optional<std::string> gifInfo(std::span<const std::uint8_t> head);

inline constexpr std::size_t kMaxScanPath = 67;
inline constexpr std::size_t kDescriptionLineChars = 60;
inline constexpr std::size_t kCommentChars = 40;

} // namespace floppex
