// A user-interface port for tests: answers from a script, records what was shown.
#pragma once

#include "dialogs/uiport.h"

#include <deque>
#include <string>
#include <vector>

namespace floppex::test {

class ScriptedPort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest& r) override {
        shown.push_back(r);
        if (!answers.empty()) {
            Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return r.buttons == Buttons::Ok || r.buttons == Buttons::OkCancel ? Answer::Ok
                                                                          : Answer::No;
    }
    std::string lastText() const { return shown.empty() ? "" : shown.back().text; }
    std::string lastCaption() const { return shown.empty() ? "" : shown.back().caption; }

    std::deque<Answer> answers;
    std::vector<MessageRequest> shown;
};

} // namespace floppex::test
