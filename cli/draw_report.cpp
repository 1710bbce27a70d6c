// floppex-cli report --pdf drawn: the printed report of a box.
#include "cli/drawing.h"
#include "cli/openbox.h"
#include "cli/output.h"
#include "cli/printoutput.h"
#include "listings/textforms.h"
#include "platform/codepage.h"
#include "printing/reportprint.h"
#include "printing/reports.h"

#include <cstdio>

namespace floppex::cli {

// The report of a box is printed into a PDF, sorted by the key asked for, with the header from the
// frame settings and today's date. A box that is damaged but still readable is printed too.
void drawReport(const ReportPdfOptions& o, Context& ctx) {
    StorageBox box;
    if (openBox(o.box, box, ctx).grade() == ReadGrade::Unreadable) return;
    // A sort name that is not recognised falls back to disk order without a message.
    ReportSort key = reportSortFromName(o.sort).value_or(ReportSort::Disk);
    PdfJob pdf(o.pdf, ctx);
    if (!pdf.hasOutput()) return;
    ReportPrintOptions options{ctx.frame.catalogHeader.str(), todayText(), ctx.system.dateOrder};
    options.defaultCodePage = defaultCodePage(ctx.profile);
    bool printed = printReport(box, key, pdf.job(), ctx.port, options);
    int pages = 0;
    if (!pdf.finish(printed, pages)) {
        // Exit code 3 only if nothing earlier has set another.
        if (ctx.exitCode == kExitOk) ctx.exitCode = kExitWriteFailed;
    } else if (!pdf.toStdout())
        std::printf("%d page%s: %s\n", pages, pages == 1 ? "" : "s", pdf.destination().c_str());
}

} // namespace floppex::cli
