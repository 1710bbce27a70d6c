// floppex-cli labels and align: their options; the drawing is in draw_labels.cpp.
#include "cli/commands.h"
#include "cli/drawing.h"
#include "printing/labelcentre.h"
#include "printing/labeltypes.h"

#include <memory>

namespace floppex::cli {

// Declares two subcommands and passes their parsed options on, registerLabels to drawLabels and
// registerAlign to drawAlign. The callbacks run after parsing, so required options are present and
// ranges checked by then. Each options object is shared with its callback because CLI11 fills it
// after the register function has returned; ctx is held by reference and must outlive the app.
void registerLabels(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "labels", "print disk labels of a box into a PDF, as the label centre's Print does");
    auto o = std::make_shared<LabelsOptions>();
    cmd->add_option("BOX", o->box, "storage-box file")->required();
    cmd->add_option("--type", o->type, "label type (label.typ of the home directory)")->required();
    cmd->add_option("--design", o->design, "label design (label.des); it must fit the type")
        ->required();
    cmd->add_option("--disk", o->disks,
                    "a disk title to print (repeatable); none: every disk. Disks print in the "
                    "label centre's alphabetical order");
    // Range accepts both ends, so 0 is rejected. When the option is absent, CLI11 leaves o->first
    // at its initial value from LabelsOptions.
    cmd->add_option("--first", o->first,
                    "first-label position, counted over the type's marked positions (default 1)")
        ->check(CLI::Range(1, kMapSize));
    cmd->add_option("--copies", o->copies, "copies per disk, 1 to 99 (default 1)")
        ->check(CLI::Range(1, kMaxCopies));
    addPdfOptions(*cmd, o->pdf);
    cmd->callback([&ctx, o] { drawLabels(*o, ctx); });
}

void registerAlign(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "align",
        "print the alignment sheet of a label type (the outlines of its labels) into a PDF");
    auto o = std::make_shared<AlignOptions>();
    cmd->add_option("--type", o->type, "label type (label.typ of the home directory)")->required();
    addPdfOptions(*cmd, o->pdf);
    cmd->callback([&ctx, o] { drawAlign(*o, ctx); });
}

} // namespace floppex::cli
