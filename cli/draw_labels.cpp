// floppex-cli labels and align drawn: the label centre's Print into a PDF, and the
// alignment sheet of a label type.
#include "cli/drawing.h"
#include "cli/openbox.h"
#include "cli/output.h"
#include "cli/printoutput.h"
#include "platform/charset.h"
#include "platform/codepage.h"
#include "printing/alignment.h"
#include "printing/labelprint.h"
#include "printing/starterlabels.h"

#include <cstdio>
#include <memory>

namespace floppex::cli {
namespace {

// Labels are printed by working a LabelCentre through the steps of its window: type, design,
// disks, first position, copies, then print(), whose plan printLabels draws into a PdfJob. The
// order matters, since the designs on offer depend on the type chosen. The alignment sheet needs
// no centre and goes from the loaded type straight to its job. Unknown names are refused with exit
// code 1 before a job exists, and both commands end their job in the same way.
int lineOf(const ListBoxModel& list, std::string_view text) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i] == text) return i;
    for (int i = 0; i < list.size(); ++i)
        if (equalsIgnoreCase(list[i], text)) return i;
    return -1;
}

// Takes text in code page 1252, so callers convert UTF-8 arguments before building a message. It
// does not end the command; the caller must return.
void refuse(Context& ctx, const std::string& text) {
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(text).c_str());
    ctx.exitCode = kExitRefused;
}

} // namespace

void drawLabels(const LabelsOptions& o, Context& ctx) {
    // Checked before anything is read or written, so the PDF cannot replace a file this command
    // depends on.
    if (!outputSparesInputs(ctx, o.pdf.pdf,
                            {boxInputFile(o.box), labelTypePath(ctx.home),
                             labelDesignPath(ctx.home), ctx.profile.path()}))
        return;
    StorageBox box;
    if (openBox(o.box, box, ctx).grade() == ReadGrade::Unreadable) return;
    // The icons the labels show are inputs too: those of every disk of the box.
    std::vector<const DiskRecord*> disks;
    for (const auto& d : box.disks)
        disks.push_back(d.get());
    // A second check, because the icon files are known only once the box is open. It covers every
    // disk, even when --disk picks a few.
    if (!outputSparesInputs(ctx, o.pdf.pdf, iconInputFiles(disks, ctx.home))) return;
    LabelCentre centre(box.disks, ctx.home, ctx.profile, ctx.port);
    centre.open();
    if (centre.labelFilesUnreadable()) {
        ctx.exitCode = kExitBadInput;
        return;
    }

    int typeLine = lineOf(centre.typeNames(), utf8ToCp1252(o.type));
    if (typeLine < 0)
        return refuse(ctx, "There is no label type \"" + utf8ToCp1252(o.type) + "\" in " +
                               labelTypePath(ctx.home));
    centre.selectType(typeLine);
    const LabelType& type = *centre.selectedType();

    int designLine = lineOf(centre.designNames(), utf8ToCp1252(o.design));
    // The list holds just the designs that fit the selected type. A name missing here but found
    // among all designs therefore exists in the wrong size, and the refusal gives both sizes.
    if (designLine < 0) {
        const LabelDesign* d = centre.designs().find(utf8ToCp1252(o.design));
        if (!d)
            return refuse(ctx, "There is no label design \"" + utf8ToCp1252(o.design) + "\" in " +
                                   labelDesignPath(ctx.home));
        return refuse(ctx, "The label design \"" + d->name.str() + "\" (" +
                               std::to_string(d->height) + " x " + std::to_string(d->width) +
                               " mm) does not fit the label type \"" + type.name.str() + "\" (" +
                               std::to_string(type.h) + " x " + std::to_string(type.w) + " mm)");
    }
    centre.selectDesign(designLine);
    if (const LabelDesign* d = centre.selectedDesign()) {
        if (std::string problem = designSizeProblem(*d); !problem.empty()) {
            ctx.port.message(problem, "Error");
            ctx.exitCode = kExitBadInput;
            return;
        }
    }

    const ListBoxModel& diskList = centre.diskList();
    // No --disk means all disks of the box.
    if (o.disks.empty()) {
        for (int i = 0; i < diskList.size(); ++i)
            centre.selectDisk(i, true);
    }
    for (const auto& title : o.disks) {
        int line = lineOf(diskList, utf8ToCp1252(title));
        if (line < 0)
            return refuse(ctx, "There is no disk \"" + utf8ToCp1252(title) + "\" in " + box.path);
        centre.selectDisk(line, true);
    }

    // --first counts the positions the grid offers, row by row.
    int marked = 0, gridBox = -1;
    // The loop runs on after the match so that marked ends as the total for the refusal. If only
    // places 0, 2 and 5 are offered, --first 2 gives gridBox 2, and --first 4 leaves it at -1 with
    // marked at 3.
    for (int i = 0; i < kMapSize; ++i)
        if (type.map[static_cast<std::size_t>(i)] && ++marked == o.first) gridBox = i;
    if (gridBox < 0)
        return refuse(ctx, "--first " + std::to_string(o.first) + ": the label type \"" +
                               type.name.str() + "\" offers " + std::to_string(marked) +
                               " first-label positions");
    centre.clickGridBox(centreid::FirstGridBox + gridBox);
    // Starts at 1 because the centre already stands at one copy: --copies 3 steps up twice.
    for (int i = 1; i < o.copies; ++i)
        centre.copiesUp();

    auto plan = centre.print(); // stores "Default Type" before the job
    if (!plan) {
        ctx.exitCode = kExitRefused;
        return;
    }
    LabelDesign* design = centre.designs().find(plan->design->name.view());
    PdfJob pdf(o.pdf, ctx);
    if (!pdf.hasOutput()) return;
    RenderContext rc{ctx.port, ctx.system.dateOrder, ctx.home};
    rc.codePageOf = boxCodePages(box, defaultCodePage(ctx.profile));
    bool printed = printLabels(pdf.job(), *plan, *design, rc);
    int pages = 0;
    // finish is called even when printing failed, as it takes that result and settles the job.
    if (!pdf.finish(printed, pages)) {
        // A code set earlier tells more than "not written", so it is kept.
        if (ctx.exitCode == kExitOk) ctx.exitCode = kExitWriteFailed;
        return;
    }
    // The summary would otherwise be mixed into the PDF on stdout.
    if (pdf.toStdout()) return;
    std::printf("%d labels on %d page%s: %s\n", static_cast<int>(plan->disks.size()) * plan->copies,
                pages, pages == 1 ? "" : "s", pdf.destination().c_str());
}

void drawAlign(const AlignOptions& o, Context& ctx) {
    if (!outputSparesInputs(ctx, o.pdf.pdf, {labelTypePath(ctx.home), ctx.profile.path()})) return;
    LabelTypeList types;
    // Comes before loading, so that label types it puts into the home directory are found by the
    // load.
    installStarterLabels(ctx.home);
    LabelFileRead read = loadLabelTypes(ctx.home, types);
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", cp1252ToUtf8(read.status.reason).c_str());
        ctx.exitCode = kExitBadInput;
        return;
    }
    const LabelType* type = types.find(utf8ToCp1252(o.type));
    if (!type)
        return refuse(ctx, "There is no label type \"" + utf8ToCp1252(o.type) + "\" in " +
                               labelTypePath(ctx.home));
    PdfJob pdf(o.pdf, ctx);
    if (!pdf.hasOutput()) return;
    bool printed = printAlignmentSheet(pdf.job(), *type);
    int pages = 0;
    if (!pdf.finish(printed, pages)) {
        if (ctx.exitCode == kExitOk) ctx.exitCode = kExitWriteFailed;
        return;
    }
    if (pdf.toStdout()) return;
    std::printf("%d outlines: %s\n", static_cast<int>(type->count), pdf.destination().c_str());
}

} // namespace floppex::cli
