// The PDF output of floppex-cli's printing commands.
#include "cli/printoutput.h"

#include "cli/output.h"

namespace floppex::cli {

PdfJob::PdfJob(const PdfOptions& o, Context& ctx)
    : m_ctx(ctx), m_target(o.pdf), m_buffer(&m_bytes) {
    ensureGuiApplication();
    PaperSize paper =
        o.page.empty() ? localePaperSize() : paperSizeFromName(o.page).value_or(PaperSize::A4);
    m_buffer.open(QIODevice::WriteOnly);
    m_settings = readPrintSettings(ctx.home);
    m_device = std::make_shared<PdfPrintDevice>(m_buffer, paper, o.dpi);
    m_job = std::make_unique<PrintJob>(m_settings, ctx.port, [this] { return m_device; });
}

PdfJob::~PdfJob() {
    m_job.reset();
    m_device.reset();
}

bool PdfJob::finish(bool printed, int& pages) {
    pages = m_device->pagesBegun();
    // The writer's end completes the file; only then are its bytes all in the buffer.
    m_job.reset();
    m_device.reset();
    if (!printed) return false;
    return writeOutput(m_ctx, m_target,
                       {reinterpret_cast<const std::uint8_t*>(m_bytes.constData()),
                        static_cast<std::size_t>(m_bytes.size())},
                       "The PDF file");
}

} // namespace floppex::cli
