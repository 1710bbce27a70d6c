// The user-interface port: every message box and modal question of the system goes
// through it, so that command logic runs headless with a scripted port in the tests.
#pragma once

#include <optional>
#include <string>

namespace floppex {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Stop, Question, Exclamation, Information };
enum class Answer { Ok, Cancel, Yes, No };
/// Which window owns a message box: none, the frame (main) window, or the window
/// whose command shows it.
enum class Owner { None, Frame, Window };

struct MessageRequest {
    std::string text;
    std::string caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Owner owner = Owner::Window;
};

/// The one-line text input dialog: the field starts with initial and takes at most
/// size - 1 characters.
struct TextInputRequest {
    std::string caption;
    std::string prompt;
    std::string initial;
    std::size_t size = 21;
};

enum class FileKind { Report, BoxOpen, Icon, BoxSave };

/// The file dialog: "Open File" (open) or "Save File As" (save), with the filter and
/// default extension of its kind, starting at path's directory with path's file name.
struct FileDialogRequest {
    FileKind kind = FileKind::BoxOpen;
    std::string path;
};

class UserInterfacePort {
public:
    virtual ~UserInterfacePort() = default;
    /// Shows a modal message box and returns the button the user chose.
    virtual Answer messageBox(const MessageRequest& request) = 0;
    /// The text input dialog: the text on OK, std::nullopt on Cancel.
    virtual std::optional<std::string> inputText(const TextInputRequest&) { return std::nullopt; }
    /// The file dialog: the chosen full path, or std::nullopt when cancelled.
    virtual std::optional<std::string> chooseFile(const FileDialogRequest&) { return std::nullopt; }

    Answer message(std::string text, std::string caption, Buttons buttons = Buttons::Ok,
                   Icon icon = Icon::None, Owner owner = Owner::Window) {
        return messageBox({std::move(text), std::move(caption), buttons, icon, owner});
    }
};

} // namespace floppex
