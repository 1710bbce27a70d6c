// The user-interface port of floppex-cli: messages go to stderr as "caption: text";
// questions take a fixed answer, since nobody sits at a dialog.
#pragma once

#include "platform/uiport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace floppex {

class ConsolePort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest& r) override;

    /// The answer to Yes/No questions (default No) and OK/Cancel questions (default OK).
    Answer yesNoAnswer = Answer::No;
    Answer okCancelAnswer = Answer::Ok;
    /// Every message shown, for the exit code decisions of the commands.
    std::vector<MessageRequest> shown;
};

} // namespace floppex
