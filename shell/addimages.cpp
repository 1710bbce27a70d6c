// The flow of Add Images: folder, progress, titles, the report of what was left out.
#include "shell/addimages.h"

#include "catalogue/damage.h"
#include "platform/charset.h"
#include "shell/framemodel.h"
#include "shell/statustexts.h"

namespace floppex {

// Turns a folder of disk images into disks of a box. addImages asks for the folder and hands the
// answer to addImagesFrom, which lists the files, reads them under a progress dialog and only then
// adds them to the box, so the steps before that can stop without touching it. The listing, the
// read and the result of the adding are kept apart because addImagesReport needs all three to tell
// what was left out.
std::optional<MessageRequest> addImagesReport(const ShelfListing& listing, const ShelfRead& read,
                                              const ShelfAdded& added, int maxLines) {
    std::vector<std::string> lines;
    for (const ShelfSkip& s : listing.unreadable)
        lines.push_back(utf8ToCp1252(s.relative) + ": " + utf8ToCp1252(s.reason));
    for (const ShelfSkip& s : added.skipped)
        lines.push_back(utf8ToCp1252(s.relative) + ": " + utf8ToCp1252(s.reason));
    // Counted before the notes on the images read join the same list, so the heading speaks of
    // failures alone: 2 unreadable, 1 skipped and 4 notes give "3 files were not added:" above 7
    // lines.
    int skipped = static_cast<int>(lines.size());
    for (const ShelfImage& image : read.images) {
        for (const std::string& note :
             {limitMessage(image.report), damageWarning(image.report.damage)})
            if (!note.empty()) lines.push_back(utf8ToCp1252(image.file.relative) + ": " + note);
        for (const MessageRequest& m : image.messages)
            lines.push_back(utf8ToCp1252(image.file.relative) + ": " + m.text);
    }
    if (lines.empty()) return std::nullopt;
    std::string text =
        skipped == 1 ? "1 file was not added:" : std::to_string(skipped) + " files were not added:";
    if (skipped == 0) text = "All images were added, with these notes:";
    text += "\n";
    int shown = 0;
    for (const std::string& line : lines) {
        // With maxLines 20, 23 lines show 20 and "... and 3 more."; exactly 20 lines end the loop
        // without that tail.
        if (shown == maxLines) {
            text += "\n\n... and " +
                    std::to_string(lines.size() - static_cast<std::size_t>(shown)) + " more.";
            break;
        }
        text += "\n" + line;
        ++shown;
    }
    return MessageRequest{text, kAddImagesCaption, Buttons::Ok, Icon::Information, Owner::Window};
}

void addImages(BoxDocument& box, UserInterfacePort& port) {
    auto answer = port.chooseImageFolder(box.frame().imageFolderChoice());
    if (answer) addImagesFrom(box, *answer, port);
}

void addImagesFrom(BoxDocument& box, const ImageFolderAnswer& choice, UserInterfacePort& port) {
    FrameModel& frame = box.frame();
    // Stored before the folder is listed, so the choice is remembered even when the folder cannot
    // be read or the run is cancelled.
    frame.imageFolderChoice() = choice;

    ShelfListing listing =
        listShelf(choice.folder, choice.recursive ? ShelfDepth::Recursive : ShelfDepth::TopOnly);
    if (!listing.status.ok()) {
        port.message("Cannot read the folder " + utf8ToCp1252(listing.status.text()),
                     kAddImagesCaption, Buttons::Ok, Icon::Stop);
        return;
    }
    // Unreadable entries alone do not stop here: the run goes on with no files to read, so that
    // the report can name them.
    if (listing.files.empty() && listing.unreadable.empty()) {
        port.message("There are no files in " + utf8ToCp1252(choice.folder), kAddImagesCaption,
                     Buttons::Ok, Icon::Information);
        return;
    }

    ShelfOptions options;
    options.titles = choice.titlesFromLabels ? ShelfTitles::Label : ShelfTitles::FileName;
    options.archives = frame.settings().archCat ? ArchiveMode::Catalogue : ArchiveMode::Skip;
    options.homeDir = frame.home();
    options.stamp = nowPacked();
    // Declared outside the block because the result is needed after the progress handle, which
    // ends with the block, before any report is shown.
    ShelfRead read;
    {
        auto progress = port.openProgress({kAddImagesCaption, "Reading the disk images...",
                                           static_cast<int>(listing.files.size())});
        read = readShelf(listing.files, options, [&progress](const ShelfProgress& p) {
            return !progress || progress->step(p.done, p.total, p.current);
        });
    }
    // Leaves before addShelfToBox, so images read up to the cancel are dropped with read.
    if (read.cancelled) {
        frame.showStatus("Add Images cancelled: no disk was added");
        return;
    }

    ShelfAdded added = addShelfToBox(box.box(), read);
    // Ends as the index of the last title added, still right because no insertion follows it; -1
    // means no title came in, and selection, view and menu stay as they are.
    int line = -1;
    for (const std::string& title : added.titles)
        line = box.titles().add(title);
    if (line >= 0) {
        box.titles().select(line);
        box.view().titlesChanged();
        box.menuUpdate();
    }
    int skipped = static_cast<int>(listing.unreadable.size() + added.skipped.size());
    frame.showStatus(imagesAddedStatus(added.added(), skipped, choice.folder));
    if (auto report = addImagesReport(listing, read, added)) port.messageBox(*report);
}

} // namespace floppex
