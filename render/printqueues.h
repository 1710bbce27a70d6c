// The system's printers and paper: CUPS destinations with their options, jobs sent to a
// queue, and the paper that the system (libpaper) or the locale names.
#pragma once

#include "render/qtprintdevices.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace floppex {

/// The destination jobs go to when none is named, as `lpstat -d` shows it: the user's
/// lpoptions, $PRINTER or $LPDEST, else the server's default. Nothing when there is none.
std::optional<std::string> defaultPrintQueue();
/// The destinations the CUPS server offers.
std::vector<std::string> printQueues();
/// The paper a destination prints on unless told otherwise (its "media" option), or
/// nothing when the destination is unknown or names a paper other than A4 or Letter.
std::optional<PaperSize> queuePaperSize(const std::string& queue);
/// A paper name as libpaper, CUPS and PPDs spell it: "a4", "A4", "letter",
/// "iso_a4_210x297mm", "na_letter_8.5x11in"; nothing for any other.
std::optional<PaperSize> paperSizeFromSystemName(std::string_view name);
/// The system's paper: $PAPERSIZE, else libpaper's setting ($PAPERCONF, /etc/papersize),
/// else the locale's (LC_PAPER).
PaperSize systemPaperSize();

struct QueueJob {
    int id = 0;        // the job's number on the server; 0 when it was not accepted
    std::string error; // why, when it was not
    bool ok() const { return id > 0; }
};
/// Sends a finished PDF document to a CUPS destination as one job with this title.
QueueJob printPdfOnQueue(const std::string& queue, std::span<const std::uint8_t> pdf,
                         const std::string& title);

} // namespace floppex
