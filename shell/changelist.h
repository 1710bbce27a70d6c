// The list of what an update changed, as the dialog after Manual and Auto Update shows it.
#pragma once

#include "diskread/diskchanges.h"
#include "platform/systemsettings.h"
#include "platform/uiport.h"

#include <string_view>

namespace floppex {

/// Caption "Changes to <title>", the counts, and a row a change: "Added", "Removed",
/// "Changed" or "Comment without a file", the folder, the name, and the size and date (both
/// readings' for a changed file) or the comment left behind.
ChangeListRequest changeListRequest(std::string_view title, const DiskChanges& changes,
                                    DateOrder order);

} // namespace floppex
