// What the printing commands of floppex-cli share: the --pdf, --page and --dpi options,
// the print job on a PDF made in memory and written through the atomic write once complete,
// and the settings files of the home directory.
#pragma once

#include "cli/context.h"
#include "cli/output.h"
#include "cli/pdfoptions.h"
#include "printing/printjob.h"
#include "render/qtprintdevices.h"

#include <QBuffer>
#include <QByteArray>
#include <memory>
#include <string>

namespace floppex::cli {

/// A print job whose printer dialog answers with a PDF of the options' paper and
/// resolution, made in memory, for a file or a CUPS printer (--printer, else the default
/// printer when no file is named). The fonts and colours come from the home directory's
/// settings files, printed at their sizes whatever the resolution.
class PdfJob {
public:
    PdfJob(const PdfOptions& o, Context& ctx);
    ~PdfJob();
    /// False (with the message and exit code 1) when there is neither a file nor a printer
    /// to print on; nothing is drawn then.
    bool hasOutput() const { return !m_target.empty() || !m_queue.empty(); }
    /// Where the finished document went, for the line that says so: the file, or
    /// "printer NAME, job N".
    std::string destination() const;
    /// Nothing to say on the standard output: the document itself goes there.
    bool toStdout() const { return m_queue.empty() && isStdout(m_target); }
    PrintJob& job() { return *m_job; }
    const PrintSettings& settings() const { return m_settings; }
    /// Puts the finished file in place ("-": the standard output); false when the job
    /// failed, or (with the message and exit code 3) when the file could not be written.
    /// Pages begun are counted in pages.
    bool finish(bool printed, int& pages);

private:
    Context& m_ctx;
    std::string m_target;
    std::string m_queue;
    int m_jobId = 0;
    QByteArray m_bytes;
    QBuffer m_buffer;
    PrintSettings m_settings;
    std::shared_ptr<PdfPrintDevice> m_device;
    std::string m_title;
    std::unique_ptr<PrintJob> m_job;
};

} // namespace floppex::cli
