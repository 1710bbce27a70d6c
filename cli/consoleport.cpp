// floppex-cli's user-interface port.
#include "cli/consoleport.h"

#include "platform/charset.h"

namespace floppex {

Answer ConsolePort::messageBox(const MessageRequest& r) {
    shown.push_back(r);
    std::string line = r.caption.empty() ? r.text : r.caption + ": " + r.text;
    if (!r.details.empty()) line += ": " + r.details;
    // Names and reasons in a message may come from a disk: control characters escaped.
    std::fprintf(stderr, "%s\n", cp1252ToUtf8(escapeControls(line)).c_str());
    switch (r.buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return okCancelAnswer;
    case Buttons::YesNo:
        return yesNoAnswer == Answer::Cancel ? Answer::No : yesNoAnswer;
    case Buttons::YesNoCancel:
        return yesNoAnswer;
    }
    return Answer::Ok;
}

} // namespace floppex
