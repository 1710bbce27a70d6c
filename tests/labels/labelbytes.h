// label.typ and label.des built byte by byte for the tests, field by field as the file
// layout lists them (real48 values spelled out as their six bytes).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace floppex::test {

using Bytes = std::vector<std::uint8_t>;

inline void le16(Bytes& b, int v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void le32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void raw(Bytes& b, std::initializer_list<std::uint8_t> bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
}
/// A text field of width bytes: the text, its zero, zero padding.
inline void field(Bytes& b, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        b.push_back(i < text.size() ? std::uint8_t(text[i]) : 0);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// real48 forms of the values the fixtures use.
inline const Bytes R_0 = {0, 0, 0, 0, 0, 0};
inline const Bytes R_5 = {0x83, 0, 0, 0, 0, 0x20};
inline const Bytes R_6 = {0x83, 0, 0, 0, 0, 0x40};
inline const Bytes R_10 = {0x84, 0, 0, 0, 0, 0x20};
inline const Bytes R_12_7 = {0x84, 0x33, 0x33, 0x33, 0x33, 0x4B};
inline const Bytes R_25_4 = {0x85, 0x33, 0x33, 0x33, 0x33, 0x4B};
inline const Bytes R_30 = {0x85, 0, 0, 0, 0, 0x70};
inline const Bytes R_63_5 = {0x86, 0, 0, 0, 0, 0x7E}; // 1.984375 * 32
inline const Bytes R_70 = {0x87, 0, 0, 0, 0, 0x0C};   // 1.09375 * 64

/// One LabelType record: type word 1006 and its 70 bytes.
inline Bytes typeRecord(const std::string& name, int across, int count, const Bytes& tt,
                        const Bytes& ll, int h, int w, const Bytes& ts, const Bytes& ls,
                        int sheet, const std::vector<int>& map) {
    Bytes b;
    le16(b, 1006);
    field(b, name, 21);
    b.push_back(std::uint8_t(across));
    b.push_back(std::uint8_t(count));
    append(b, tt);
    append(b, ll);
    le16(b, h);
    le16(b, w);
    append(b, ts);
    append(b, ls);
    b.push_back(std::uint8_t(sheet));
    for (int i = 0; i < 18; ++i)
        b.push_back(i < int(map.size()) ? std::uint8_t(map[std::size_t(i)]) : 0);
    return b;
}

inline Bytes listOf(int type, int count, int capacity, int growth,
                    const std::vector<Bytes>& items) {
    Bytes b;
    le16(b, type);
    le16(b, count);
    le16(b, capacity);
    le16(b, growth);
    for (const auto& i : items)
        append(b, i);
    b.push_back(0); // duplicates flag
    return b;
}

/// Map of across 3, count 18 (all) and across 2, count 12.
inline const std::vector<int> kMapAll = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
inline const std::vector<int> kMapTwoAcross = {1, 1, 0, 1, 1, 0, 1, 1, 0,
                                               1, 1, 0, 1, 1, 0, 1, 1, 0};

/// label.typ with two types: "3.5 Disk" (across 3, count 18, tt 25.4, ll 70, h 25, w 63,
/// TS 12.7, LS 6, A4) and "Avery" (across 2, count 12, tt 30, ll 63.5, h 30, w 63, TS 10,
/// LS 5, Letter).
inline Bytes twoTypeFile() {
    return listOf(1016, 2, 10, 5,
                  {typeRecord("3.5 Disk", 3, 18, R_25_4, R_70, 25, 63, R_12_7, R_6, 2, kMapAll),
                   typeRecord("Avery", 2, 12, R_30, R_63_5, 30, 63, R_10, R_5, 0,
                              kMapTwoAcross)});
}

/// The black, solid, Normal line from (10, 5) to (30, 5) mm.
inline const Bytes kLineRecord = {0xF3, 0x03, 0x00, 0x00, 0x00, 0x00, 0x84, 0x00,
                                  0x00, 0x00, 0x00, 0x20, 0x83, 0x00, 0x00, 0x00,
                                  0x00, 0x20, 0x85, 0x00, 0x00, 0x00, 0x00, 0x70,
                                  0x83, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x01};

/// Object record head: type, colour, four corners.
inline Bytes objectHead(int type, std::uint32_t colour, const Bytes& x1, const Bytes& y1,
                        const Bytes& x2, const Bytes& y2) {
    Bytes b;
    le16(b, type);
    le32(b, colour);
    append(b, x1);
    append(b, y1);
    append(b, x2);
    append(b, y2);
    return b;
}

/// TextFont: item, LOGFONT (height, zeros, face), point size, resolution.
inline Bytes textFont(int item, int height, int weight, const std::string& face, int points,
                      int resolution) {
    Bytes b;
    b.push_back(std::uint8_t(item));
    le16(b, height);
    le16(b, 0);
    le16(b, 0);
    le16(b, 0);
    le16(b, weight);
    for (int i = 0; i < 8; ++i)
        b.push_back(0);
    field(b, face, 32);
    le16(b, points);
    le16(b, resolution);
    return b;
}

inline Bytes designRecord(const std::string& name, int height, int width, int capacity,
                          const std::vector<Bytes>& objects) {
    Bytes b;
    le16(b, 1007);
    field(b, name, 21);
    le16(b, height);
    le16(b, width);
    le16(b, 50);
    le16(b, int(objects.size()));
    le16(b, capacity);
    le16(b, 5);
    for (const auto& o : objects)
        append(b, o);
    return b;
}

/// label.des with "Disk" (51 x 90, four objects: the line, a red border, a title text and
/// a file rectangle) and "Empty" (25 x 63, no objects).
inline Bytes twoDesignFile() {
    Bytes border = objectHead(1012, 0x000000FF, R_0, R_0, R_30, R_25_4);
    raw(border, {4, 3});
    Bytes text = objectHead(1014, 0x00FF0000, R_5, R_6, R_0, R_0);
    append(text, textFont(3, -16, 700, "Arial", 12, 96));
    Bytes files = objectHead(1015, 0, R_5, R_12_7, R_70, R_25_4);
    append(files, textFont(0, -11, 400, "Tms Rmn", 8, 96));
    raw(files, {1, 1, 0, 3, 0, 2, 1, 4, 0, 0});
    return listOf(1017, 2, 10, 5,
                  {designRecord("Disk", 51, 90, 10, {kLineRecord, border, text, files}),
                   designRecord("Empty", 25, 63, 10, {})});
}

} // namespace floppex::test
