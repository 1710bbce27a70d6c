// floppex-cli render: its options; the drawing is in draw_render.cpp.
#include "cli/commands.h"
#include "cli/drawing.h"

#include <memory>

namespace floppex::cli {

// Declares the subcommand's options and hands them to drawRender once parsing has succeeded. The
// options object is shared with the callback, since CLI11 fills it after this function returns,
// and ctx must outlive the app.
void registerRender(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "render", "draw one label of a design for a disk, at real size on white, into a PNG");
    auto o = std::make_shared<RenderOptions>();
    cmd->add_option("BOX", o->box, "storage-box file")->required();
    cmd->add_option("--design", o->design, "label design (label.des of the home directory)")
        ->required();
    cmd->add_option("--disk", o->disk, "title of the disk")->required();
    cmd->add_option("--png", o->png, "the PNG file to write (-: the standard output)")->required();
    addDpiOption(*cmd, o->dpi);
    cmd->callback([&ctx, o] { drawRender(*o, ctx); });
}

} // namespace floppex::cli
