// Turns what the user names as a drive into a volume: a host directory, a FAT disk
// image, or a drive letter ("A:", "a:\") mapped through the profile or the mounted media.
#pragma once

#include "platform/profile.h"
#include "platform/volume.h"

#include <memory>
#include <string>

namespace floppex {

/// The volume that drive names, or nullptr with a message in error.
std::unique_ptr<Volume> openVolume(const std::string& drive, const Profile& profile,
                                   std::string& error);

} // namespace floppex
