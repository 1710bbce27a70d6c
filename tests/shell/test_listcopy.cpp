// Copy in the list windows: the selected rows in the order shown; with none selected the
// report copies all of its rows and the search results and duplicates nothing.
#include "shell/listcopy.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace floppex {
namespace {

TEST(ListCopy, SelectedRowsInTheirOrderElseTheWindowsRule) {
    struct Case {
        ListWindow window;
        std::vector<int> selected;
        std::vector<int> copied;
    } cases[] = {
        {ListWindow::Report, {}, {0, 1, 2}}, {ListWindow::Report, {2, 0}, {0, 2}},
        {ListWindow::SearchResults, {}, {}}, {ListWindow::SearchResults, {2, 1}, {1, 2}},
        {ListWindow::Duplicates, {}, {}},    {ListWindow::Duplicates, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        EXPECT_EQ(rowsToCopy(c.window, c.selected, 3), c.copied);
    }
    EXPECT_EQ(rowsToCopy(ListWindow::Report, {}, 0), std::vector<int>{});
}

// A tree's rows (a file, then its places) come in the order the tree shows them, and its
// every-row list is asked for only where the rule takes every row.
TEST(ListCopy, TreeRowsComeInTheOrderShown) {
    using Row = std::pair<int, int>; // (file, place + 1); 0 is the file's own row
    bool asked = false;
    auto every = [&asked] {
        asked = true;
        return std::vector<Row>{};
    };
    const std::vector<Row> selected = {{1, 2}, {0, 1}, {1, 0}, {0, 0}};
    EXPECT_EQ(rowsToCopy(ListWindow::Duplicates, selected, every),
              (std::vector<Row>{{0, 0}, {0, 1}, {1, 0}, {1, 2}}));
    EXPECT_TRUE(rowsToCopy(ListWindow::Duplicates, std::vector<Row>{}, every).empty());
    EXPECT_FALSE(asked);
    auto byPlaceFirst = [](const Row& a, const Row& b) { return a.second < b.second; };
    EXPECT_EQ(
        rowsToCopy(ListWindow::Duplicates, std::vector<Row>{{3, 1}, {4, 0}}, every, byPlaceFirst),
        (std::vector<Row>{{4, 0}, {3, 1}}));
}

} // namespace
} // namespace floppex
