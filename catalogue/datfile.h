// DAT files of the preservation projects (the Logiqx XML form that TOSEC, No-Intro and
// Redump style files share): which dumps are known, by name and checksums.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

struct DatRom {
    std::string name; // UTF-8
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> crc32;
    std::string md5;      // lower-case hex, empty when not given
    std::string sha1;     // lower-case hex, empty when not given
    bool badDump = false; // status="baddump" or "nodump"
};

/// A <game> or <machine>: one dump, of one or more files.
struct DatEntry {
    std::string name; // UTF-8
    std::string description;
    std::vector<DatRom> roms;
    /// Marked a bad dump: a rom's status, or a TOSEC "[b]" flag in the name.
    bool badDump() const;
};

struct DatFile {
    std::string name; // the header's name, or the file's
    std::vector<DatEntry> entries;
};

/// Reads a DAT file's bytes; a ReadError naming the line when the XML is broken or holds
/// no <datafile>.
Result<DatFile> parseDatFile(std::span<const std::uint8_t> bytes);

} // namespace floppex
