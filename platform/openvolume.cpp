// The dispatch from what the user names as a drive to the volume that reads it.
#include "platform/openvolume.h"

#include "platform/drives.h"
#include "platform/fatimage.h"
#include "platform/hostvolume.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace floppex {

Result<std::unique_ptr<Volume>> openPathVolume(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Status::failure(status::InitError, "Not a directory or disk image: " + path + " (" +
                                                      std::strerror(errno) + ")");
    // A folder may be the mount point of a labelled medium; the label is the device's.
    if (S_ISDIR(st.st_mode))
        return withMountedDeviceLabel(std::make_unique<HostVolume>(path), path);
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) {
        auto image = FatImageVolume::open(path);
        if (!image) return image.status;
        return std::unique_ptr<Volume>(std::move(*image));
    }
    return Status::failure(status::InitError, "Not a directory or disk image: " + path);
}

Result<std::unique_ptr<Volume>> openDriveVolume(char letter, const Profile& profile) {
    DriveTable drives = DriveTable::build(profile);
    const Drive* mapped = drives.find(letter);
    if (!mapped)
        return Status::failure(status::InitError,
                               std::string("Drive ") + asciiUpper(letter) +
                                   ": is not mapped in the profile section [Drives] and no "
                                   "removable medium is mounted for it");
    return openPathVolume(mapped->path);
}

Result<std::unique_ptr<Volume>> openVolume(const std::string& drive, const Profile& profile) {
    if (auto letter = driveLetterOf(drive)) return openDriveVolume(*letter, profile);
    return openPathVolume(drive);
}

} // namespace floppex
