// The user-interface port: every message box and modal question of the system goes
// through it, so that command logic runs headless with a scripted port in the tests.
#pragma once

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

class UserInterfacePort {
public:
    virtual ~UserInterfacePort() = default;
    /// Shows a modal message box and returns the button the user chose.
    virtual Answer messageBox(const MessageRequest& request) = 0;

    Answer message(std::string text, std::string caption, Buttons buttons = Buttons::Ok,
                   Icon icon = Icon::None, Owner owner = Owner::Window) {
        return messageBox({std::move(text), std::move(caption), buttons, icon, owner});
    }
};

} // namespace floppex
