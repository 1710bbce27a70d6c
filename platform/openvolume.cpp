// The dispatch from what the user names as a drive to the volume that reads it.
#include "platform/openvolume.h"

#include "platform/drives.h"
#include "platform/fatimage.h"
#include "platform/hostvolume.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace floppex {

std::unique_ptr<Volume> openVolume(const std::string& drive, const Profile& profile,
                                   std::string& error) {
    std::string path = drive;
    if (auto letter = driveLetterOf(drive)) {
        DriveTable drives = DriveTable::build(profile);
        const Drive* mapped = drives.find(*letter);
        if (!mapped) {
            error = std::string("Drive ") + *letter +
                    ": is not mapped in the profile section [Drives] and no removable "
                    "medium is mounted for it";
            return nullptr;
        }
        path = mapped->path;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "Not a directory or disk image: " + path + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    if (S_ISDIR(st.st_mode))
        return withMountedDeviceLabel(std::make_unique<HostVolume>(path), path);
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))
        return FatImageVolume::open(path, error);
    error = "Not a directory or disk image: " + path;
    return nullptr;
}

} // namespace floppex
