// floppex-cli report: the report of a box sorted by one key, as the lines of the report
// file on stdout or written to a file.
#include "cli/commands.h"
#include "cli/drawing.h"
#include "cli/openbox.h"
#include "cli/output.h"
#include "listings/textforms.h"
#include "platform/charset.h"
#include "platform/codepage.h"
#include "printing/reports.h"

#include <cstdio>
#include <memory>

namespace floppex::cli {
namespace {

// Sends the report of one box to one of three places: drawReport for a PDF or printer,
// writeReportFile for a named file, or UTF-8 lines on stdout. registerReport lets CLI11 fill a
// ReportOptions, and runReport then tries the destinations in that order. The output path is
// checked against the inputs before the box is opened.
struct ReportOptions {
    std::string box;
    std::string sort = "disk";
    std::string out;
    PdfOptions pdf;
};

void runReport(const ReportOptions& o, Context& ctx) {
    // One check covers the run, because --pdf and --out exclude each other.
    if (!outputSparesInputs(ctx, o.pdf.pdf.empty() ? o.out : o.pdf.pdf,
                            {boxInputFile(o.box), ctx.profile.path()}))
        return;
    if (!o.pdf.pdf.empty() || !o.pdf.printer.empty())
        return drawReport({o.box, o.sort, o.pdf}, ctx);
    StorageBox box;
    // Only an unreadable box stops the report; lesser damage still prints what was read.
    if (openBox(o.box, box, ctx).grade() == ReadGrade::Unreadable) return;
    ReportSort key = reportSortFromName(o.sort).value_or(ReportSort::Disk);
    // A "-" given to --out falls through to the stdout lines below.
    if (!o.out.empty() && !isStdout(o.out)) {
        if (!writeReportFile(box, key, o.out, ctx.system.dateOrder, ctx.port))
            ctx.exitCode = kExitWriteFailed;
        return;
    }
    // On the terminal in UTF-8, each disk's texts read in its code page; the report file
    // (--out) keeps the box's bytes.
    auto rows = ReportRowList::forDestination(ReportDestination::File, key);
    collectShownReportRows(box, rows, ctx.port, defaultCodePage(ctx.profile));
    std::string text;
    for (const ReportRow& r : rows)
        text += reportFileLineUtf8(r, ctx.system.dateOrder);
    // Written by length, so a zero byte in a text would not cut the output short.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

void registerReport(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "report", "report every file of a box (size not 0) sorted by disk, name, extension, "
                  "size or date; the lines of the report file");
    auto o = std::make_shared<ReportOptions>();
    cmd->add_option("BOX", o->box, "storage-box file")->required();
    cmd->add_option("--sort", o->sort, "sort key (default disk)")
        ->check(CLI::IsMember({"disk", "name", "ext", "size", "date"}));
    auto* out = cmd->add_option(
        "--out", o->out, "write the report file (.asc) here (-: the standard output, the default)");
    auto* pdf = cmd->add_option("--pdf", o->pdf.pdf, "print the report into this PDF file instead")
                    ->excludes(out);
    // CLI11 makes an exclusion mutual, so naming the other two here is enough.
    cmd->add_option("-P,--printer", o->pdf.printer,
                    "print the report on this CUPS printer instead (lpstat -p lists them)")
        ->excludes(out)
        ->excludes(pdf);
    addPageOption(*cmd, o->pdf.page);
    addDpiOption(*cmd, o->pdf.dpi);
    cmd->callback([&ctx, o] { runReport(*o, ctx); });
}

} // namespace floppex::cli
