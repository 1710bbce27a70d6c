// Search For File, the results window's columns and the way back from a hit to its disk.
#include "shell/searchwindow.h"

#include "shell/diskwindow.h"

#include <algorithm>

namespace floppex {

TextInputRequest searchTextRequest() {
    return {"", "File Name (Wildcards OK) or Comments", "*.*", kSearchTextChars + 1};
}

SearchOutcome searchOpenBoxes(const FrameModel& frame, std::string_view searchText) {
    std::vector<const StorageBox*> boxes;
    for (const BoxDocument* doc : frame.openBoxes())
        boxes.push_back(&doc->box());
    return searchBoxes(boxes, searchText, {}, frame.defaultCodePage());
}

Rect searchWindowRect(const FrameSettings& s) {
    return {0, 0, s.w - 15, s.h - 75};
}

SearchLayout searchLayout(std::span<const SearchResult> results, DateOrder order,
                          const CharWidths& font) {
    SearchLayout l;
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
    for (const SearchResult& r : results)
        l.commentWidth = std::max(l.commentWidth, font.width(r.comment));
    l.positions[0] = 0;
    for (std::size_t c = 1; c < l.positions.size(); ++c)
        l.positions[c] = l.positions[c - 1] + l.widths[c - 1] + kSearchColumnGap;
    return l;
}

std::string searchSummary(std::string_view searchText, std::size_t hits, bool partial) {
    const std::string quoted = "\"" + std::string(searchText) + "\"";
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
        if (!text.empty()) text += '\n';
        auto place = locateHit(frame, *r);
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
