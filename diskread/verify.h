// Dumps verified against DAT files: an image's checksums (and the CRC32 of each file of a FAT
// image) matched with the entries the preservation projects list, sets of several disks
// gathered, and the DAT's name offered as the disk's title.
#pragma once

#include "catalogue/datfile.h"
#include "catalogue/diskfacts.h"
#include "catalogue/records.h"
#include "platform/checksums.h"
#include "platform/result.h"

#include <functional>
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

/// Reads the DAT file at path into index, named by its file name; the reason when it
/// cannot be read or is no DAT file.
Status addDatFile(DatIndex& index, const std::string& path);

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

/// How far hashImages has come: images done of all, and false from the callback to stop.
using HashProgress = std::function<bool(std::size_t done, std::size_t total)>;

/// hashImage of every path, jobs images at a time; the results in the order of the paths.
/// With progress, the calling thread reports how far the workers have come (a few times a
/// second and at the end); when it returns false the workers stop after the image each
/// holds, *cancelled is set, and the results are incomplete.
std::vector<ImageHashes> hashImages(const std::vector<std::string>& paths, int jobs,
                                    const HashProgress& progress = {}, bool* cancelled = nullptr);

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

/// Verify Dumps over a whole box, as both programs run it.
struct BoxVerification {
    struct Disk {
        DiskRecord* disk = nullptr;
        /// False when its image could not be read and no checksums of it were kept.
        bool judged = false;
        std::string problem; // why it was not judged
        Verification result;
    };
    /// The disks that came from an image, in box order.
    std::vector<Disk> disks;
    /// Disks not read from an image (or read before images were noted).
    int notFromImages = 0;
    /// "Set Game (1990)(Maker): disks 1, 3 of 3; missing: Game (1990)(Maker)(Disk 2 of 3)"
    std::vector<std::string> sets;
    /// The DAT's name offered as a disk's title (cut to fit), where it differs.
    struct Offer {
        DiskRecord* disk = nullptr;
        std::string title;
    };
    std::vector<Offer> offers;
    bool cancelled = false;
};

/// Reads the image of every disk of box that came from one (each once, jobs at a time)
/// and judges it against index; the checksums and verdicts go into the disks' facts, to be
/// kept by the next syncSidecar. An image no longer at hand is judged by the checksums
/// kept before. A cancelled run changes no facts.
BoxVerification verifyBox(StorageBox& box, const DatIndex& index, int jobs,
                          const HashProgress& progress = {});

/// One line of a disk's verdict: title, verdict, DAT entry and note, TAB-separated, or
/// "title TAB not verified TAB TAB image PATH: problem" (UTF-8).
std::string verificationLine(const BoxVerification::Disk& d);

} // namespace floppex
