// floppex-cli's side of the commands that draw: it runs floppex-cli-print in its place with
// the same arguments, so that only a command that draws loads Qt.
#include "cli/drawing.h"
#include "platform/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace floppex::cli {
namespace {

#ifndef FLOPPEX_PRINT_DIR_FROM_BIN
#define FLOPPEX_PRINT_DIR_FROM_BIN "../libexec/floppex"
#endif

// Beside this program (the build tree), else in the libexec folder of the install, found
// from this program's place so that a relocated install (dpkg -x, a DESTDIR) finds it too.
std::string printProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return kPrintProgram;
    const std::filesystem::path dir = self.parent_path();
    for (const auto& candidate :
         {dir / kPrintProgram,
          (dir / FLOPPEX_PRINT_DIR_FROM_BIN / kPrintProgram).lexically_normal()})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    return (dir / kPrintProgram).string();
}

void handOver(Context& ctx) {
    const std::string program = printProgram();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < ctx.arguments.size(); ++i)
        argv.push_back(ctx.arguments[i].data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    ::execv(program.c_str(), argv.data());
    // Only when it could not be started.
    const std::string reason = errorText(errno);
    ctx.port.messageBox({"The drawing program could not be started", "Error", Buttons::Ok,
                         Icon::None, Owner::Window, program + ": " + reason});
    ctx.exitCode = kExitWriteFailed;
}

} // namespace

void drawLabels(const LabelsOptions&, Context& ctx) {
    handOver(ctx);
}
void drawAlign(const AlignOptions&, Context& ctx) {
    handOver(ctx);
}
void drawRender(const RenderOptions&, Context& ctx) {
    handOver(ctx);
}
void drawReport(const ReportPdfOptions&, Context& ctx) {
    handOver(ctx);
}

} // namespace floppex::cli
