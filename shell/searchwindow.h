// The search results window (TSearchWindow) without its widget: Search For File over every
// open box, the window's place, the measured columns of its lines, going from a hit back
// to its disk, and the hits as text.
#pragma once

#include "listings/search.h"
#include "platform/surface.h"
#include "platform/uiport.h"
#include "shell/framemodel.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace floppex {

/// The text input of Search For File: no caption, the prompt, "*.*", at most 12 characters.
TextInputRequest searchTextRequest();

/// The whole search over the frame's open boxes, in opening order, for a text typed in
/// UTF-8, which each disk is searched for in its code page; hits on entries that their
/// disk's damage map hits are marked damaged.
SearchOutcome searchOpenBoxes(const FrameModel& frame, std::string_view utf8);

/// Marks each hit whose entry the damage map of its disk (in the open box of its path)
/// hits, as the disk window marks it.
void markDamagedHits(const FrameModel& frame, std::span<SearchResult> hits);
/// The results window has a Damage column (after the comment) only when a hit is damaged.
bool showsDamageColumn(std::span<const SearchResult> hits);
/// The Damage column's text: "damaged" or nothing.
std::string damageCell(const SearchResult& hit);

/// At (0, 0) on the screen, the frame's creation width less 15 and height less 75.
Rect searchWindowRect(const FrameSettings& settings);

/// The six measured columns (widest box name, name, size, date, time and disk title) and
/// the seven positions: the box name at 0, each next column 15 pixels after the widest
/// text of the one before.
struct SearchLayout {
    std::array<int, 6> widths{};
    std::array<int, 7> positions{};
    /// The widest comment: the last column is as wide, so no comment is cut.
    int commentWidth = 0;
};
inline constexpr int kSearchColumnGap = 15;
SearchLayout searchLayout(std::span<const SearchResult> results, DateOrder order,
                          const CharWidths& font);

/// What the window and the frame's status bar say of a search: "No file matches "X" in
/// the open storage boxes", "1 file found for "X"", "N files found for "X"" (with the
/// limit named when it stopped the search early).
std::string searchSummary(std::string_view searchText, std::size_t hits, bool partial);

/// A hit's way back into the catalogue: the open box of its path, its disk's title and the
/// entry's FileList index; none when the box is closed or the disk no longer holds the
/// entry where the hit was found.
struct HitPlace {
    BoxDocument* box = nullptr;
    std::string diskTitle;
    int entryIndex = -1;
};
std::optional<HitPlace> locateHit(const FrameModel& frame, const SearchResult& hit);

/// The hits as a drag out of the results carries them: draggedFileText of each hit whose
/// disk is still in its open box, else the disk's title and the name ("Games 3:Doom.exe");
/// one a line.
std::string draggedHitsText(const FrameModel& frame, std::span<const SearchResult* const> hits);

/// The hits as TAB-separated lines, one a hit (as floppex-cli search prints them), each
/// ending with a line feed.
std::string searchResultsText(std::span<const SearchResult* const> hits, DateOrder order);

} // namespace floppex
