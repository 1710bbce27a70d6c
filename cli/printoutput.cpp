// The PDF output of floppex-cli's printing commands.
#include "cli/printoutput.h"
#include "platform/units.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace floppex::cli {

void addPdfOptions(CLI::App& cmd, PdfOptions& o) {
    cmd.add_option("--pdf", o.pdf, "the PDF file to write")->required();
    cmd.add_option("--page", o.page, "paper: a4 or letter (default: the locale's paper, else A4)")
        ->check(CLI::IsMember({"a4", "letter", "A4", "Letter", "LETTER"}));
    addDpiOption(cmd, o.dpi);
}

void addDpiOption(CLI::App& cmd, int& dpi) {
    cmd.add_option("--dpi", dpi, "device resolution in pixels per inch (default 300)")
        ->check(CLI::Range(50, 2400));
}

PdfJob::PdfJob(const PdfOptions& o, Context& ctx) : m_ctx(ctx), m_target(o.pdf) {
    ensureGuiApplication();
    PaperSize paper =
        o.page.empty() ? localePaperSize() : paperSizeFromName(o.page).value_or(PaperSize::A4);
    std::error_code ec;
    auto target = std::filesystem::absolute(m_target, ec);
    std::string dir = (ec ? std::filesystem::path(m_target) : target).parent_path().string();
    m_temp = (std::filesystem::path(dir.empty() ? "." : dir) /
              ("." + std::filesystem::path(m_target).filename().string() + ".tmp" +
               std::to_string(::getpid())))
                 .string();
    m_settings = readPrintSettings(ctx.home, pixelsPerMillimetre(o.dpi));
    m_device = std::make_shared<PdfPrintDevice>(m_temp, paper, o.dpi);
    m_job = std::make_unique<PrintJob>(m_settings, ctx.port, [this] { return m_device; });
}

PdfJob::~PdfJob() {
    m_job.reset();
    m_device.reset();
    std::error_code ec;
    std::filesystem::remove(m_temp, ec); // left only when the job did not finish
}

bool PdfJob::finish(bool printed, int& pages) {
    pages = m_device->pagesBegun();
    m_job.reset();
    m_device.reset();
    if (!printed) return false;
    std::error_code ec;
    std::filesystem::rename(m_temp, m_target, ec);
    if (ec) {
        m_ctx.port.message("The PDF file " + m_target + " could not be written: " + ec.message(),
                           "Error");
        return false;
    }
    return true;
}

} // namespace floppex::cli
