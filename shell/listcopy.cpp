// The Copy rule of the list windows.
#include "shell/listcopy.h"

#include <numeric>

namespace floppex {

// Decides which rows Copy takes; the overload for numbered rows hands the template a function that
// lists them all, run only when needed.
bool copiesEveryRowWithoutSelection(ListWindow window) {
    return window == ListWindow::Report;
}

std::vector<int> rowsToCopy(ListWindow window, std::vector<int> selected, int rowCount) {
    return rowsToCopy(window, std::move(selected), [rowCount] {
        // A negative count is taken as 0, because as a size_t it would become huge; 3 rows give 0,
        // 1, 2.
        std::vector<int> every(static_cast<std::size_t>(std::max(rowCount, 0)));
        std::iota(every.begin(), every.end(), 0);
        return every;
    });
}

} // namespace floppex
