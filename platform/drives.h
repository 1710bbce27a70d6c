// Drive letters: which volume each letter A: to Z: stands for (the profile section
// "Drives", else the mounted removable media), which of A: to D: are removable, and
// the labels of mounted devices read through libblkid.
#pragma once

#include "platform/profile.h"
#include "platform/volume.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// One mounted file system as /proc/self/mountinfo lists it.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

/// The entries of a mountinfo text in mount order; malformed lines are left out.
std::vector<MountEntry> parseMountInfo(std::string_view text);

/// Where drive discovery looks; the tests point these at fixtures.
struct SystemPaths {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysfs = "/sys";
    std::string byLabel = "/dev/disk/by-label";
};

/// The device major:minor is removable media: the sysfs removable flag of the disk
/// (or of the disk a partition belongs to), or an optical drive.
bool isRemovableDevice(unsigned major, unsigned minor, const SystemPaths& paths = {});

enum class DriveKind { Directory, Image, Missing };

struct Drive {
    char letter = 'A';
    std::string path;
    DriveKind kind = DriveKind::Missing;
    bool fromProfile = false;
    bool removable = false;
};

/// "A:", "a:", "a:\" and "A:/" name drive A; anything else is no drive letter.
std::optional<char> driveLetterOf(std::string_view text);

class DriveTable {
public:
    /// Letters mapped in the profile section "Drives" keep their path; the letters left
    /// are given to mounted removable media in mount order.
    static DriveTable build(const Profile& profile, const SystemPaths& paths = {});

    const std::vector<Drive>& drives() const { return m_drives; }
    /// The drive of a letter (either case), or nullptr when the letter maps to nothing.
    const Drive* find(char letter) const;
    /// The letters of A: to D:, in order, that get a drive button: a mapped image or
    /// a removable device.
    std::vector<char> removableDrives() const;
    /// False when the letter maps to nothing or to a path that is gone.
    bool ready(char letter) const;

private:
    std::vector<Drive> m_drives;
};

/// The label of a block device or image file as libblkid reads it, in Windows-1252;
/// std::nullopt when it has none or cannot be read.
std::optional<std::string> deviceLabel(const std::string& devicePath);

/// The label of the block device mounted exactly at dir; std::nullopt when no device
/// is mounted there or it has no label. Without read access to the device the udev
/// by-label links are asked.
std::optional<std::string> mountedDeviceLabel(const std::string& dir,
                                              const SystemPaths& paths = {});

/// A host-directory volume that reads the label of the device mounted at dir.
/// Label writes on a mounted file system are not supported.
std::unique_ptr<Volume> withMountedDeviceLabel(std::unique_ptr<Volume> inner, std::string dir,
                                               SystemPaths paths = {});

} // namespace floppex
