// The options of the commands that print into a PDF: --pdf, --page and --dpi.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace floppex::cli {

struct PdfOptions {
    std::string pdf;
    std::string printer; // a CUPS destination; with neither it nor pdf: the default one
    std::string page;    // "a4" or "letter"; empty: the printer's, else the system's paper
    int dpi = 300;
};

/// Adds --pdf, --printer (-P), --page and --dpi to a command.
void addPdfOptions(CLI::App& cmd, PdfOptions& o);
/// Adds --page alone.
void addPageOption(CLI::App& cmd, std::string& page);
/// Adds --dpi alone (the PNG of the render command).
void addDpiOption(CLI::App& cmd, int& dpi);

} // namespace floppex::cli
