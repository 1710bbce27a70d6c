// The PDF options of floppex-cli's printing commands.
#include "cli/pdfoptions.h"

namespace floppex::cli {

void addPdfOptions(CLI::App& cmd, PdfOptions& o) {
    cmd.add_option("--pdf", o.pdf, "the PDF file to write (-: the standard output)")->required();
    cmd.add_option("--page", o.page, "paper: a4 or letter (default: the locale's paper, else A4)")
        ->check(CLI::IsMember({"a4", "letter", "A4", "Letter", "LETTER"}));
    addDpiOption(cmd, o.dpi);
}

void addDpiOption(CLI::App& cmd, int& dpi) {
    cmd.add_option("--dpi", dpi, "device resolution in pixels per inch (default 300)")
        ->check(CLI::Range(50, 2400));
}

} // namespace floppex::cli
