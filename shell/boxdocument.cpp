// The storage-box window's logic: title list, caption, reading, saving, closing.
#include "shell/boxdocument.h"

#include "catalogue/boxfile.h"
#include "catalogue/sidecar.h"
#include "shell/framemodel.h"

#include <algorithm>

namespace floppex {

// Keeps a box window's state in step with its box and its file. The constructor enters the
// document in the frame's list, and setUp must follow to read the file and fill the titles.
// TitleList holds its lines sorted and moves the selected index along with them. Saving rests on
// what setUp recorded: the unreadable flag sends Save to Save As, and the file mark or the stamp
// shows whether the file has changed since.
int TitleList::add(std::string title) {
    // The binary search needs the order that assign sorts by, so both must use the same
    // comparison. Adding "disk" to "DISK", "Zeta" gives index 1.
    auto pos = std::upper_bound(
        m_lines.begin(), m_lines.end(), title,
        [](const std::string& a, const std::string& b) { return compareIgnoreCase(a, b) < 0; });
    int index = static_cast<int>(pos - m_lines.begin());
    m_lines.insert(pos, std::move(title));
    if (m_selected >= index) ++m_selected;
    return index;
}

// The stable sort leaves titles that differ only in case in their incoming order, as adding them
// one by one would.
void TitleList::assign(std::vector<std::string> titles) {
    // One sort instead of an insertion per line: a box may hold thousands of disks.
    std::stable_sort(titles.begin(), titles.end(), [](const std::string& a, const std::string& b) {
        return compareIgnoreCase(a, b) < 0;
    });
    m_lines = std::move(titles);
    m_selected = -1;
}

void TitleList::removeAt(int index) {
    if (index < 0 || index >= size()) return;
    m_lines.erase(m_lines.begin() + index);
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
}

void TitleList::clear() {
    m_lines.clear();
    m_selected = -1;
}

bool TitleList::containsIgnoreCase(std::string_view title) const {
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const std::string& l) { return equalsIgnoreCase(l, title); });
}

int TitleList::indexOf(std::string_view title) const {
    for (int i = 0; i < size(); ++i)
        if (at(i) == title) return i;
    return -1;
}

std::string TitleList::selectedTitle() const {
    return m_selected >= 0 ? at(m_selected) : "";
}

// The colon counts only when there is no separator: "A:MAIN.BOX" gives "MAIN.BOX". A path that
// ends in a separator gives an empty name.
std::string fileNameOf(std::string_view path) {
    auto sep = path.find_last_of("\\/");
    if (sep != std::string_view::npos) return std::string(path.substr(sep + 1));
    auto colon = path.find(':');
    if (colon != std::string_view::npos) return std::string(path.substr(colon + 1));
    return std::string(path);
}

// Without a period the whole name is kept, as find returns npos; ".box" gives an empty caption.
std::string captionFromName(std::string_view name) {
    return std::string(name.substr(0, name.find('.')));
}

namespace {
// One shared view whose methods do nothing, so the document can call view() while no widget is
// set.
BoxView& nullView() {
    static BoxView v;
    return v;
}
} // namespace

// Reads no file. A new box starts as not clean, so canClose asks about it even when nothing was
// added. The frame is held by reference and called again in the destructor, so it must outlive the
// document.
BoxDocument::BoxDocument(FrameModel& frame, const BoxCreation& c)
    : m_frame(frame), m_creation(c), m_created(c.placement) {
    m_caption = captionFromName(c.captionName);
    // Long host paths are kept whole: cutting one would save the box to another file.
    m_box.path = boxPathFor(c.path);
    m_box.untitled = c.isNew;
    m_box.clean = !c.isNew;
    m_frame.enter(this);
}

BoxDocument::~BoxDocument() {
    m_frame.leave(this);
}

BoxView& BoxDocument::view() {
    return m_view ? *m_view : nullView();
}

// Also drops the selection, since assign resets it.
void BoxDocument::rebuildTitles() {
    std::vector<std::string> titles;
    titles.reserve(static_cast<std::size_t>(m_box.disks.size()));
    for (const auto& d : m_box.disks)
        titles.push_back(d->title.str());
    m_titles.assign(std::move(titles));
    view().titlesChanged();
}

bool BoxDocument::setUp(UserInterfacePort& port) {
    if (m_box.untitled) return true;
    // Taken before the read, so a change made while reading shows up as a different stamp later.
    m_stamp = fileStamp(m_box.path);
    BoxReadResult r = readBoxFile(m_box, {m_frame.home()});
    // A missing file does not count as unreadable, which leaves Save free to create it.
    m_fileUnreadable = r.format == BoxFormat::Unrecognised && r.fileExists;
    if (r.message) port.messageBox(*r.message);
    if (r.windowCloses) return false;
    // Disks recovered by a read that was not fully successful are listed too.
    if (!m_box.disks.empty() || r.ok()) {
        rebuildTitles();
        menuUpdate();
    }
    return true;
}

bool BoxDocument::save(UserInterfacePort& port) {
    // Checked before the lock is taken. A successful saveAs clears the flag, so the next Save
    // writes directly.
    if (m_fileUnreadable) {
        port.message(
            fileNameOf(m_box.path) +
                " could not be read when it was opened; save the box under a name of its own",
            "Floppex", Buttons::Ok, Icon::Information, Owner::Window);
        return saveAs(port);
    }
    // Held from the check to the rename, so no floppex-cli writes in between.
    Result<FileLock> lock = FileLock::acquire(m_box.path, [] { return false; });
    if (!lock) {
        port.messageBox(saveFailureMessage(m_box.path, lock.status));
        return false;
    }
    // Reset before fileChangedOnDisk, which sets it when it takes disks in.
    m_disksTakenIn = 0;
    if (fileChangedOnDisk()) {
        MessageRequest ask{fileNameOf(m_box.path) +
                               " has been changed on disk since it was read. Overwrite it and "
                               "lose those changes?",
                           "Floppex", Buttons::YesNoCancel, Icon::Question, Owner::Window};
        ask.details = m_box.path;
        ask.yesLabel = "Overwrite";
        ask.noLabel = "Save As...";
        switch (port.messageBox(ask)) {
        case Answer::Yes:
            break;
        // The lock is given up first, so it is not held while the Save As dialog waits for a name.
        case Answer::No:
            *lock = FileLock();
            return saveAs(port);
        default:
            return false;
        }
    }
    Status s = saveBox(m_box);
    if (!s.ok()) {
        port.messageBox(saveFailureMessage(m_box.path, s));
        return false;
    }
    // Renewed after the write, so the next Save does not take this one for a foreign change. A
    // sidecar failure only warns: the box file itself is written.
    m_stamp = fileStamp(m_box.path);
    if (auto warning = sidecarFailureMessage(m_box)) port.messageBox(*warning);
    return true;
}

bool BoxDocument::keepFactsNow(UserInterfacePort& port) {
    if (m_box.untitled || m_fileUnreadable || m_box.hasUnsavedChanges()) return false;
    Result<FileLock> lock = FileLock::acquire(m_box.path, [] { return false; });
    if (!lock) return false;
    // The sidecar follows the disks of the box as this window holds them: written over a
    // file another program changed, it would drop the facts of that program's disks.
    const bool asRead = m_box.fileMark ? checkBoxFile(m_box).change == BoxFileChange::None
                                       : fileStamp(m_box.path) == m_stamp;
    // Stricter than save: disks merely appended by another program also make this give up, since
    // nothing is merged here.
    if (!asRead) return false;
    // Cleared so that the warning below can only tell of this attempt.
    m_box.sidecarProblem.clear();
    (void)syncSidecar(m_box);
    if (auto warning = sidecarFailureMessage(m_box)) {
        warning->text = "The facts learnt could not be kept beside " + m_box.path + ": " +
                        m_box.sidecarProblem + ". They are kept with the next save.";
        port.messageBox(*warning);
        return false;
    }
    return true;
}

// More than a test: it may add disks to the box and lines to the title list, so save calls it
// once, with the lock held. Without a file mark only the stamps are compared, and any difference
// counts.
bool BoxDocument::fileChangedOnDisk() {
    if (!m_box.fileMark) return fileStamp(m_box.path) != m_stamp;
    // Disks that another program only appended (floppex-cli scan) are taken into the box
    // and kept by this save; any other change is one the user decides about.
    BoxFileCheck check = checkBoxFile(m_box);
    if (check.change == BoxFileChange::None) return false;
    // Copied before takeAppendedDisks gets the check, so the lines added below do not depend on
    // what it leaves there.
    std::vector<std::string> titles;
    for (const auto& d : check.appended)
        titles.push_back(d->title.str());
    // Disks that could not be taken in are treated like any other change, and the user is asked.
    if (check.change != BoxFileChange::DisksAppended || !takeAppendedDisks(m_box, check))
        return true;
    for (std::string& t : titles)
        m_titles.add(std::move(t));
    m_disksTakenIn = static_cast<int>(titles.size());
    view().titlesChanged();
    // menuUpdate makes this the active box, so it must not run for a box in the background.
    if (m_frame.activeBox() == this) menuUpdate();
    return false;
}

bool BoxDocument::saveAs(UserInterfacePort& port) {
    auto chosen = port.chooseFile({FileKind::BoxSave, m_frame.boxesFolder() + "/"});
    if (!chosen) return false;
    // The stamp, the caption and the unreadable flag change only after a successful write.
    if (Status s = saveBoxAs(m_box, *chosen); !s.ok()) {
        port.messageBox(saveFailureMessage(*chosen, s));
        return false;
    }
    m_stamp = fileStamp(m_box.path);
    if (auto warning = sidecarFailureMessage(m_box)) port.messageBox(*warning);
    m_fileUnreadable = false;
    m_caption = captionFromName(fileNameOf(*chosen));
    view().captionChanged();
    if (m_frame.activeBox() == this) menuUpdate();
    return true;
}

bool BoxDocument::canClose(UserInterfacePort& port) {
    // Only ever lowers the flag: a box already marked not clean still asks.
    if (m_box.hasUnsavedChanges()) m_box.clean = false;
    if (m_box.clean) return true;
    Answer a = port.message("Save Changes to " + fileNameOf(m_box.path) + "?", "Floppex",
                            Buttons::YesNoCancel, Icon::Question, Owner::Window);
    switch (a) {
    case Answer::Yes:
        if (m_box.untitled)
            saveAs(port);
        else
            save(port);
        // Judged by the flag rather than by what the save returned; while it is false the window
        // stays open.
        return m_box.clean;
    case Answer::No:
        m_box.clean = true;
        return true;
    default:
        return false;
    }
}

void BoxDocument::menuUpdate() {
    m_frame.setActiveBox(this);
    applyMenuUpdate(m_frame.menu(), m_box);
}

// The active box is cleared only if it is this one, so another box that became active meanwhile
// keeps its place.
void BoxDocument::deactivate() {
    applyDeactivation(m_frame.menu());
    if (m_frame.activeBox() == this) m_frame.setActiveBox(nullptr);
}

} // namespace floppex
