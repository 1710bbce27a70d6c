// Search For File, the results window's columns and the way back from a hit to its disk.
#include "shell/searchwindow.h"

#include "catalogue/damage.h"
#include "catalogue/sidecar.h"
#include "shell/diskwindow.h"

#include <algorithm>

namespace floppex {

// Runs a file search over the open boxes and turns its hits into a damage mark, column positions,
// a summary and text to drag or copy. A hit refers to its entry by box path, disk title and entry
// index and not by pointer, so it can outlive changes to the catalogue. Code that needs the entry
// again looks it up by these in the frame's open boxes, and has to allow for its being gone.
TextInputRequest searchTextRequest() {
    TextInputRequest r{"", "File Name (Wildcards OK) or Comments", "*.*", kSearchTextChars + 1};
    // Typed as a user writes it: a Cyrillic or Central European name is found on the disks
    // whose code page holds it.
    r.utf8 = true;
    return r;
}

SearchOutcome searchOpenBoxes(const FrameModel& frame, std::string_view utf8) {
    SearchRun run = SearchRun::forUtf8(utf8);
    // The code pages are set before the first box is searched, as they decide how each disk's
    // names are compared.
    run.readInCodePages(frame.defaultCodePage());
    // A false result ends the loop, but finish() still runs and the hits found so far are marked
    // and returned.
    for (const BoxDocument* doc : frame.openBoxes())
        if (!run.search(doc->box())) break;
    SearchOutcome outcome = run.finish();
    markDamagedHits(frame, outcome.results);
    return outcome;
}

void markDamagedHits(const FrameModel& frame, std::span<SearchResult> hits) {
    // Hits come disk by disk: the flags of one disk serve its hits that follow.
    const std::string* lastPath = nullptr;
    // Set together with lastPath, so it is not null once the test below gets as far as reading it.
    // Both point into hits, whose elements stay in place during the loop.
    const std::string* lastTitle = nullptr;
    std::vector<bool> flags;
    for (SearchResult& hit : hits) {
        if (!lastPath || *lastPath != hit.boxPath || *lastTitle != hit.diskTitle) {
            lastPath = &hit.boxPath;
            lastTitle = &hit.diskTitle;
            // Emptied first, so that a disk that is not found or has no known damage leaves no
            // flags of the previous disk behind.
            flags.clear();
            for (const BoxDocument* doc : frame.openBoxes()) {
                if (doc->box().path != hit.boxPath) continue;
                const DiskRecord* disk = doc->box().findDiskExact(hit.diskTitle);
                const DiskFacts* facts = disk ? factsOf(doc->box(), *disk) : nullptr;
                if (facts && facts->damageKnown) flags = damagedEntries(*disk, facts->damage);
                break;
            }
        }
        const auto entry = static_cast<std::size_t>(hit.entryIndex);
        // A negative index turns into a huge number in the cast, so its sign is tested on the
        // original value. An entry beyond the flags counts as undamaged.
        hit.damaged = hit.entryIndex >= 0 && entry < flags.size() && flags[entry];
    }
}

bool showsDamageColumn(std::span<const SearchResult> hits) {
    return std::any_of(hits.begin(), hits.end(), [](const SearchResult& h) { return h.damaged; });
}

std::string damageCell(const SearchResult& hit) {
    return hit.damaged ? "damaged" : "";
}

// The default frame of 600 by 400 gives 585 by 325.
Rect searchWindowRect(const FrameSettings& s) {
    return {0, 0, s.w - 15, s.h - 75};
}

SearchLayout searchLayout(std::span<const SearchResult> results, DateOrder order,
                          const CharWidths& font) {
    SearchLayout l;
    // With no results the widths stay 0 and the columns stand at 0, 15, 30 and so on up to 90.
    for (const SearchResult& r : results)
        for (int c = 0; c < 6; ++c) {
            int& widest = l.widths[static_cast<std::size_t>(c)];
            // The name, title and box texts are the result's own; only the three number
            // forms are made for measuring.
            int w = c == 0   ? font.width(r.boxName)
                    : c == 1 ? font.width(r.name)
                    : c == 5 ? font.width(r.diskTitle)
                             : font.width(searchCell(r, c, order));
            widest = std::max(widest, w);
        }
    // Comments are measured apart from the six widths because no column follows them to be moved.
    for (const SearchResult& r : results)
        l.commentWidth = std::max(l.commentWidth, font.width(r.comment));
    l.positions[0] = 0;
    for (std::size_t c = 1; c < l.positions.size(); ++c)
        l.positions[c] = l.positions[c - 1] + l.widths[c - 1] + kSearchColumnGap;
    return l;
}

std::string searchSummary(std::string_view searchText, std::size_t hits, bool partial) {
    const std::string quoted = "\"" + std::string(searchText) + "\"";
    // Returns before partial is looked at, so a search stopped without hits does not name the
    // limit.
    if (hits == 0) return "No file matches " + quoted + " in the open storage boxes";
    std::string text =
        std::to_string(hits) + (hits == 1 ? " file" : " files") + " found for " + quoted;
    if (partial) text += " (the search stopped at its limit)";
    return text;
}

std::optional<HitPlace> locateHit(const FrameModel& frame, const SearchResult& hit) {
    for (BoxDocument* doc : frame.openBoxes()) {
        if (doc->box().path != hit.boxPath) continue;
        const DiskRecord* d = doc->box().findDiskExact(hit.diskTitle);
        // The index alone is not enough: after the disk has changed, another file may stand at it,
        // so the name must match as well.
        if (!d || hit.entryIndex < 0 || hit.entryIndex >= d->files.size() ||
            d->files[hit.entryIndex].name.view() != hit.name)
            return std::nullopt;
        return HitPlace{doc, hit.diskTitle, hit.entryIndex};
    }
    return std::nullopt;
}

std::string draggedHitsText(const FrameModel& frame, std::span<const SearchResult* const> hits) {
    std::string text;
    for (const SearchResult* r : hits) {
        // The line feed goes between hits, with none after the last, unlike searchResultsText,
        // which ends every line with one.
        if (!text.empty()) text += '\n';
        auto place = locateHit(frame, *r);
        // HitPlace holds the disk's title, so the disk is looked up once more for its record.
        const DiskRecord* disk =
            place ? place->box->box().findDiskExact(place->diskTitle) : nullptr;
        text += disk ? draggedFileText(*disk, place->entryIndex) : r->diskTitle + ":" + r->name;
    }
    return text;
}

std::string searchResultsText(std::span<const SearchResult* const> hits, DateOrder order) {
    std::string text;
    for (const SearchResult* r : hits) {
        text += searchLine(*r, order);
        text += '\n';
    }
    return text;
}

} // namespace floppex
