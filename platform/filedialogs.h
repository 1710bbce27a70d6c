// The file dialog's set-up for each kind of file: title, filters, default extension and
// flags, and how a given path splits into the folder shown first and the name offered.
#pragma once

#include "platform/uiport.h"

#include <string>
#include <utility>
#include <vector>

namespace floppex {

struct FileDialogSetup {
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters; // description, pattern
    std::string defaultExtension;
    bool save = false;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool overwritePrompt = false;
};

FileDialogSetup fileDialogSetup(FileKind kind);

struct SplitPath {
    std::string directory;
    std::string fileName;
};
/// Makes path absolute (against the current directory) and splits it at its last
/// separator; a path ending in a separator gives an empty name.
SplitPath splitDialogPath(const std::string& path);

} // namespace floppex
