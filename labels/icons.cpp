// Icon files: their first image as a picture, and the default icon none.ico.
#include "labels/icons.h"

#include "catalogue/iconpath.h"
#include "catalogue/records.h"
#include "platform/atomicfile.h"
#include "platform/bytes.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace floppex {

namespace {

// The .ico layout read here: a 6-byte directory header (its type at offset 2), 16-byte
// entries from offset 6, each with the size of its image at entry bytes 8..11 and the
// image's file offset at 12..15. At that offset either a PNG file, or a 40-byte bitmap
// header, a palette (for 8 bits per pixel or less), the colour rows from the bottom up
// and the rows of the transparency mask.
constexpr std::size_t kIcoTypeOffset = 2;
constexpr std::size_t kIcoEntryOffset = 6;
constexpr std::size_t kIcoEntrySize = 16;
constexpr std::size_t kIcoImageOffsetInEntry = 12;
constexpr std::size_t kDibHeaderSize = 40;
constexpr std::size_t kDibColoursUsedOffset = 32;
constexpr std::size_t kPaletteSize = std::size_t{16} * 4;
constexpr int kIconSide = 32;
constexpr std::size_t kIconPixels = std::size_t{kIconSide} * kIconSide;
constexpr std::size_t kPixelBytes = kIconPixels / 2;           // width x 32 / 2
constexpr std::size_t kMaskBytes = std::size_t{kIconSide} * 4; // 32 rows of 32 bits
// The 16-colour picture: header, palette, pixels.
constexpr std::size_t kPictureBytes = kDibHeaderSize + kPaletteSize + kPixelBytes;
// A 32-bit image of an icon file is at most this many pixels a side.
constexpr int kLargestDibSide = 256;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Icon files with several large images can reach a few megabytes; nothing larger is read.
constexpr std::uintmax_t kLargestIconFile = 16u << 20;

struct DibHeader {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // the colour rows and the mask rows together
    std::uint16_t planes = 0;
    std::uint16_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
};

std::optional<DibHeader> dibHeader(std::span<const std::uint8_t> image) {
    ByteCursor c(image);
    DibHeader h;
    h.size = c.u32();
    h.width = c.i32();
    h.height = c.i32();
    h.planes = c.u16();
    h.bits = c.u16();
    h.compression = c.u32();
    c.seek(kDibColoursUsedOffset);
    h.coloursUsed = c.u32();
    if (!c.ok() || h.size != kDibHeaderSize || h.planes != 1 || h.compression != 0)
        return std::nullopt;
    return h;
}

/// A colour of alpha a laid over the white of a label.
Colour overWhite(int r, int g, int b, int a) {
    auto mix = [a](int v) {
        return static_cast<std::uint8_t>((v * a + 255 * (255 - a) + 127) / 255);
    };
    return rgbColour(mix(r), mix(g), mix(b));
}

std::optional<Bitmap> decodeSixteenColours(std::span<const std::uint8_t> image,
                                           const DibHeader& h) {
    if (h.width != kIconSide || image.size() < kPictureBytes) return std::nullopt;
    const std::uint8_t* palette = image.data() + kDibHeaderSize;
    const std::uint8_t* pixels = palette + kPaletteSize;
    std::array<Colour, 16> colours{};
    for (std::size_t i = 0; i < 16; ++i) // blue, green, red, reserved
        colours[i] = rgbColour(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
    Bitmap b;
    b.width = kIconSide;
    b.height = kIconSide;
    b.pixels.resize(std::size_t{kIconSide} * kIconSide);
    constexpr std::size_t stride = kIconSide / 2;
    for (int y = 0; y < kIconSide; ++y) {
        // Rows are stored from the bottom up.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(kIconSide - 1 - y) * stride;
        for (int x = 0; x < kIconSide; ++x) {
            std::uint8_t byte = row[x / 2];
            std::uint8_t index = (x % 2 == 0) ? byte >> 4 : byte & 0x0F;
            b.pixels[static_cast<std::size_t>(y) * kIconSide + static_cast<std::size_t>(x)] =
                colours[index];
        }
    }
    return b;
}

std::optional<Bitmap> decodeThirtyTwoBits(std::span<const std::uint8_t> image, const DibHeader& h) {
    const int w = h.width, rows = h.height / 2;
    if (w < 1 || w > kLargestDibSide || rows < 1 || rows > kLargestDibSide || h.coloursUsed > 256)
        return std::nullopt;
    const std::size_t start = kDibHeaderSize + std::size_t{h.coloursUsed} * 4;
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    if (image.size() < start || image.size() - start < stride * static_cast<std::size_t>(rows))
        return std::nullopt;
    const std::uint8_t* pixels = image.data() + start;
    bool alpha = false;
    for (std::size_t i = 3; i < stride * static_cast<std::size_t>(rows) && !alpha; i += 4)
        alpha = pixels[i] != 0;
    Bitmap b;
    b.width = w;
    b.height = rows;
    b.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(rows - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4; // B, G, R, A
            b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x)] =
                alpha ? overWhite(p[2], p[1], p[0], p[3]) : rgbColour(p[2], p[1], p[0]);
        }
    }
    return b;
}

std::optional<Bitmap> decodePng(std::span<const std::uint8_t> data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
    if (image.width < 1 || image.height < 1 || image.width > kLargestIconSide ||
        image.height > kLargestIconSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Bitmap b;
    b.width = static_cast<int>(image.width);
    b.height = static_cast<int>(image.height);
    b.pixels.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
    for (std::size_t i = 0; i < b.pixels.size(); ++i)
        b.pixels[i] = overWhite(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
    return b;
}

} // namespace

std::optional<Bitmap> decodeIconImage(std::span<const std::uint8_t> file) {
    ByteCursor c(file);
    if (!c.seek(kIcoTypeOffset) || c.u8() != 1) return std::nullopt;
    c.seek(kIcoEntryOffset + kIcoImageOffsetInEntry);
    const std::uint32_t at = c.u32();
    if (!c.ok() || at >= file.size()) return std::nullopt;
    // The image runs to the end of the file at most; each kind reads only what it holds.
    std::span<const std::uint8_t> image = file.subspan(at);
    if (image.size() >= sizeof kPngSignature &&
        std::equal(std::begin(kPngSignature), std::end(kPngSignature), image.begin()))
        return decodePng(image);
    auto h = dibHeader(image);
    if (!h) return std::nullopt;
    switch (h->bits) {
    case 4:
        return decodeSixteenColours(image, *h);
    case 32:
        return decodeThirtyTwoBits(image, *h);
    default:
        return std::nullopt; // 256 colours, monochrome and the rest are not drawn
    }
}

std::optional<Bitmap> readIconImage(const std::string& path) {
    // The path comes from a box file: a device or a pipe named there must not block a print.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kLargestIconFile) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return decodeIconImage(bytes);
}

bool isDefaultIconName(std::string_view stored) {
    // After the last separator; a name without one is whole (npos + 1 wraps to 0).
    return equalsIgnoreCase(stored.substr(stored.find_last_of("\\/") + 1), kDefaultIconName);
}

namespace {

// The default icon, drawn in the 16 colours of the palette below: a blue 3.5" floppy disk
// with its metal shutter and a white label, on white where its corner is cut.
enum : std::uint8_t { kBlack = 0, kNavy = 4, kSilver = 7, kGrey = 8, kBlue = 12, kWhiteIndex = 15 };
constexpr std::uint8_t kVgaPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

std::array<std::uint8_t, kIconPixels> defaultIconPixels() {
    std::array<std::uint8_t, kIconPixels> px{};
    auto fill = [&px](int x0, int y0, int x1, int y1, std::uint8_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                px[static_cast<std::size_t>(y) * kIconSide + static_cast<std::size_t>(x)] = c;
    };
    fill(0, 0, 31, 31, kBlack);       // outline
    fill(1, 1, 30, 30, kBlue);        // the disk
    fill(8, 1, 23, 12, kSilver);      // the shutter
    fill(17, 3, 20, 10, kNavy);       // its window
    fill(5, 16, 26, 30, kWhiteIndex); // the label
    for (int y : {19, 23, 27})
        fill(8, y, 23, y, kGrey); // lines written on it
    fill(2, 27, 3, 29, kBlack);   // the write-protect hole
    // The cut corner at the top right.
    for (int y = 0; y < 4; ++y)
        for (int x = 28 + y; x < kIconSide; ++x)
            px[static_cast<std::size_t>(y) * kIconSide + static_cast<std::size_t>(x)] =
                x == 28 + y ? kBlack : kWhiteIndex;
    return px;
}

} // namespace

std::vector<std::uint8_t> defaultIconFile() {
    const auto px = defaultIconPixels();
    std::vector<std::uint8_t> f;
    auto u8 = [&f](unsigned v) { f.push_back(static_cast<std::uint8_t>(v)); };
    auto u16 = [&u8](unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    };
    auto u32 = [&u16](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const std::uint32_t imageBytes = kPictureBytes + kMaskBytes;
    // Directory: reserved, type 1 (icon), one image; its entry: width, height, colours,
    // reserved, planes, bits per pixel, bytes of the image, where it begins.
    for (unsigned v : {0u, 1u, 1u})
        u16(v);
    for (unsigned v : {unsigned{kIconSide}, unsigned{kIconSide}, 16u, 0u})
        u8(v);
    u16(1);
    u16(4);
    u32(imageBytes);
    u32(kIcoEntryOffset + kIcoEntrySize);
    // The bitmap header: size, width, height of colour and mask rows, planes, bits,
    // no compression, the bytes of the rows, and four fields left 0.
    u32(kDibHeaderSize);
    u32(kIconSide);
    u32(2 * kIconSide);
    u16(1);
    u16(4);
    u32(0);
    u32(kPixelBytes + kMaskBytes);
    for (int i = 0; i < 4; ++i)
        u32(0);
    for (const auto& rgb : kVgaPalette)
        for (unsigned v : {unsigned{rgb[2]}, unsigned{rgb[1]}, unsigned{rgb[0]}, 0u})
            u8(v);                           // blue, green, red, reserved
    for (int y = kIconSide - 1; y >= 0; --y) // colour rows, from the bottom up
        for (int x = 0; x < kIconSide; x += 2) {
            const std::size_t i =
                static_cast<std::size_t>(y) * kIconSide + static_cast<std::size_t>(x);
            u8(static_cast<unsigned>(px[i] << 4 | px[i + 1]));
        }
    for (int y = kIconSide - 1; y >= 0; --y) { // mask rows: the cut corner is transparent
        std::uint32_t bits = 0;
        for (int x = 0; x < kIconSide; ++x)
            if (y < 4 && x > 28 + y) bits |= 1u << (31 - x);
        for (int shift : {24, 16, 8, 0})
            u8((bits >> shift) & 0xFF);
    }
    return f;
}

std::optional<Bitmap> diskIconPicture(std::string_view stored, const std::string& homeDir) {
    const bool standard = isDefaultIconName(stored);
    std::string path = resolveIconPath(stored, homeDir);
    if (path.empty() && standard && !homeDir.empty()) path = installDefaultIcon(homeDir);
    if (!path.empty())
        if (auto picture = readIconImage(path)) return picture;
    if (standard) return defaultIconPicture();
    return std::nullopt;
}

Bitmap iconOfSide(const Bitmap& picture, int side) {
    if (!picture.valid() || side < 1 || (picture.width == side && picture.height == side))
        return picture;
    // Each pixel the average of the pixels it covers (the nearest one when enlarging).
    Bitmap out;
    out.width = side;
    out.height = side;
    out.pixels.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int x0 = x * picture.width / side, y0 = y * picture.height / side;
            const int x1 = std::max(x0 + 1, (x + 1) * picture.width / side);
            const int y1 = std::max(y0 + 1, (y + 1) * picture.height / side);
            unsigned r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    const Colour c = picture.at(sx, sy);
                    r += c & 0xFF;
                    g += (c >> 8) & 0xFF;
                    b += (c >> 16) & 0xFF;
                }
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                       static_cast<std::size_t>(x)] =
                rgbColour(static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n),
                          static_cast<std::uint8_t>(b / n));
        }
    return out;
}

const Bitmap& defaultIconPicture() {
    static const Bitmap picture = decodeIconImage(defaultIconFile()).value_or(Bitmap{});
    return picture;
}

std::string installDefaultIcon(const std::string& homeDir) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(homeDir) / "icons";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (equalsIgnoreCase(it->path().filename().string(), kDefaultIconName))
            return it->path().string();
    fs::create_directories(dir, ec);
    const std::string target = (dir / kDefaultIconName).string();
    // Never over a file of that name, whatever came meanwhile: an icon of the user's stays.
    const Status written = writeNewFileAtomically(target, defaultIconFile());
    struct stat st {};
    return written.ok() || ::lstat(target.c_str(), &st) == 0 ? target : std::string();
}

} // namespace floppex
