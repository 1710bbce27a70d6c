// What the printing commands of floppex-cli share: the --pdf, --page and --dpi options,
// the print job on a PDF made in memory and written through the atomic write once complete,
// and the settings files of the home directory.
#pragma once

#include "cli/context.h"
#include "cli/pdfoptions.h"
#include "printing/printjob.h"
#include "render/qtprintdevices.h"

#include <QBuffer>
#include <QByteArray>
#include <memory>
#include <string>

namespace floppex::cli {

/// A print job whose printer dialog answers with a PDF file of the options' paper and
/// resolution. The fonts and colours come from the home directory's settings files, printed
/// at their sizes whatever the resolution.
class PdfJob {
public:
    PdfJob(const PdfOptions& o, Context& ctx);
    ~PdfJob();
    PrintJob& job() { return *m_job; }
    const PrintSettings& settings() const { return m_settings; }
    /// Puts the finished file in place ("-": the standard output); false when the job
    /// failed, or (with the message and exit code 3) when the file could not be written.
    /// Pages begun are counted in pages.
    bool finish(bool printed, int& pages);

private:
    Context& m_ctx;
    std::string m_target;
    QByteArray m_bytes;
    QBuffer m_buffer;
    PrintSettings m_settings;
    std::shared_ptr<PagedPrintDevice> m_device;
    std::unique_ptr<PrintJob> m_job;
};

} // namespace floppex::cli
