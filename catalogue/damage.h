// What a disk's damage map means for its entries and for the user: which entries are hit
// (a file's sectors, its FAT chain, or the archive it lies in), and the warning that ends a
// scan of a damaged image.
#pragma once

#include "catalogue/records.h"

#include <string>
#include <vector>

namespace floppex {

/// One flag an entry of disk: its bytes are damaged, its FAT chain is uncertain, it lies in
/// a damaged archive, or (for a directory) its listing is uncertain.
std::vector<bool> damagedEntries(const DiskRecord& disk, const std::vector<DiskDamage>& damage);

/// What the damage does to entry of disk, in words without its name, for File Information:
/// "2 sectors missing", "its FAT chain runs through a damaged FAT sector", "its listing is
/// uncertain: 1 sector missing", "it lies in a damaged archive"; several joined by "; ".
/// Empty for an entry damagedEntries leaves sound.
std::string entryDamageText(const DiskRecord& disk, int entry,
                            const std::vector<DiskDamage>& damage);

/// How many sectors the damage counts, all areas together.
std::uint32_t damagedSectors(const std::vector<DiskDamage>& damage);

/// One line for one item of a damage map: "file \GAMES\PLAY.DOC: 3 sectors missing",
/// "FAT: 1 sector with a data error", "the chain of \A.TXT runs through a damaged FAT
/// sector". Windows-1252 like the paths.
std::string damageLine(const DiskDamage& d);

/// The warning at the end of a scan of a damaged image; empty for a sound one.
std::string damageWarning(const std::vector<DiskDamage>& damage);

} // namespace floppex
