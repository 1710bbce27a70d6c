// The PDF output of floppex-cli's printing commands.
#include "cli/printoutput.h"

#include "cli/output.h"
#include "render/printqueues.h"

#include <cstdio>

namespace floppex::cli {

// Prints into memory first and delivers afterwards. The job draws on m_device, which writes
// through m_buffer into m_bytes; finish closes both and hands the bytes to the print queue or to
// writeOutput. A queue is chosen only when no PDF path is given, so m_queue being empty decides
// the way throughout. finish may run only once, and job() must not be used after it.
PdfJob::PdfJob(const PdfOptions& o, Context& ctx)
    : m_ctx(ctx), m_target(o.pdf), m_buffer(&m_bytes) {
    ensureGuiApplication();
    if (m_target.empty()) {
        m_queue = o.printer.empty() ? defaultPrintQueue().value_or("") : o.printer;
        // Construction still goes on to the end, so job() refers to a real job even without an
        // output.
        if (m_queue.empty()) {
            std::fprintf(stderr, "There is no default printer: name one with --printer NAME "
                                 "(lpstat -p lists them), or write a PDF with --pdf FILE\n");
            ctx.exitCode = kExitRefused;
        }
    }
    // The paper named, else the printer's own, else the system's.
    std::optional<PaperSize> paper = paperSizeFromName(o.page);
    if (!paper && !m_queue.empty()) paper = queuePaperSize(m_queue);
    if (!paper) paper = systemPaperSize();
    m_buffer.open(QIODevice::WriteOnly);
    m_settings = readPrintSettings(ctx.home);
    m_device = std::make_shared<PdfPrintDevice>(m_buffer, *paper, o.dpi);
    m_job = std::make_unique<PrintJob>(m_settings, ctx.port, [this] { return m_device; });
}

PdfJob::~PdfJob() {
    // After finish both are already empty and nothing happens here.
    m_job.reset();
    m_device.reset();
}

bool PdfJob::finish(bool printed, int& pages) {
    // Page count and title are read first, as the device is gone after the resets below.
    pages = m_device->pagesBegun();
    m_title = m_device->title();
    // The writer's end completes the file; only then are its bytes all in the buffer.
    m_job.reset();
    m_device.reset();
    // Nothing has reached the target yet, so a failed or cancelled job leaves an existing file
    // untouched.
    if (!printed) return false;
    if (!m_queue.empty()) {
        const QueueJob job =
            printPdfOnQueue(m_queue,
                            {reinterpret_cast<const std::uint8_t*>(m_bytes.constData()),
                             static_cast<std::size_t>(m_bytes.size())},
                            m_title);
        if (!job.ok()) {
            m_ctx.port.messageBox({"The printer did not take the job", "Error", Buttons::Ok,
                                   Icon::None, Owner::Window, m_queue + ": " + job.error});
            m_ctx.exitCode = kExitWriteFailed;
            return false;
        }
        m_jobId = job.id;
        return true;
    }
    return writeOutput(m_ctx, m_target,
                       {reinterpret_cast<const std::uint8_t*>(m_bytes.constData()),
                        static_cast<std::size_t>(m_bytes.size())},
                       "The PDF file");
}

std::string PdfJob::destination() const {
    if (m_queue.empty()) return m_target;
    // The job number stays 0 until finish has succeeded; queue "office" with job 42 gives "printer
    // office, job 42".
    return "printer " + m_queue + ", job " + std::to_string(m_jobId);
}

} // namespace floppex::cli
