// The 50-byte logical font record that font settings files and label designs store, and
// the colour reference (0x00BBGGRR) of every stored colour.
#pragma once

#include "platform/fixedtext.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace floppex {

/// A colour as stored: red in the low byte, then green, then blue; high byte 0.
using Colour = std::uint32_t;

constexpr Colour rgbColour(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

/// Font weights of the record.
inline constexpr std::int16_t kWeightNormal = 400;
inline constexpr std::int16_t kWeightBold = 700;

/// The logical font description. height < 0: character height in device pixels (the
/// size of the letters); height > 0: cell height (letters plus internal leading); 0: a
/// default size chosen by the surface.
struct LogFont {
    static constexpr std::size_t kSize = 50;
    static constexpr std::size_t kFaceSize = 32;

    std::int16_t height = 0;
    std::int16_t width = 0;
    std::int16_t escapement = 0;
    std::int16_t orientation = 0;
    std::int16_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    /// Zero-terminated; bytes after the first zero are kept so a record round-trips.
    FixedText<kFaceSize> faceName;

    std::string_view face() const;
    /// Stores at most 31 characters and zeros the rest of the field.
    void setFace(std::string_view name);

    /// Little-endian, as in the settings and design files.
    std::array<std::uint8_t, kSize> encode() const;
    /// Reads the first kSize bytes; fewer give false and leave out unchanged.
    static bool decode(std::span<const std::uint8_t> bytes, LogFont& out);

    friend bool operator==(const LogFont&, const LogFont&) = default;
};

} // namespace floppex
