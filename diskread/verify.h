// Dumps verified against DAT files: an image's checksums (and the CRC32 of each file of a FAT
// image) matched with the entries the preservation projects list, sets of several disks
// gathered, and the DAT's name offered as the disk's title.
#pragma once

#include "catalogue/datfile.h"
#include "catalogue/diskfacts.h"
#include "platform/checksums.h"

#include <map>
#include <string>
#include <vector>

namespace floppex {

/// Every entry of the DAT files given, looked up by the checksums of their files.
class DatIndex {
public:
    void add(const DatFile& dat, const std::string& fileName);
    bool empty() const { return m_entries.empty(); }

    struct Entry {
        DatEntry entry;
        std::string datFile;
    };
    const std::vector<Entry>& entries() const { return m_entries; }
    /// The entries with a file of these checksums (SHA-1, else MD5, else CRC32 and size).
    std::vector<const Entry*> byChecksums(const Checksums& c) const;
    /// The entries with a file of this name (letter case aside) or this CRC32.
    std::vector<const Entry*> byFile(const FileCrc& f) const;

private:
    std::vector<Entry> m_entries;
    std::multimap<std::string, std::size_t> m_sha1, m_md5, m_crcSize, m_names;
    std::multimap<std::uint32_t, std::size_t> m_crc;
};

/// What reading an image gave: its checksums and, for a FAT image, each file's CRC32.
struct ImageHashes {
    bool read = false;
    std::string problem; // why the image could not be read
    Checksums image;
    std::vector<FileCrc> files;
};

/// Reads the image at path once: the checksums of its bytes and, when they hold a FAT
/// volume (raw or in a sector container), the CRC32 of every file on it.
ImageHashes hashImage(const std::string& path);

/// hashImage of every path, jobs images at a time; the results in the order of the paths.
std::vector<ImageHashes> hashImages(const std::vector<std::string>& paths, int jobs);

struct Verification {
    Verdict verdict = Verdict::Unknown;
    const DatIndex::Entry* entry = nullptr; // the entry matched, or the nearest one
    std::string note;                       // which files differ, why it is a bad dump
};

/// Judges one disk by its image's checksums and its files' CRC32s.
Verification verifyDump(const DatIndex& index, const Checksums& image,
                        const std::vector<FileCrc>& files);

/// "Game (1990)(Maker)(Disk 2 of 3)" gives the set "Game (1990)(Maker)", 2 and 3.
struct DiskOfSet {
    std::string set;
    int number = 0;
    int count = 0;
};
std::optional<DiskOfSet> diskOfSet(std::string_view datName);

/// The DAT name as a disk title: Windows-1252, cut to 20 characters.
std::string titleFromDatName(std::string_view datName);

} // namespace floppex
