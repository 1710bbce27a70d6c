// A FAT12/FAT16 disk image read directly, without mounting: floppy images and plain
// partition images list exactly as DOS would list the disk, and their volume label is
// read and written in place.
#pragma once

#include "platform/result.h"
#include "platform/sectorimage.h"
#include "platform/volume.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace floppex {

enum class FatType { Fat12, Fat16 };

/// The layout of a FAT volume as its boot sector describes it, checked for sense.
struct FatGeometry {
    std::uint32_t bytesPerSector = 0;
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t fatCount = 0;
    std::uint32_t rootEntries = 0;
    std::uint32_t sectorsPerFat = 0;
    std::uint32_t totalSectors = 0;
    std::uint8_t media = 0;
    FatType type = FatType::Fat12;
    /// Data clusters the FAT can describe (cluster numbers 2 .. clusterCount + 1).
    std::uint32_t clusterCount = 0;
    std::uint32_t clusterBytes = 0;
    std::uint64_t fatOffset = 0;
    std::uint64_t fatBytes = 0;
    std::uint64_t rootOffset = 0;
    std::uint64_t dataOffset = 0;
    /// The boot sector has the extended boot record with its label field.
    bool extendedBootRecord = false;
};

/// What a file is called whose first bytes are no FAT boot sector at all.
inline constexpr const char* kNotADiskImage = "not a disk image";

/// Checks a boot sector against the size of the image that holds it; on failure the
/// status says which field is wrong, or kNotADiskImage when the bytes are no boot sector.
Result<FatGeometry> parseFatBootSector(std::span<const std::uint8_t> bootSector,
                                       std::uint64_t imageSize);

/// Disks formatted by DOS 1.x carry no parameter block: their geometry follows from
/// the image size and the media byte that starts the FAT (0xFE 0xFF 0xFF for 160 KB).
std::optional<FatGeometry> dos1FloppyGeometry(std::uint64_t imageSize,
                                              std::span<const std::uint8_t> fatStart);

/// True for a character DOS refuses in a file name or volume label.
bool isInvalidLabelCharacter(unsigned char c);

/// How many first bytes looksLikeDiskImage needs: a boot sector and the start of the FAT.
inline constexpr std::size_t kDiskImageSniffBytes = 1024;

/// Whether the first bytes of a file of fileSize bytes make it a disk image: a FAT boot
/// sector, a DOS 1.x disk, a sector container, or the image of a disk Floppex cannot read
/// (which opening then names). Reads nothing beyond start.
bool looksLikeDiskImage(std::span<const std::uint8_t> start, std::uint64_t fileSize);
/// The same for a regular file or block device on the host; false when it cannot be read.
bool looksLikeDiskImage(const std::string& path);

class FatImageVolume : public Volume {
public:
    /// Opens the image (a file or a block device) read-only; a status naming the image and
    /// the fault when it cannot be read or is not a sound FAT12/16 volume.
    static Result<std::unique_ptr<FatImageVolume>> open(const std::string& path);
    /// The same over an image's bytes read already (a file's whole contents, named path).
    static Result<std::unique_ptr<FatImageVolume>> openBytes(const std::string& path,
                                                             std::vector<std::uint8_t> bytes);
    ~FatImageVolume() override;

    const FatGeometry& geometry() const;
    /// The sector container the image was read from, or std::nullopt for a raw image.
    std::optional<ContainerKind> container() const;

    std::string labelWriteRefusal() const override;
    std::string imagePath() const override;
    std::string imageKind() const override;
    std::vector<DiskDamage> damage() override;

    std::string description() const override;
    bool ready() override;
    std::int64_t freeBytes() override;
    bool list(std::string_view dosPath, std::vector<DirEntry>& out) override;
    std::unique_ptr<VolumeFile> open(std::string_view dosPath, std::string_view name) override;

    /// The 11 bytes of the root directory's label entry, blanks included.
    std::optional<std::string> readLabel() override;
    /// Marks every label entry (and its long-name parts) deleted and resets the
    /// boot-sector label field. Failed when the volume has no label.
    LabelResult deleteLabel() override;
    /// Creates the label entry in the first free root entry from the first 11
    /// characters of label, and copies it to the boot-sector field. Like DOS, fails
    /// while another label exists, and for characters DOS refuses in names.
    LabelResult writeLabel(std::string_view label) override;

    struct Image;

private:
    static Result<std::unique_ptr<FatImageVolume>> openImage(std::shared_ptr<Image> image,
                                                             std::uint64_t size);
    explicit FatImageVolume(std::shared_ptr<Image> image);
    std::shared_ptr<Image> m_image;
};

} // namespace floppex
