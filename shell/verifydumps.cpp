// The flow of Verify Dumps: DAT files, progress, results, the titles taken.
#include "shell/verifydumps.h"

#include "catalogue/sidecar.h"
#include "diskread/imageshelf.h"
#include "diskread/titles.h"
#include "platform/charset.h"
#include "shell/framemodel.h"

namespace floppex {

namespace {

// Carries one verification from the choice of DAT files to the new titles. verifyDumps fills a
// DatIndex, verifyBox judges the box's disks against it, and verifyResultsRequest turns that run
// into the text of the dialog. The run refers to disks by pointer, so the box must keep them until
// the last offer is handled. The dialog answers with positions in the offers, which ties the
// request's order to the run's. Titles are Windows-1252 in the box and UTF-8 in the request, hence
// the conversions both ways.
std::string countText(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

VerifyResultsRequest verifyResultsRequest(const StorageBox& box, const BoxVerification& run) {
    VerifyResultsRequest r;
    r.caption = kVerifyDumpsCaption;
    std::size_t verified = 0;
    for (const BoxVerification::Disk& d : run.disks) {
        VerifyResultsRequest::Row row;
        row.title = cp1252ToUtf8(d.disk->title.view());
        // A disk that was not judged has no verdict to show: its problem takes the note, the DAT
        // entry stays blank, and it still counts in the summary's total.
        if (!d.judged) {
            row.result = "not verified";
            row.note = d.problem;
        } else {
            row.result = std::string(verdictName(d.result.verdict));
            row.datEntry = d.result.entry ? d.result.entry->entry.name : "";
            row.note = d.result.note;
            verified += d.result.verdict == Verdict::Verified;
        }
        r.rows.push_back(std::move(row));
    }
    r.summary = countText(verified, "disk", "disks") + " of " +
                countText(run.disks.size(), "disk read from an image", "disks read from images") +
                " verified";
    // With 3 of 5 verified and 2 others, the summary reads "3 disks of 5 disks read from images
    // verified; 2 disks of games.box not read from an image". A path without a slash is shown
    // whole, as npos + 1 is 0.
    if (run.notFromImages > 0)
        r.summary += "; " +
                     countText(static_cast<std::size_t>(run.notFromImages), "disk", "disks") +
                     " of " + cp1252ToUtf8(box.path.substr(box.path.find_last_of('/') + 1)) +
                     " not read from an image";
    r.sets = run.sets;
    // One entry for each offer, in the run's order: verifyDumps uses the ticked positions as
    // indexes into run.offers.
    for (const BoxVerification::Offer& o : run.offers)
        r.offers.push_back({cp1252ToUtf8(o.disk->title.view()), cp1252ToUtf8(o.title)});
    return r;
}

void verifyDumps(BoxDocument& doc, UserInterfacePort& port) {
    StorageBox& box = doc.box();
    bool fromImages = false;
    for (const auto& d : box.disks)
        if (const DiskFacts* f = factsOf(box, *d); f && !f->imagePath.empty()) fromImages = true;
    if (!fromImages) {
        port.message("No disk of this box was read from a disk image: Verify Dumps checks the "
                     "images of disks against DAT files.",
                     kVerifyDumpsCaption, Buttons::Ok, Icon::Information);
        return;
    }
    auto dats = port.chooseFiles({FileKind::Dat, doc.frame().home() + "/"});
    if (!dats || dats->empty()) return;
    DatIndex index;
    // The first DAT file that cannot be read ends the command, before any disk is verified.
    for (const std::string& path : *dats)
        if (Status s = addDatFile(index, path); !s.ok()) {
            port.message("Cannot read the DAT file " + utf8ToCp1252(path) + ": " +
                             utf8ToCp1252(s.text()),
                         kVerifyDumpsCaption, Buttons::Ok, Icon::Stop);
            return;
        }

    BoxVerification run;
    {
        // The block ends the progress object's life before the results dialog opens. Without a
        // progress object the callback returns true each time, so the run goes on.
        auto progress = port.openProgress({kVerifyDumpsCaption, "Reading the disk images...", 0});
        run = verifyBox(box, index, defaultShelfJobs(),
                        [&progress](std::size_t done, std::size_t total) {
                            return !progress || progress->step(static_cast<int>(done),
                                                               static_cast<int>(total), "");
                        });
    }
    // Must come before keepFactsNow, or a cancelled run would have its verdicts kept.
    if (run.cancelled) {
        doc.frame().showStatus("Verify Dumps cancelled: nothing was changed");
        return;
    }
    // A box as its file holds it keeps the verdicts at once; any other keeps them with its
    // next save.
    if (!doc.keepFactsNow(port)) box.clean = false;

    VerifyResultsRequest request = verifyResultsRequest(box, run);
    doc.frame().showStatus(utf8ToCp1252(request.summary));
    std::vector<int> taken = port.verifyResultsDialog(request);
    int retitled = 0;
    for (int i : taken) {
        if (i < 0 || i >= static_cast<int>(run.offers.size())) continue;
        const BoxVerification::Offer& offer = run.offers[static_cast<std::size_t>(i)];
        std::string title;
        // Checked against the box as the earlier offers left it, so a title just given to one disk
        // counts for the next.
        if (checkNewTitle(box, offer.title, title) != TitleCheck::Ok) {
            port.message(offer.disk->title.str() + " keeps its title: the box has a disk titled " +
                             offer.title,
                         kVerifyDumpsCaption, Buttons::Ok, Icon::Exclamation);
            continue;
        }
        // The list is searched by the old title, so this has to happen before the disk is renamed;
        // afterwards the old line would not be found and would stay.
        const int line = doc.titles().indexOf(offer.disk->title.view());
        if (line >= 0) doc.titles().removeAt(line);
        offer.disk->title = title;
        // Marks the disk itself as changed, so that the save writes the box anew instead of only
        // appending new disks.
        offer.disk->saved = false;
        box.clean = false;
        doc.titles().select(doc.titles().add(title));
        ++retitled;
    }
    // The view and menu are refreshed once, after all renames; with none, the summary stays in the
    // status bar.
    if (retitled > 0) {
        doc.view().titlesChanged();
        doc.menuUpdate();
        doc.frame().showStatus(countText(static_cast<std::size_t>(retitled), "disk", "disks") +
                               " given the title the DAT offers");
    }
}

} // namespace floppex
