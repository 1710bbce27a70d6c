// Older boxes and Orbilog .dta catalogues built byte by byte for the tests.
#pragma once

#include "platform/datetime.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

namespace floppex::test {

struct LegacyItem {
    std::uint8_t attribute;
    PackedDateTime dateTime;
    std::int32_t size;
    std::string name;
    std::uint8_t depth;
};

struct LegacyDisk {
    std::string title;
    std::int32_t freeSpace;
    std::vector<LegacyItem> items;
};

inline void putLe(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

inline void putText(std::vector<std::uint8_t>& b, const std::string& s, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        b.push_back(i < s.size() && i + 1 < width ? std::uint8_t(s[i]) : 0);
}

/// One list object (type 50) of LegacyDiskRecord objects (type 101).
inline std::vector<std::uint8_t> legacyBox(const std::vector<LegacyDisk>& disks) {
    std::vector<std::uint8_t> b;
    putLe(b, 50, 2);
    putLe(b, std::uint32_t(disks.size()), 2);
    putLe(b, 100, 2);
    putLe(b, 50, 2);
    for (const auto& d : disks) {
        putLe(b, 101, 2);
        putText(b, d.title, 21);
        b.push_back(0xAA); // not interpreted
        putLe(b, std::uint32_t(d.items.size()), 2);
        putLe(b, std::uint32_t(d.freeSpace), 4);
        for (const auto& it : d.items) {
            b.push_back(it.attribute);
            putLe(b, it.dateTime, 4);
            putLe(b, std::uint32_t(it.size), 4);
            putText(b, it.name, 13);
            b.push_back(it.depth);
        }
    }
    return b;
}

/// A length-prefixed .dta field of max characters, padded with blanks; lengthByte
/// overrides the length byte when not negative.
inline void putDtaField(std::vector<std::uint8_t>& b, const std::string& s, std::size_t max,
                        int lengthByte = -1) {
    assert(s.size() <= max);
    b.push_back(lengthByte >= 0 ? std::uint8_t(lengthByte) : std::uint8_t(s.size()));
    for (std::size_t i = 0; i < max; ++i)
        b.push_back(i < s.size() ? std::uint8_t(s[i]) : ' ');
}

struct DtaRecord {
    std::string name;
    std::string directory;
    std::string title;
    std::string archive; // "........" for none
    std::int32_t size;
    std::string comment;
    int commentLengthByte = -1;
};

/// One .dta record: 88 bytes (comment of 30) or 101 bytes (comment of 43).
inline std::vector<std::uint8_t> dtaRecord(const DtaRecord& r, bool longKind) {
    std::vector<std::uint8_t> b;
    putDtaField(b, r.name, 12);
    putDtaField(b, r.directory, 13);
    putDtaField(b, r.title, 11);
    putDtaField(b, r.archive, 8);
    putLe(b, std::uint32_t(r.size), 4);
    for (int i = 0; i < 5; ++i)
        b.push_back(0x5A); // not interpreted
    putDtaField(b, r.comment, longKind ? 43 : 30, r.commentLengthByte);
    return b;
}

/// The records of a .dta file, the kind's byte at offset 57 being the first record's
/// comment length: the first comment is padded to its full length.
inline std::vector<std::uint8_t> dtaFile(std::vector<DtaRecord> records, bool longKind) {
    std::vector<std::uint8_t> b;
    if (!records.empty() && records[0].commentLengthByte < 0)
        records[0].commentLengthByte = longKind ? 43 : 30;
    for (const auto& r : records) {
        auto rec = dtaRecord(r, longKind);
        b.insert(b.end(), rec.begin(), rec.end());
    }
    return b;
}

} // namespace floppex::test
