// floppex-cli import: an older box or an Orbilog catalogue read as the box window reads it,
// written as a current-format box.
#include "catalogue/boxfile.h"
#include "catalogue/records.h"
#include "cli/commands.h"
#include "cli/openbox.h"
#include "cli/output.h"

#include <filesystem>
#include <memory>

namespace floppex::cli {
namespace {

struct ImportOptions {
    std::string source;
    std::string out;
    bool force = false;
};

void runImport(const ImportOptions& o, Context& ctx) {
    std::error_code ec;
    if (!o.force && !isStdout(o.out) && std::filesystem::exists(o.out, ec)) {
        ctx.port.message(o.out + " exists; use --force to replace it", "Error");
        ctx.exitCode = kExitRefused;
        return;
    }
    if (!outputSparesInputs(ctx, o.out, {boxInputFile(boxPathFor(o.source)), ctx.profile.path()}))
        return;
    StorageBox box;
    // The box window opens a chosen X.dta as the box X.box, whose missing file leads
    // reading to X.dta.
    if (openBox(boxPathFor(o.source), box, ctx).grade() == ReadGrade::Unreadable) return;
    // A damaged older box is written with the disks read before the fault, as Save As
    // would do in the box window; the exit code still says that the input was damaged.
    int inputCode = ctx.exitCode;
    if (isStdout(o.out)) {
        writeOutput(ctx, o.out, encodeDiskList(box.disks), "The storage box");
    } else if (saveOpenedBox(box, ctx, kExitWriteFailed, o.out)) {
        return;
    }
    if (ctx.exitCode == kExitOk) ctx.exitCode = inputCode;
}

} // namespace

void registerImport(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "import", "read an older box or an Orbilog catalogue (.dta) and write it as a box");
    auto o = std::make_shared<ImportOptions>();
    cmd->add_option("SRC", o->source, "older box, .dta file, or a .box path whose .dta twin exists")
        ->required();
    cmd->add_option("--out", o->out, "the storage box to write (-: the standard output)")
        ->required();
    cmd->add_flag("--force", o->force, "replace an existing file");
    cmd->callback([&ctx, o] { runImport(*o, ctx); });
}

} // namespace floppex::cli
