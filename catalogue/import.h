// Importing catalogues that are not current-format storage boxes: boxes of the older
// format and the two kinds of Orbilog .dta catalogue (their layout: catalogue/importformat.h).
#pragma once

#include "catalogue/records.h"
#include "catalogue/stream.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace floppex {

enum class OrbilogKind { Short88, Long101 };

/// Reads the older box format from the bytes of a box file into box, whose DiskList must
/// be empty. Disks read before a fault stay in the box; returns the stream status.
/// The disks get the default icon of homeDir and now as entry and update date; their
/// saved flags stay clear.
int convertLegacyBox(std::span<const std::uint8_t> bytes, StorageBox& box, std::string_view homeDir,
                     PackedDateTime now);
/// The same from a stream positioned at the start of the box file.
int convertLegacyBox(InStream& in, StorageBox& box, std::string_view homeDir, PackedDateTime now);

/// What an import could not take in: a box holds at most kMaxListItems disks, a disk at
/// most kMaxListItems entries.
struct ImportLeftOut {
    int disks = 0;          // disks past the box's last
    int entriesOfDisks = 0; // their entries
    int entries = 0;        // entries past a disk's last
    int fullDisks = 0;      // the disks those belong to
    bool any() const { return disks > 0 || entries > 0; }
};

/// Imports every whole record of an Orbilog catalogue into box (DiskList empty): disks in
/// the order their titles first occur, entries in file order. All disks end saved. What
/// does not fit is counted, never imported in part.
ImportLeftOut importOrbilog(std::span<const std::uint8_t> bytes, OrbilogKind kind, StorageBox& box,
                            std::string_view homeDir, PackedDateTime now);
/// "Not all of the catalogue could be imported: ..." with the counts; empty when nothing
/// was left out.
std::string importLimitMessage(const ImportLeftOut& leftOut);

/// Reads one length-prefixed .dta text field of at most maxChars characters, blanks
/// removed from its end.
std::string dtaField(const std::uint8_t* field, std::size_t maxChars);

/// The end of both imports: the box is untitled and has unsaved changes.
void finishImport(StorageBox& box);

} // namespace floppex
