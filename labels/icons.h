// The pictures of disks' icon files (.ico): reading the first image of an icon file, and
// the default icon none.ico that every new disk names, shipped into the home's icons folder.
#pragma once

#include "platform/surface.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// The largest side of an icon picture that is read (PNG images of icon files are 256
/// pixels at most; larger ones are refused rather than decoded).
inline constexpr int kLargestIconSide = 1024;

/// The picture of the first image of an .ico file:
/// - a 16-colour (4 bits per pixel) 32 x 32 image, its colour part; its transparency mask
///   is not used, so transparent areas show the colour stored for them;
/// - a 32-bit image of any size up to 256, its alpha laid over white (without alpha, the
///   colours stored);
/// - a PNG image (as icon files from 2007 on hold their large pictures), laid over white.
/// Any other file, or one that ends early, gives std::nullopt.
std::optional<Bitmap> decodeIconImage(std::span<const std::uint8_t> file);
/// The picture of an icon file; std::nullopt when it cannot be read (a device, a pipe or a
/// folder named as the icon is never opened).
std::optional<Bitmap> readIconImage(const std::string& path);

/// The name of the icon file of a new disk.
inline constexpr const char* kDefaultIconName = "none.ico";
/// True when a stored icon path names the default icon (its file name is none.ico,
/// letter case aside).
bool isDefaultIconName(std::string_view storedIconFile);
/// The default icon as the bytes of its .ico file: a 16-colour 32 x 32 floppy disk.
std::vector<std::uint8_t> defaultIconFile();
/// Its picture.
const Bitmap& defaultIconPicture();
/// The picture of a disk's icon file (a stored path, found as catalogue/iconpath finds it).
/// The default icon is put into the home's icons folder the first time it is looked for
/// there; when it cannot be read from there, its own picture is given.
std::optional<Bitmap> diskIconPicture(std::string_view storedIconFile, const std::string& homeDir);
/// A picture made side x side (an icon button's face): averaged down, or enlarged pixel by
/// pixel; a picture of that size already is returned as it is.
Bitmap iconOfSide(const Bitmap& picture, int side);
/// Puts none.ico into homeDir + "/icons" when that folder has no icon of the name (letter
/// case aside), making the folder if need be; an icon there, the user's own, is never
/// replaced. The icon's path, or empty when it is not there and could not be written.
std::string installDefaultIcon(const std::string& homeDir);

} // namespace floppex
