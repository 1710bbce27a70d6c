// The PDF options of floppex-cli's printing commands.
#include "cli/pdfoptions.h"

namespace floppex::cli {

// Binds command-line options to variables of the caller, which must outlive the parse because
// CLI11 stores the values there. An option not given leaves its variable alone, so the defaults of
// PdfOptions hold.
void addPdfOptions(CLI::App& cmd, PdfOptions& o) {
    auto* pdf = cmd.add_option("--pdf", o.pdf, "the PDF file to write (-: the standard output)");
    cmd.add_option("-P,--printer", o.printer,
                   "print on this CUPS printer (lpstat -p lists them); without --pdf and "
                   "--printer: the default printer (lpstat -d)")
        ->excludes(pdf);
    addPageOption(cmd, o.page);
    addDpiOption(cmd, o.dpi);
}

void addPageOption(CLI::App& cmd, std::string& page) {
    cmd.add_option("--page", page,
                   "paper: a4 or letter (default: the printer's paper; for a PDF the system's "
                   "paper, /etc/papersize or $PAPERSIZE, else the locale's, else A4)")
        ->check(CLI::IsMember({"a4", "letter", "A4", "Letter", "LETTER"}));
}

void addDpiOption(CLI::App& cmd, int& dpi) {
    cmd.add_option("--dpi", dpi, "device resolution in pixels per inch (default 300)")
        ->check(CLI::Range(50, 2400));
}

} // namespace floppex::cli
