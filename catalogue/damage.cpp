// Damage maps applied to a disk's entries and told in words.
#include "catalogue/damage.h"

#include "catalogue/entrypaths.h"

namespace floppex {

namespace {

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
    return sectorsText(d.sectors);
}

} // namespace

std::vector<bool> damagedEntries(const DiskRecord& disk, const std::vector<DiskDamage>& damage) {
    std::vector<bool> hit(static_cast<std::size_t>(disk.files.size()), false);
    if (damage.empty()) return hit;
    EntryPaths paths(disk);
    auto named = [&damage](const std::string& path, bool directory) {
        for (const DiskDamage& d : damage) {
            if (d.path.empty()) continue;
            const bool itsArea = directory
                                     ? d.area == DamageArea::Directory
                                     : d.area == DamageArea::File || d.area == DamageArea::Fat;
            if (itsArea && equalsIgnoreCase(d.path, path)) return true;
        }
        return false;
    };
    for (int i = 0; i < disk.files.size(); ++i) {
        const FileEntry& e = disk.files[i];
        if (e.isArchiveMember()) {
            const int archive = paths.archiveOf(i);
            hit[static_cast<std::size_t>(i)] =
                archive >= 0 && hit[static_cast<std::size_t>(archive)];
            continue;
        }
        std::string path = std::string(disk.directoryOf(e)) + std::string(e.name.view());
        hit[static_cast<std::size_t>(i)] =
            e.isDirectory() ? named(path + "\\", true) || named(path, false) : named(path, false);
    }
    return hit;
}

std::uint32_t damagedSectors(const std::vector<DiskDamage>& damage) {
    std::uint32_t n = 0;
    for (const DiskDamage& d : damage)
        if (d.area != DamageArea::Fat || d.path.empty()) n += d.sectors;
    return n;
}

std::string damageLine(const DiskDamage& d) {
    switch (d.area) {
    case DamageArea::BootSector:
        return "boot sector: " + causeText(d);
    case DamageArea::Fat:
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
    int files = 0;
    for (const DiskDamage& d : damage)
        files += d.area == DamageArea::File;
    std::string text = "The image is damaged (" + sectorsText(damagedSectors(damage)) + ", " +
                       std::to_string(files) + (files == 1 ? " file" : " files") +
                       " hit); dump the disk again:";
    for (const DiskDamage& d : damage)
        text += " " + damageLine(d) + ";";
    text.back() = '.';
    return text;
}

} // namespace floppex
