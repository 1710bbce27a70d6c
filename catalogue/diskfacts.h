// What Floppex knows of a disk beyond its record in the box: where it was read from, its
// damaged sectors, its code page, the checksums of its image and how a DAT file judged it.
// The box file never holds these (its layout is fixed); the sidecar beside it does.
#pragma once

#include "platform/datetime.h"
#include "platform/volume.h"

#include <cstdint>
#include <string>
#include <vector>

namespace floppex {

/// A file of a FAT image and the CRC32 of its bytes.
struct FileCrc {
    std::string path; // "\\GAMES\\PLAY.DOC", Windows-1252 bytes as on the disk
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    bool operator==(const FileCrc&) const = default;
};

enum class Verdict : std::uint8_t { None, Verified, Differs, Unknown, BadDump };

struct DiskFacts {
    /// The record the facts belong to: they are set aside when the box's disk no longer
    /// has these dates and this many entries (another program changed it).
    PackedDateTime entryDate = 0;
    PackedDateTime updateDate = 0;
    int entries = 0;

    /// The host path (UTF-8) of the image the disk was read from, empty for another drive,
    /// and what kind of image it is ("raw", "ImageDisk", "TeleDisk", "CopyQM").
    std::string imagePath;
    std::string imageKind;
    /// A flux dump of the same name stands beside the image.
    bool fluxKept = false;

    /// The damage map was made (a disk read from an image); empty damage: a sound dump.
    bool damageKnown = false;
    std::vector<DiskDamage> damage;

    /// The OEM code page of the disk's names and texts; 0 when none was chosen.
    int codePage = 0;

    /// The image's checksums (lower-case hex), empty until computed.
    std::uint64_t imageSize = 0;
    std::string crc32, md5, sha1;
    std::vector<FileCrc> fileCrcs;

    /// The last verification against DAT files.
    Verdict verdict = Verdict::None;
    std::string datEntry; // the entry that matched, or the nearest one
    std::string datFile;
    std::string verifyNote; // which files differ, or why it is a bad dump

    bool operator==(const DiskFacts&) const = default;
};

/// "verified", "differs", "unknown", "bad dump"; "" for None.
std::string_view verdictName(Verdict v);
Verdict verdictFromName(std::string_view name);

/// "missing", "data error", "deleted", "bad-sector fill".
std::string_view damageCauseName(DamageCause c);
/// "boot sector", "FAT", "directory", "file", "free space".
std::string_view damageAreaName(DamageArea a);

} // namespace floppex
