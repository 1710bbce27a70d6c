// A message of the system as a value: its text, caption, buttons, icon and owner. Readers
// and rules hand one back; the command that called them shows it through the port.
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
    /// What lies behind the text (the file and the system's reason): the details of the
    /// message box, and the rest of the line after the text on a command line.
    std::string details = {};
    /// Labels of the Yes and No buttons when those words would not say what they do
    /// ("Overwrite", "Save As..."); empty: Yes and No.
    std::string yesLabel = {};
    std::string noLabel = {};
};

} // namespace floppex
