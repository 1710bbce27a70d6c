// File dialog set-up per file kind.
#include "platform/filedialogs.h"

#include <filesystem>

namespace floppex {

// Turns a file kind into the settings of its dialog, and a path into the folder and name the
// dialog starts with. Kinds that save ask before overwriting, while kinds that open require an
// existing file; the title follows from the save flag once the kind is set.
FileDialogSetup fileDialogSetup(FileKind kind) {
    FileDialogSetup s;
    switch (kind) {
    case FileKind::Report:
        s.filters = {{"Report Files", "*.asc"}};
        s.defaultExtension = "asc";
        s.save = true;
        s.overwritePrompt = true;
        break;
    case FileKind::BoxOpen:
        s.filters = {{"Storage Box Files", "*.box"}, {"Orbilog Catalaog Files", "*.dta"}};
        s.defaultExtension = "box";
        s.fileMustExist = true;
        break;
    case FileKind::Icon:
        s.filters = {{"Icon Files", "*.ico"}};
        s.defaultExtension = "ico";
        s.fileMustExist = true;
        break;
    case FileKind::BoxSave:
        s.filters = {{"Storage Box Files", "*.box"}};
        s.defaultExtension = "box";
        s.save = true;
        s.pathMustExist = true;
        s.overwritePrompt = true;
        break;
    case FileKind::Dat:
        s.filters = {{"DAT Files", "*.dat *.xml"}, {"All Files", "*"}};
        s.defaultExtension = "dat";
        s.fileMustExist = true;
        break;
    case FileKind::Csv:
        s.filters = {{"CSV Files", "*.csv"}};
        s.defaultExtension = "csv";
        s.save = true;
        s.pathMustExist = true;
        s.overwritePrompt = true;
        break;
    }
    s.title = s.save ? "Save File As" : "Open File";
    return s;
}

SplitPath splitDialogPath(const std::string& path) {
    std::error_code ec;
    // The added slash makes the whole current directory the folder, with an empty name; without it
    // the last folder would be taken for the name.
    std::string full = path.empty() ? std::filesystem::current_path(ec).string() + "/"
                                    : std::filesystem::absolute(path, ec).string();
    if (ec) full = path;
    auto sep = full.find_last_of('/');
    if (sep == std::string::npos) return {"", full};
    // "/tmp/a.box" gives "/tmp" and "a.box"; for "/a.box" the separator is at 0, so the root is
    // kept as "/" rather than an empty folder.
    return {sep == 0 ? "/" : full.substr(0, sep), full.substr(sep + 1)};
}

} // namespace floppex
