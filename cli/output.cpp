// The output files of floppex-cli.
#include "cli/output.h"

#include "catalogue/boxfile.h"
#include "catalogue/iconpath.h"
#include "platform/atomicfile.h"
#include "platform/charset.h"
#include "platform/filelock.h"

#include <cerrno>
#include <cstdio>

namespace floppex::cli {

// Carries a command's results out and guards its input files. A command passes its output path and
// the files it reads to outputSparesInputs before it writes, with boxInputFile and iconInputFiles
// naming files that the arguments don't show directly. The finished bytes then go through
// writeOutput. Failures are shown through ctx.port and leave their code in ctx.exitCode, which
// finishStdout may still overwrite at the end of the run.
bool writeOutput(Context& ctx, const std::string& path, std::span<const std::uint8_t> bytes,
                 const std::string& what) {
    Status s;
    if (isStdout(path)) {
        // Cleared so that an old error isn't reported as the reason; EIO stands in when the failed
        // call sets none.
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

std::string shownText(std::string_view cp1252) {
    // Escaped while each character is still one byte; the escapes are ASCII, which the conversion
    // leaves alone.
    return cp1252ToUtf8(escapeControls(cp1252));
}

bool outputSparesInputs(Context& ctx, const std::string& out,
                        const std::vector<std::string>& inputs) {
    if (out.empty() || isStdout(out)) return true;
    const std::optional<FileStamp> target = fileStamp(out);
    if (!target) return true; // a file still to be made is none of them
    for (const std::string& in : inputs) {
        const std::optional<FileStamp> input = fileStamp(in);
        // Inode numbers repeat across devices, so both must match. An input without a stamp is
        // passed over.
        if (!input || input->device != target->device || input->inode != target->inode) continue;
        std::string text = "The output ";
        text += out;
        text += " is the same file as the input ";
        text += in;
        text += "; nothing was written";
        ctx.port.message(text, "Error");
        ctx.exitCode = kExitRefused;
        return false;
    }
    return true;
}

std::string boxInputFile(const std::string& boxPath) {
    return fileStamp(boxPath) ? boxPath : dtaTwinPath(boxPath);
}

std::vector<std::string> iconInputFiles(std::span<const DiskRecord* const> disks,
                                        const std::string& homeDir) {
    std::vector<std::string> icons;
    for (const DiskRecord* d : disks)
        if (std::string path = resolveIconPath(d->iconFile.view(), homeDir); !path.empty())
            icons.push_back(std::move(path));
    return icons;
}

void finishStdout(Context& ctx) {
    errno = 0;
    // The error flag also catches an earlier failed write, after which this flush may have nothing
    // left to do and succeed.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    int err = errno ? errno : EIO;
    ctx.port.message("The standard output could not be written: " + errorText(err), "Error");
    ctx.exitCode = kExitWriteFailed;
}

} // namespace floppex::cli
