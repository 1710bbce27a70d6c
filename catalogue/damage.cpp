// Damage maps applied to a disk's entries and told in words.
#include "catalogue/damage.h"

#include "catalogue/entrypaths.h"

namespace floppex {

namespace {

// Only 1 takes the singular, so 0 gives "0 sectors".
std::string sectorsText(std::uint32_t n) {
    return std::to_string(n) + (n == 1 ? " sector" : " sectors");
}

std::string causeText(const DiskDamage& d) {
    switch (d.cause) {
    case DamageCause::Missing:
        return sectorsText(d.sectors) + " missing";
    case DamageCause::DataError:
        return sectorsText(d.sectors) + " read with data errors";
    case DamageCause::Deleted:
        return sectorsText(d.sectors) + " marked deleted";
    case DamageCause::Fill:
        return sectorsText(d.sectors) + " holding a dumper's bad-sector fill";
    }
    // Reached only by a cause outside the cases above; the count is still told.
    return sectorsText(d.sectors);
}

// Calls each(d) for every item of damage that names entry e itself (not its archive): a
// directory through its listing or its own chain, a file through its bytes or its chain.
template <typename Each>
void forDamageNaming(const DiskRecord& disk, const FileEntry& e,
                     const std::vector<DiskDamage>& damage, Each each) {
    // The full path that damage items are compared with, such as \GAMES\PLAY.DOC. Case is ignored
    // in the comparison.
    const std::string path = std::string(disk.directoryOf(e)) + std::string(e.name.view());
    for (const DiskDamage& d : damage) {
        if (d.path.empty()) continue;
        const bool chain = d.area == DamageArea::File || d.area == DamageArea::Fat;
        if ((chain && equalsIgnoreCase(d.path, path)) ||
            (e.isDirectory() && d.area == DamageArea::Directory &&
             equalsIgnoreCase(d.path, path + "\\")))
            each(d);
    }
}

} // namespace

// One pass is enough: an archive's entry comes before its members, so its flag is already set when
// they ask for it. A member with no archive before it stays unmarked.
std::vector<bool> damagedEntries(const DiskRecord& disk, const std::vector<DiskDamage>& damage) {
    std::vector<bool> hit(static_cast<std::size_t>(disk.files.size()), false);
    if (damage.empty()) return hit;
    EntryPaths paths(disk);
    for (int i = 0; i < disk.files.size(); ++i) {
        const FileEntry& e = disk.files[i];
        if (e.isArchiveMember()) {
            const int archive = paths.archiveOf(i);
            hit[static_cast<std::size_t>(i)] =
                archive >= 0 && hit[static_cast<std::size_t>(archive)];
            continue;
        }
        bool named = false;
        forDamageNaming(disk, e, damage, [&named](const DiskDamage&) { named = true; });
        hit[static_cast<std::size_t>(i)] = named;
    }
    return hit;
}

std::string entryDamageText(const DiskRecord& disk, int entry,
                            const std::vector<DiskDamage>& damage) {
    // An entry out of range gives an empty text, the same answer as for an undamaged one.
    if (entry < 0 || entry >= disk.files.size() || damage.empty()) return {};
    const FileEntry& e = disk.files[entry];
    // Members are judged by their archive alone, so the flags of the whole disk are worked out to
    // read this one.
    if (e.isArchiveMember())
        return damagedEntries(disk, damage)[static_cast<std::size_t>(entry)]
                   ? "it lies in a damaged archive"
                   : "";
    std::string text;
    // Items are told in the order of the damage map. A File item with 2 missing sectors followed
    // by a Fat item gives "2 sectors missing; its FAT chain runs through a damaged FAT sector".
    forDamageNaming(disk, e, damage, [&text](const DiskDamage& d) {
        if (!text.empty()) text += "; ";
        if (d.area == DamageArea::Fat)
            text += "its FAT chain runs through a damaged FAT sector";
        else if (d.area == DamageArea::Directory)
            text += "its listing is uncertain: " + causeText(d);
        else
            text += causeText(d);
    });
    return text;
}

std::uint32_t damagedSectors(const std::vector<DiskDamage>& damage) {
    std::uint32_t n = 0;
    // A Fat item with a path tells of a chain running through damage and adds no sectors. With 1
    // sector for the FAT itself, 1 for the chain of \A.TXT and 3 for a file, the sum is 4.
    for (const DiskDamage& d : damage)
        if (d.area != DamageArea::Fat || d.path.empty()) n += d.sectors;
    return n;
}

std::string damageLine(const DiskDamage& d) {
    switch (d.area) {
    case DamageArea::BootSector:
        return "boot sector: " + causeText(d);
    case DamageArea::Fat:
        // Without a path the item is about the FAT itself; with one it is about the chain of the
        // file or directory named.
        if (d.path.empty()) return "FAT: " + causeText(d);
        return "the chain of " + d.path + " runs through a damaged FAT sector";
    case DamageArea::Directory:
        return "directory " + d.path + ": " + causeText(d) + ", its listing is uncertain";
    case DamageArea::File:
        return "file " + d.path + ": " + causeText(d);
    case DamageArea::FreeSpace:
        return "free space: " + causeText(d);
    }
    return causeText(d);
}

std::string damageWarning(const std::vector<DiskDamage>& damage) {
    if (damage.empty()) return {};
    // Counts File items, not distinct paths, so a file with two such items counts twice.
    int files = 0;
    for (const DiskDamage& d : damage)
        files += d.area == DamageArea::File;
    std::string text = "The image is damaged (" + sectorsText(damagedSectors(damage)) + ", " +
                       std::to_string(files) + (files == 1 ? " file" : " files") +
                       " hit); dump the disk again:";
    for (const DiskDamage& d : damage)
        text += " " + damageLine(d) + ";";
    // Each item ended in a semicolon, and there is at least one item, so this turns the last
    // semicolon into the full stop.
    text.back() = '.';
    return text;
}

} // namespace floppex
