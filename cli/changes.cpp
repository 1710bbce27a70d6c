// What floppex-cli update says about the changes it made.
#include "cli/changes.h"
#include "platform/charset.h"

#include <cstdio>

namespace floppex::cli {

void printChanges(const DiskChanges& changes, bool lines) {
    std::printf("%s\n", changeSummary(changes).c_str());
    if (lines) std::fputs(cp1252ToUtf8(changeLines(changes)).c_str(), stdout);
}

} // namespace floppex::cli
