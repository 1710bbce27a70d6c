// Reading and writing the font and colour settings files.
#include "printing/printsettings.h"

#include "catalogue/records.h"
#include "platform/atomicfile.h"
#include "platform/bytes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace floppex {

// Builds print settings from defaults overlaid with what the four settings files hold, writes one
// file back on request, and rescales font records from one printer's resolution to another's. A
// file that cannot be read, or is too short, leaves the defaults in the entries it does not cover.
// Reading and writing find a file through the same path function, so a save goes to the name
// already on disk, whatever its letter case.
LogFont defaultFontRecord(int points, double pixelsPerMmY) {
    LogFont f;
    // A point is 1/72 inch and an inch 25.4 mm, so 10 points at 8 pixels per mm give 2032 / 72,
    // rounded to 28 pixels.
    f.height = static_cast<std::int16_t>(std::lround(points * 25.4 * pixelsPerMmY / 72.0));
    f.weight = kWeightNormal;
    f.outPrecision = 3;
    f.clipPrecision = 2;
    f.pitchAndFamily = 2;
    f.setFace("Courier");
    return f;
}

PrintSettings PrintSettings::defaults(double pixelsPerMmY) {
    PrintSettings s;
    s.catalogFonts = {defaultFontRecord(16, pixelsPerMmY), defaultFontRecord(10, pixelsPerMmY)};
    s.labelFonts = {defaultFontRecord(16, pixelsPerMmY), defaultFontRecord(10, pixelsPerMmY),
                    defaultFontRecord(8, pixelsPerMmY)};
    // Heights are in pixels, so the resolution they were worked out for must travel with them;
    // PrintJob::start() scales from it.
    s.fontPixelsPerMm = pixelsPerMmY;
    return s;
}

const char* settingsFileName(SettingsFile f) {
    switch (f) {
    case SettingsFile::LabelFonts:
        return "label.fnt";
    case SettingsFile::LabelColours:
        return "label.clr";
    case SettingsFile::CatalogFonts:
        return "catalog.fnt";
    case SettingsFile::CatalogColours:
        return "catalog.clr";
    }
    return "";
}

std::string settingsFilePath(const std::string& dir, SettingsFile f) {
    std::string name = settingsFileName(f);
    std::error_code ec;
    // The error_code overloads keep an unreadable directory from throwing: the loop ends and the
    // plain name is used. A directory bearing the name is passed over.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (equalsIgnoreCase(it->path().filename().string(), name) && it->is_regular_file(ec))
            return it->path().string();
    return (std::filesystem::path(dir) / name).string();
}

namespace {

template <std::size_t N>
void readFonts(const std::vector<std::uint8_t>& b, std::array<LogFont, N>& out) {
    for (std::size_t i = 0; i < N; ++i) {
        std::size_t at = i * LogFont::kSize;
        // Only whole records count: a file of two and a half fonts replaces the first two entries
        // and leaves the third at its default.
        if (b.size() < at + LogFont::kSize) break;
        LogFont::decode(std::span<const std::uint8_t>(b).subspan(at, LogFont::kSize), out[i]);
    }
}

template <std::size_t N>
void readColours(const std::vector<std::uint8_t>& b, std::array<Colour, N>& out) {
    ByteCursor c(b);
    for (std::size_t i = 0; i < N && c.remaining() >= 4; ++i)
        out[i] = c.u32();
}

template <std::size_t N>
void putFonts(std::vector<std::uint8_t>& b, const std::array<LogFont, N>& fonts) {
    for (const auto& f : fonts) {
        auto e = f.encode();
        b.insert(b.end(), e.begin(), e.end());
    }
}

template <std::size_t N>
void putColours(std::vector<std::uint8_t>& b, const std::array<Colour, N>& cs) {
    for (Colour c : cs)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>((c >> (8 * i)) & 0xFF));
}

} // namespace

LogFont scaledFont(const LogFont& f, double fromPixelsPerMm, double toPixelsPerMm) {
    // Written as negated comparisons so that NaN, like zero or a negative resolution, returns the
    // font unscaled.
    if (!(fromPixelsPerMm > 0) || !(toPixelsPerMm > 0)) return f;
    const double k = toPixelsPerMm / fromPixelsPerMm;
    auto scale = [k](std::int16_t v) -> std::int16_t {
        // Zero stays zero, and a nonzero size never becomes zero: height 1 scaled from 8 to 2
        // pixels per mm rounds to 0 and is held at 1. The sign is kept, and the clamp keeps the
        // result within 16 bits.
        if (v == 0) return 0;
        long r = std::lround(v * k);
        if (r == 0) r = v < 0 ? -1 : 1;
        return static_cast<std::int16_t>(std::clamp<long>(r, -32767, 32767));
    };
    LogFont out = f;
    out.height = scale(f.height);
    out.width = scale(f.width);
    return out;
}

PrintSettings readPrintSettings(const std::string& dir) {
    PrintSettings s = PrintSettings::defaults();
    auto load = [&dir](SettingsFile f) { return readWholeFile(settingsFilePath(dir, f)); };
    if (auto b = load(SettingsFile::LabelFonts)) readFonts(*b, s.labelFonts);
    if (auto b = load(SettingsFile::LabelColours)) readColours(*b, s.labelColours);
    if (auto b = load(SettingsFile::CatalogFonts)) readFonts(*b, s.catalogFonts);
    if (auto b = load(SettingsFile::CatalogColours)) readColours(*b, s.catalogColours);
    return s;
}

// Collects all entries of the one chosen file before writing; the other three files are untouched.
bool writeSettingsFile(const std::string& dir, SettingsFile f, const PrintSettings& s) {
    std::vector<std::uint8_t> b;
    switch (f) {
    case SettingsFile::LabelFonts:
        putFonts(b, s.labelFonts);
        break;
    case SettingsFile::LabelColours:
        putColours(b, s.labelColours);
        break;
    case SettingsFile::CatalogFonts:
        putFonts(b, s.catalogFonts);
        break;
    case SettingsFile::CatalogColours:
        putColours(b, s.catalogColours);
        break;
    }
    return writeFileAtomically(settingsFilePath(dir, f), b).ok();
}

} // namespace floppex
