// Older boxes and Orbilog .dta catalogues built byte by byte for the tests.
#pragma once

#include "platform/datetime.h"
#include "support/lebytes.h"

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

/// One list object (type 50) of LegacyDiskRecord objects (type 101).
inline std::vector<std::uint8_t> legacyBox(const std::vector<LegacyDisk>& disks) {
    LeBytes b;
    b.u16(50).u16(disks.size()).u16(100).u16(50);
    for (const auto& d : disks) {
        // Text fields of at most 20 and 12 characters, each with its zero.
        b.u16(101).text(d.title.substr(0, 20), 21);
        b.u8(0xAA); // not interpreted
        b.u16(d.items.size()).u32(d.freeSpace);
        for (const auto& it : d.items)
            b.u8(it.attribute)
                .u32(it.dateTime)
                .u32(it.size)
                .text(it.name.substr(0, 12), 13)
                .u8(it.depth);
    }
    return b.b;
}

/// A length-prefixed .dta field of max characters, padded with blanks; lengthByte
/// overrides the length byte when not negative.
inline void putDtaField(LeBytes& b, const std::string& s, std::size_t max, int lengthByte = -1) {
    assert(s.size() <= max);
    b.u8(lengthByte >= 0 ? std::uint8_t(lengthByte) : std::uint8_t(s.size())).text(s, max, ' ');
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
    LeBytes b;
    putDtaField(b, r.name, 12);
    putDtaField(b, r.directory, 13);
    putDtaField(b, r.title, 11);
    putDtaField(b, r.archive, 8);
    b.u32(r.size).fill(5, 0x5A); // then 5 bytes not interpreted
    putDtaField(b, r.comment, longKind ? 43 : 30, r.commentLengthByte);
    return b.b;
}

/// The records of a .dta file, the kind's byte at offset 57 being the first record's
/// comment length: the first comment is padded to its full length.
inline std::vector<std::uint8_t> dtaFile(std::vector<DtaRecord> records, bool longKind) {
    LeBytes b;
    if (!records.empty() && records[0].commentLengthByte < 0)
        records[0].commentLengthByte = longKind ? 43 : 30;
    for (const auto& r : records)
        b.bytes(dtaRecord(r, longKind));
    return b.b;
}

} // namespace floppex::test
