// Drive letters for the frame and the status of media that came and went.
#include "shell/drivechanges.h"

#include "platform/charset.h"

namespace floppex {

DriveLetters driveLetters(const DriveTable& drives) {
    DriveLetters out;
    out.buttons = drives.removableDrives();
    for (const Drive& d : drives.drives())
        out.all.push_back(d.letter);
    return out;
}

std::string driveChangeStatus(const DriveTable& before, const DriveTable& after) {
    // Only removable media come and go; a letter mapped to a folder stays what it is.
    auto medium = [](const DriveTable& t, char letter) -> const Drive* {
        const Drive* d = t.find(letter);
        return d && d->removable ? d : nullptr;
    };
    std::string text;
    auto say = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    for (char c = 'A'; c <= 'Z'; ++c) {
        const Drive* was = medium(before, c);
        const Drive* is = medium(after, c);
        const std::string drive = std::string("Drive ") + c + ":";
        if (is && (!was || was->path != is->path))
            say(drive + " is ready (" + utf8ToCp1252(is->path) + ")");
        else if (was && !is)
            say(drive + " was taken out");
    }
    return text;
}

} // namespace floppex
