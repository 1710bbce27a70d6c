// A user-interface port for tests: answers from a script, records what was shown.
#pragma once

#include "platform/uiport.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace floppex::test {

// Stands in for the user: a dialog method stores its request in a public list and returns at once,
// without waiting for anyone. Where a choice is wanted, it takes the front of the matching answer
// queue, or a default once that queue is empty. A test therefore fills the queues before it runs a
// command and reads the request lists afterwards. Progress dialogs are separate objects that write
// their steps and their closing back into the port that opened them.
class ScriptedPort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest& r) override {
        shown.push_back(r);
        if (!answers.empty()) {
            Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        // With no scripted answer, any set other than Ok and OkCancel gets No, so a test that
        // needs Yes must queue it.
        return r.buttons == Buttons::Ok || r.buttons == Buttons::OkCancel ? Answer::Ok : Answer::No;
    }
    std::optional<std::string> inputText(const TextInputRequest& r) override {
        inputs.push_back(r);
        if (textAnswers.empty()) return std::nullopt;
        auto a = textAnswers.front();
        textAnswers.pop_front();
        return a;
    }
    std::optional<std::string> chooseFile(const FileDialogRequest& r) override {
        fileRequests.push_back(r);
        if (fileAnswers.empty()) return std::nullopt;
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }

    std::optional<AddDiskAnswer> addDiskDialog(const AddDiskRequest& r) override {
        addDiskRequests.push_back(r);
        return next(addDiskAnswers);
    }
    void freeSpaceDialog(const FreeSpaceRequest& r) override { freeSpaceRequests.push_back(r); }
    std::optional<ReportDialogChoice> reportDialog(const ReportDialogChoice& r) override {
        reportRequests.push_back(r);
        return next(reportAnswers);
    }
    std::optional<FontAnswer> chooseFont(const FontRequest& r) override {
        fontRequests.push_back(r);
        return next(fontAnswers);
    }
    std::optional<ColourAnswer> chooseColour(const ColourRequest& r) override {
        colourRequests.push_back(r);
        return next(colourAnswers);
    }
    std::shared_ptr<PrintDevice> choosePrinter(const PrintRequest& r) override {
        printRequests.push_back(r);
        // Done by hand because next() takes queues of optionals, while here a null pointer itself
        // stands for Cancel.
        if (printDevices.empty()) return nullptr;
        auto d = printDevices.front();
        printDevices.pop_front();
        return d;
    }

    std::optional<ImageFolderAnswer> chooseImageFolder(const ImageFolderRequest& r) override {
        folderRequests.push_back(r);
        return next(folderAnswers);
    }
    /// A progress dialog that records its steps and is cancelled at cancelAtStep (0: never).
    class ScriptedProgress : public ProgressDialog {
    public:
        // Keeps a reference to the port, which must therefore outlive the dialog: the destructor
        // still writes to it.
        ScriptedProgress(ScriptedPort& port) : m_port(port) {}
        // Lets a test see whether the command has released its dialog. It is one flag, not a
        // count, so with two dialogs open the first to go clears it.
        ~ScriptedProgress() override { m_port.progressOpen = false; }
        bool step(int done, int total, std::string_view current) override {
            m_port.progressSteps.push_back({done, total, std::string(current)});
            // True means go on. The step just stored is counted, so with cancelAtStep 3 the first
            // two steps return true and the third and later ones false. The count runs over all
            // dialogs of this port: if an earlier one made two steps, the next one is cancelled at
            // its first.
            return m_port.cancelAtStep == 0 ||
                   static_cast<int>(m_port.progressSteps.size()) < m_port.cancelAtStep;
        }

    private:
        ScriptedPort& m_port;
    };
    std::unique_ptr<ProgressDialog> openProgress(const ProgressRequest& r) override {
        progressRequests.push_back(r);
        progressOpen = true;
        // Called once the request is stored and progressOpen is set, but before the dialog object
        // exists, so the hook sees no steps from it.
        if (onOpenProgress) onOpenProgress();
        return std::make_unique<ScriptedProgress>(*this);
    }
    void changeListDialog(const ChangeListRequest& r) override { changeLists.push_back(r); }
    std::optional<std::vector<std::string>> chooseFiles(const FileDialogRequest& r) override {
        // Shares the request list with chooseFile() but answers from filesAnswers, so the two
        // kinds of request appear there in the order they were made.
        fileRequests.push_back(r);
        return next(filesAnswers);
    }
    std::vector<int> verifyResultsDialog(const VerifyResultsRequest& r) override {
        verifyResults.push_back(r);
        // Not a queue: the same offers are returned at every call until the test changes them.
        return verifyOffersTaken;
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
    /// Dialog answers (std::nullopt = Cancel); when they run out, Cancel.
    std::deque<std::optional<AddDiskAnswer>> addDiskAnswers;
    std::vector<AddDiskRequest> addDiskRequests;
    std::vector<FreeSpaceRequest> freeSpaceRequests;
    std::deque<std::optional<ReportDialogChoice>> reportAnswers;
    std::vector<ReportDialogChoice> reportRequests;
    std::deque<std::optional<FontAnswer>> fontAnswers;
    std::vector<FontRequest> fontRequests;
    std::deque<std::optional<ColourAnswer>> colourAnswers;
    std::vector<ColourRequest> colourRequests;
    /// The devices the print dialog gives, in order (nullptr = Cancel); when they run out,
    /// Cancel.
    std::deque<std::shared_ptr<PrintDevice>> printDevices;
    std::vector<PrintRequest> printRequests;
    std::deque<std::optional<ImageFolderAnswer>> folderAnswers;
    std::vector<ImageFolderRequest> folderRequests;
    struct Step {
        int done, total;
        std::string current;
    };
    std::vector<ProgressRequest> progressRequests;
    std::vector<Step> progressSteps;
    bool progressOpen = false;
    /// Runs when a progress dialog opens: between what a command looked at and its work.
    std::function<void()> onOpenProgress;
    int cancelAtStep = 0;
    std::vector<ChangeListRequest> changeLists;
    std::deque<std::optional<std::vector<std::string>>> filesAnswers;
    std::vector<VerifyResultsRequest> verifyResults;
    /// The offers the Verify Dumps results are closed with.
    std::vector<int> verifyOffersTaken;

private:
    // The front is copied before pop_front() destroys it. A queued std::nullopt and an empty queue
    // look the same to the caller, but only the first uses up an entry, so a Cancel can stand
    // between two real answers.
    template <class T> static std::optional<T> next(std::deque<std::optional<T>>& q) {
        if (q.empty()) return std::nullopt;
        auto a = q.front();
        q.pop_front();
        return a;
    }
};

} // namespace floppex::test
