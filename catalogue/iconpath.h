// Where the icon file of a disk is on this machine. Boxes made on DOS name icons such as
// C:\FLOPPEX\ICONS\DISK.ICO; those are found by file name in the home's icons folder.
#pragma once

#include <string>
#include <string_view>

namespace floppex {

/// The host path of a stored icon path: itself when it names an existing file, else the
/// file of the same name (case-blind) in homeDir + "/icons", else empty.
std::string resolveIconPath(std::string_view stored, std::string_view homeDir);

} // namespace floppex
