// label.typ and label.des built byte by byte for the tests, field by field as the file
// layout lists them (real48 values spelled out as their six bytes).
#pragma once

#include "support/lebytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace floppex::test {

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
                        const Bytes& ll, int h, int w, const Bytes& ts, const Bytes& ls, int sheet,
                        const std::vector<int>& map) {
    LeBytes b;
    b.u16(1006).text(name, 21).u8(across).u8(count).bytes(tt).bytes(ll);
    b.u16(h).u16(w).bytes(ts).bytes(ls).u8(sheet);
    for (int i = 0; i < 18; ++i)
        b.u8(i < int(map.size()) ? std::uint8_t(map[std::size_t(i)]) : 0);
    return b.b;
}

inline Bytes listOf(int type, int count, int capacity, int growth,
                    const std::vector<Bytes>& items) {
    LeBytes b;
    b.u16(type).u16(count).u16(capacity).u16(growth);
    for (const auto& i : items)
        b.bytes(i);
    return b.u8(0).b; // duplicates flag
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
                   typeRecord("Avery", 2, 12, R_30, R_63_5, 30, 63, R_10, R_5, 0, kMapTwoAcross)});
}

/// The black, solid, Normal line from (10, 5) to (30, 5) mm.
inline const Bytes kLineRecord = {0xF3, 0x03, 0x00, 0x00, 0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00,
                                  0x20, 0x83, 0x00, 0x00, 0x00, 0x00, 0x20, 0x85, 0x00, 0x00, 0x00,
                                  0x00, 0x70, 0x83, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x01};

/// Object record head: type, colour, four corners.
inline LeBytes objectHead(int type, std::uint32_t colour, const Bytes& x1, const Bytes& y1,
                          const Bytes& x2, const Bytes& y2) {
    LeBytes b;
    b.u16(type).u32(colour).bytes(x1).bytes(y1).bytes(x2).bytes(y2);
    return b;
}

/// TextFont: item, LOGFONT (height, zeros, face), point size, resolution.
inline Bytes textFont(int item, int height, int weight, const std::string& face, int points,
                      int resolution) {
    LeBytes b;
    b.u8(item).u16(height).u16(0).u16(0).u16(0).u16(weight).fill(8).text(face, 32);
    return b.u16(points).u16(resolution).b;
}

inline Bytes designRecord(const std::string& name, int height, int width, int capacity,
                          const std::vector<Bytes>& objects) {
    LeBytes b;
    b.u16(1007).text(name, 21).u16(height).u16(width);
    b.u16(50).u16(objects.size()).u16(capacity).u16(5);
    for (const auto& o : objects)
        b.bytes(o);
    return b.b;
}

/// label.des with "Disk" (51 x 90, four objects: the line, a red border, a title text and
/// a file rectangle) and "Empty" (25 x 63, no objects).
inline Bytes twoDesignFile() {
    Bytes border = objectHead(1012, 0x000000FF, R_0, R_0, R_30, R_25_4).bytes({4, 3}).b;
    Bytes text = objectHead(1014, 0x00FF0000, R_5, R_6, R_0, R_0)
                     .bytes(textFont(3, -16, 700, "Arial", 12, 96))
                     .b;
    Bytes files = objectHead(1015, 0, R_5, R_12_7, R_70, R_25_4)
                      .bytes(textFont(0, -11, 400, "Tms Rmn", 8, 96))
                      .bytes({1, 1, 0, 3, 0, 2, 1, 4, 0, 0})
                      .b;
    return listOf(1017, 2, 10, 5,
                  {designRecord("Disk", 51, 90, 10, {kLineRecord, border, text, files}),
                   designRecord("Empty", 25, 63, 10, {})});
}

} // namespace floppex::test
