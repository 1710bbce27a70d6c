// What floppex-cli update says about the changes it made.
#pragma once

#include "diskread/diskchanges.h"

namespace floppex::cli {

/// The counts on one line of the standard output; with lines set, then one line a change.
void printChanges(const DiskChanges& changes, bool lines);

} // namespace floppex::cli
