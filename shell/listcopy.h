// What Copy takes in the windows that list rows: the report, the search results and the
// duplicates. One rule for the three.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace floppex {

enum class ListWindow { Report, SearchResults, Duplicates };

/// Whether Copy with no row selected takes every row: the report window's rows are the
/// report, so they are copied whole; in the search results and the duplicates a Copy of
/// nothing selected copies nothing, so the clipboard keeps what it had.
bool copiesEveryRowWithoutSelection(ListWindow window);

/// The rows Copy puts on the clipboard, in the order the window shows them (shownBefore):
/// the selected ones, else, by the rule above, everyRow() or none.
template <class Row, class EveryRow, class ShownBefore = std::less<Row>>
std::vector<Row> rowsToCopy(ListWindow window, std::vector<Row> selected, EveryRow everyRow,
                            ShownBefore shownBefore = {}) {
    if (selected.empty())
        return copiesEveryRowWithoutSelection(window) ? everyRow() : std::vector<Row>{};
    std::sort(selected.begin(), selected.end(), shownBefore);
    return selected;
}

/// The same for a list of rowCount rows numbered from 0.
std::vector<int> rowsToCopy(ListWindow window, std::vector<int> selected, int rowCount);

} // namespace floppex
