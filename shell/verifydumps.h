// Storage Box | Verify Dumps...: the disks of a box that came from images checked against
// DAT files, while a progress dialog offers to cancel; the results shown, and the titles
// the DATs offer given only to the disks the user ticks.
#pragma once

#include "diskread/verify.h"
#include "shell/boxdocument.h"

namespace floppex {

/// The caption of the command's dialogs and messages.
inline constexpr const char* kVerifyDumpsCaption = "Verify Dumps";

/// The results dialog's contents for a finished run over box.
VerifyResultsRequest verifyResultsRequest(const StorageBox& box, const BoxVerification& run);

/// Asks for the DAT files, verifies the box's dumps and shows the results. The verdicts
/// are kept in the sidecar at once when the box has no unsaved changes, else with the
/// box's next save; a cancelled run changes nothing.
void verifyDumps(BoxDocument& box, UserInterfacePort& port);

} // namespace floppex
