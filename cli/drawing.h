// The commands that draw: labels and align (PDF), render (PNG) and report --pdf. They need
// Qt's painting, which floppex-cli does not load so that it starts at once: it hands these
// commands to floppex-cli-print, the same program with drawing, which runs them as given.
#pragma once

#include "cli/context.h"
#include "cli/pdfoptions.h"

#include <string>
#include <vector>

namespace floppex::cli {

struct LabelsOptions {
    std::string box;
    std::string type;
    std::string design;
    std::vector<std::string> disks;
    int first = 1;
    int copies = 1;
    PdfOptions pdf;
};

struct AlignOptions {
    std::string type;
    PdfOptions pdf;
};

struct RenderOptions {
    std::string box;
    std::string design;
    std::string disk;
    std::string png;
    int dpi = 300;
};

struct ReportPdfOptions {
    std::string box;
    std::string sort;
    PdfOptions pdf;
};

// In floppex-cli-print these draw; in floppex-cli each hands its command over.
void drawLabels(const LabelsOptions& o, Context& ctx);
void drawAlign(const AlignOptions& o, Context& ctx);
void drawRender(const RenderOptions& o, Context& ctx);
void drawReport(const ReportPdfOptions& o, Context& ctx);

/// The file name of the drawing program, beside floppex-cli or in its libexec folder.
inline constexpr const char* kPrintProgram = "floppex-cli-print";

} // namespace floppex::cli
