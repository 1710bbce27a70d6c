// The output files of floppex-cli.
#include "cli/output.h"

#include "platform/atomicfile.h"

#include <cerrno>
#include <cstdio>

namespace floppex::cli {

bool writeOutput(Context& ctx, const std::string& path, std::span<const std::uint8_t> bytes,
                 const std::string& what) {
    Status s;
    if (isStdout(path)) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0)
            s = Status::failure(status::WriteError, errorText(errno ? errno : EIO));
    } else {
        s = writeFileAtomically(path, bytes);
    }
    if (s.ok()) return true;
    ctx.port.message(what + " " + (isStdout(path) ? std::string("on the standard output") : path) +
                         " could not be written: " + s.text(),
                     "Error");
    ctx.exitCode = kExitWriteFailed;
    return false;
}

void finishStdout(Context& ctx) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    int err = errno ? errno : EIO;
    ctx.port.message("The standard output could not be written: " + errorText(err), "Error");
    ctx.exitCode = kExitWriteFailed;
}

} // namespace floppex::cli
