// A user-interface port for tests: answers from a script, records what was shown.
#pragma once

#include "dialogs/uiport.h"

#include <deque>
#include <optional>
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
    std::optional<std::string> inputText(const TextInputRequest& r) override {
        inputs.push_back(r);
        if (textAnswers.empty())
            return std::nullopt;
        auto a = textAnswers.front();
        textAnswers.pop_front();
        return a;
    }
    std::optional<std::string> chooseFile(const FileDialogRequest& r) override {
        fileRequests.push_back(r);
        if (fileAnswers.empty())
            return std::nullopt;
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }

    std::string lastText() const { return shown.empty() ? "" : shown.back().text; }
    std::string lastCaption() const { return shown.empty() ? "" : shown.back().caption; }

    /// Answers in order; when they run out: OK for OK sets, No for Yes/No sets.
    std::deque<Answer> answers;
    std::vector<MessageRequest> shown;
    /// Text input answers (std::nullopt = Cancel); when they run out, Cancel.
    std::deque<std::optional<std::string>> textAnswers;
    std::vector<TextInputRequest> inputs;
    std::deque<std::optional<std::string>> fileAnswers;
    std::vector<FileDialogRequest> fileRequests;
};

} // namespace floppex::test
