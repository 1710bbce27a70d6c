// Encoding of the logical font record.
#include "platform/logfont.h"

#include "platform/bytes.h"

#include <algorithm>
#include <cstring>

namespace floppex {

// Converts the font record to and from a fixed layout: five 16-bit numbers at offsets 0 to 8,
// eight single bytes at 10 to 17, and the face field from 18 on. decode takes the fields in the
// order in which encode lays them down, so the two must change together.
std::string_view LogFont::face() const {
    return faceName.view();
}

void LogFont::setFace(std::string_view name) {
    faceName.set(name);
}

std::array<std::uint8_t, LogFont::kSize> LogFont::encode() const {
    std::array<std::uint8_t, kSize> b{};
    // The unsigned form lets a negative number split into its two bytes: height -13 is 0xFFF3 and
    // is stored as F3 FF.
    auto put16 = [&b](std::size_t at, std::int16_t v) {
        auto u = static_cast<std::uint16_t>(v);
        b[at] = static_cast<std::uint8_t>(u & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>(u >> 8);
    };
    put16(0, height);
    put16(2, width);
    put16(4, escapement);
    put16(6, orientation);
    put16(8, weight);
    b[10] = italic;
    b[11] = underline;
    b[12] = strikeOut;
    b[13] = charSet;
    b[14] = outPrecision;
    b[15] = clipPrecision;
    b[16] = quality;
    b[17] = pitchAndFamily;
    std::memcpy(b.data() + 18, faceName.raw(), kFaceSize);
    return b;
}

bool LogFont::decode(std::span<const std::uint8_t> bytes, LogFont& out) {
    if (bytes.size() < kSize) return false;
    ByteCursor c(bytes.first(kSize));
    // Filled apart from out, which is assigned only once the cursor reports no failure.
    LogFont f;
    f.height = c.i16();
    f.width = c.i16();
    f.escapement = c.i16();
    f.orientation = c.i16();
    f.weight = c.i16();
    f.italic = c.u8();
    f.underline = c.u8();
    f.strikeOut = c.u8();
    f.charSet = c.u8();
    f.outPrecision = c.u8();
    f.clipPrecision = c.u8();
    f.quality = c.u8();
    f.pitchAndFamily = c.u8();
    if (const std::uint8_t* face = c.take(kFaceSize)) f.faceName.setRaw(face);
    if (!c.ok()) return false;
    out = f;
    return true;
}

} // namespace floppex
