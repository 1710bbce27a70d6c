// Turns what the user names as a drive into a volume: a host directory, a FAT disk
// image, or a drive letter ("A:", "a:\") mapped through the profile or the mounted media.
#pragma once

#include "platform/profile.h"
#include "platform/result.h"
#include "platform/volume.h"

#include <memory>
#include <string>

namespace floppex {

/// The volume a drive letter stands for (the profile section [Drives], else the mounted
/// removable media), or why there is none. Whether a disk is in it is the volume's
/// ready().
Result<std::unique_ptr<Volume>> openDriveVolume(char letter, const Profile& profile);

/// The volume at a host path: a directory, whose label is that of the device mounted
/// exactly there, or a FAT disk image (a file or a block device).
Result<std::unique_ptr<Volume>> openPathVolume(const std::string& path);

/// What the user names as a drive: a drive letter, a host directory or a disk image.
Result<std::unique_ptr<Volume>> openVolume(const std::string& drive, const Profile& profile);

} // namespace floppex
