// The printed report.
#include "printing/reportprint.h"

#include "listings/textforms.h"
#include "platform/charset.h"
#include "platform/codepage.h"

#include <cmath>

namespace floppex {
namespace {

// Lays out rows as text columns on numbered pages, for a collected report or for lines supplied
// one by one. Either way the job is started, the body font is selected and measured to place the
// columns, and a page header is drawn before the rows. The job carries the selected font and the
// current line between these steps, so their order matters. A row that would begin in the last 20
// mm of the page first opens a new page with its own header.
int roundMm(double v) {
    return static_cast<int>(std::lround(v));
}

// Leaves the body font selected on return, so the rows that follow need not select it again, on
// the first page or after a page break.
void pageHeader(PrintJob& job, std::string_view subject, const ReportPrintOptions& o, int page) {
    job.selectTitleFont();
    job.placeAndDraw(20, 10, " ");
    // Measured while the title font is selected, since the date is drawn in it; dividing by scaleX
    // turns pixels into millimetres.
    int dateWidthMm = roundMm(job.surface().textExtent(o.today).width / job.scaleX());
    // A date 25 mm wide on a page of 200 mm starts at 200 - 25 - 16 = 159, and the page number
    // below starts at the same column.
    int d = job.pageWidth() - dateWidthMm - 16;
    job.drawAtColumn(10, o.header);
    job.drawAtColumnAndAdvance(d, o.today);
    job.drawAtColumn(10, subject);
    job.drawAtColumnAndAdvance(d, "Page " + std::to_string(page));
    job.placeAndDraw(20, 25, " ");
    job.selectBodyFont();
}

} // namespace

// Each column width is rounded before it is added, so a column's width doesn't depend on where it
// starts. With c = 1.5 the positions are 15, 41, 64, 88, 105 and 141.
ReportColumns reportColumns(double c) {
    ReportColumns k;
    k.name = roundMm(10 * c);
    k.size = k.name + roundMm(17 * c);
    k.date = k.size + roundMm(15 * c);
    k.time = k.date + roundMm(16 * c);
    k.title = k.time + roundMm(11 * c);
    k.comment = k.title + roundMm(24 * c);
    return k;
}

bool printReport(const StorageBox& box, ReportSort key, PrintJob& job, UserInterfacePort& port,
                 const ReportPrintOptions& o) {
    auto rows = ReportRowList::forDestination(ReportDestination::Printer, key, o.memoryProbe);
    // The result is not looked at: when the list refuses a row, the rows collected up to then are
    // still printed.
    collectShownReportRows(box, rows, port, o.defaultCodePage);
    if (!job.start(kReportJobName)) return false;
    job.selectBodyFont();
    ReportColumns col = reportColumns(job.averageCharWidth() / job.scaleX());
    int page = 1;
    pageHeader(job, box.path, o, page);
    for (const ReportRow& r : rows) {
        if (job.currentLine() > job.pageHeight() - 20) {
            job.newPage();
            // Raised before the call, so the second page is numbered 2.
            pageHeader(job, box.path, o, ++page);
        }
        // A row of a disk in another code page in UTF-8, where the page draws it.
        const bool utf8 = r.codePage != kBoxCodePage && job.surface().drawsUtf8();
        const TextEncoding encoding = utf8 ? TextEncoding::Utf8 : TextEncoding::Cp1252;
        // Lives for this row alone; the page header above is drawn outside it.
        TextEncodingScope scope(job.surface(), utf8);
        job.drawAtColumn(col.name, rowText(r, r.name, encoding));
        job.drawAtColumn(col.size, sizeText(r.size));
        job.drawAtColumn(col.date, dateText(r.dateTime, o.dateOrder));
        job.drawAtColumn(col.time, timeText(r.dateTime));
        job.drawAtColumn(col.title, utf8 ? cp1252ToUtf8(r.diskTitle) : std::string(r.diskTitle));
        // A row without a comment still draws a space, because this last call is the one that
        // moves to the next line.
        job.drawAtColumnAndAdvance(col.comment, r.comment ? rowText(r, *r.comment, encoding) : " ");
    }
    return job.end();
}

bool printLines(std::string_view subject, std::size_t count, const LineSource& line, PrintJob& job,
                const ReportPrintOptions& o) {
    if (!job.start(kReportJobName)) return false;
    job.selectBodyFont();
    ReportColumns col = reportColumns(job.averageCharWidth() / job.scaleX());
    int page = 1;
    pageHeader(job, subject, o, page);
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<PrintedLine> r = line(i);
        // Skipped before the page check, so a line left out can't open a new page.
        if (!r) continue;
        if (job.currentLine() > job.pageHeight() - 20) {
            job.newPage();
            pageHeader(job, subject, o, ++page);
        }
        job.drawAtColumn(col.name, r->name);
        job.drawAtColumn(col.size, sizeText(r->size));
        job.drawAtColumn(col.date, dateText(r->dateTime, o.dateOrder));
        job.drawAtColumn(col.time, timeText(r->dateTime));
        job.drawAtColumn(col.title, r->diskTitle);
        job.drawAtColumnAndAdvance(col.comment, r->last.empty() ? std::string_view(" ") : r->last);
    }
    return job.end();
}

} // namespace floppex
