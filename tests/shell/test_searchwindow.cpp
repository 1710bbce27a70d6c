// Search For File over the open boxes, the results window's measured columns, the way
// back from a hit to its disk, and the hits on damaged entries.
#include "catalogue/sidecar.h"
#include "shell/searchwindow.h"

#include <gtest/gtest.h>
#include <tuple>

namespace floppex {
namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<FrameModel>("/home/me", profile);
        first = open("/b/first.box", {{"Games", {"DOOM.EXE", "README.TXT"}}});
        second = open("/b/second.box", {{"Tools", {"PKZIP.EXE"}}, {"More", {"X.TXT"}}});
    }
    std::unique_ptr<BoxDocument>
    open(const std::string& path,
         const std::vector<std::pair<std::string, std::vector<std::string>>>& disks) {
        BoxCreation c;
        c.path = path;
        c.captionName = path;
        auto doc = std::make_unique<BoxDocument>(*frame, c);
        for (const auto& [title, files] : disks) {
            auto d = DiskRecord::create(title, "/h");
            for (const auto& f : files)
                d->files.append(
                    FileEntry::make(0x20, packDateTime(1994, 12, 21, 14, 5), 1234, f, 1, -1, -1));
            doc->box().disks.append(std::move(d));
        }
        return doc;
    }
    Profile profile;
    std::unique_ptr<FrameModel> frame;
    std::unique_ptr<BoxDocument> first, second;
};

TEST_F(SearchTest, EveryOpenBoxInOpeningOrderAndTheWayBackToEachHit) {
    SearchOutcome o = searchOpenBoxes(*frame, "*.exe");
    ASSERT_EQ(o.results.size(), 2u);
    EXPECT_EQ(o.results[0].boxName, "first.box");
    EXPECT_EQ(o.results[1].boxName, "second.box");
    auto place = locateHit(*frame, o.results[1]);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->box, second.get());
    EXPECT_EQ(place->diskTitle, "Tools");
    EXPECT_EQ(place->entryIndex, 0);

    SearchOutcome txt = searchOpenBoxes(*frame, "*.TXT");
    ASSERT_EQ(txt.results.size(), 2u);
    EXPECT_EQ(txt.results[1].entryIndex, 0);
    EXPECT_EQ(locateHit(*frame, txt.results[0])->entryIndex, 1);
    // A disk that lost the entry, a retitled disk and a closed box lead nowhere.
    first->box().disks[0]->files.removeAt(1);
    EXPECT_FALSE(locateHit(*frame, txt.results[0]));
    second->box().disks[1]->title = "Renamed";
    EXPECT_FALSE(locateHit(*frame, txt.results[1]));
    second.reset();
    EXPECT_FALSE(locateHit(*frame, o.results[1]));

    TextInputRequest ask = searchTextRequest();
    EXPECT_EQ(ask.caption, "");
    EXPECT_EQ(ask.prompt, "File Name (Wildcards OK) or Comments");
    EXPECT_EQ(ask.initial, "*.*");
    EXPECT_EQ(ask.size, 13u); // 12 characters
}

TEST_F(SearchTest, ColumnsAreTheWidestTextsPlusFifteen) {
    SearchOutcome o = searchOpenBoxes(*frame, "*.*");
    CharWidths one{};
    one.advance.fill(1); // a text is as wide as it is long
    one.advance['M'] = 10;
    SearchLayout l = searchLayout(o.results, DateOrder::MonthFirst, one);
    // second.box, README.TXT stored as Readme.txt, "1234 Bytes", "Dec 21,1994", "2:05 pm",
    // More (M is 10 wide).
    EXPECT_EQ(l.widths, (std::array<int, 6>{10, 10, 10, 11, 7, 13}));
    EXPECT_EQ(l.positions, (std::array<int, 7>{0, 25, 50, 75, 101, 123, 151}));
    EXPECT_EQ(l.commentWidth, 0);
    // The last column is as wide as the longest comment shown.
    DiskRecord& games = *first->box().disks[0];
    games.files[0].commentIndex =
        static_cast<std::int16_t>(games.addComment("A comment the window shows whole"));
    SearchLayout commented =
        searchLayout(searchOpenBoxes(*frame, "*.*").results, DateOrder::MonthFirst, one);
    EXPECT_EQ(commented.commentWidth, 32);
    EXPECT_EQ(searchWindowRect(frame->settings()), (Rect{0, 0, 585, 325}));
}

// A hit on an entry its disk's damage map hits is marked, as in the disk window; the same
// title and name in another box, or damage to free space alone, mark nothing.
TEST_F(SearchTest, HitsOnDamagedEntriesAreMarkedAndGetTheirColumn) {
    EXPECT_FALSE(showsDamageColumn(searchOpenBoxes(*frame, "*.exe").results));
    auto d = DiskRecord::create("Tools", "/h");
    const int root = d->directoryIndexFor("\\");
    for (const char* name : {"PKZIP.EXE", "PKUNZIP.EXE"})
        d->files.append(FileEntry::make(0x20, 0, 10, name, 1, root, -1));
    DiskFacts& f = changeFacts(first->box(), *d);
    f.damageKnown = true;
    f.damage = {{DamageArea::File, "\\PKZIP.EXE", DamageCause::Missing, 1},
                {DamageArea::FreeSpace, "", DamageCause::Missing, 4}};
    first->box().disks.append(std::move(d));

    SearchOutcome o = searchOpenBoxes(*frame, "PK*.EXE");
    ASSERT_EQ(o.results.size(), 3u);
    std::vector<std::tuple<std::string, std::string, bool>> seen;
    for (const SearchResult& r : o.results)
        seen.emplace_back(r.boxName, r.name, r.damaged);
    const std::vector<std::tuple<std::string, std::string, bool>> want = {
        {"first.box", "Pkzip.exe", true},
        {"first.box", "Pkunzip.exe", false},
        {"second.box", "Pkzip.exe", false}};
    EXPECT_EQ(seen, want);
    EXPECT_TRUE(showsDamageColumn(o.results));
    EXPECT_EQ(damageCell(o.results[0]), "damaged");
    EXPECT_EQ(damageCell(o.results[1]), "");
    // The lines the command line prints stay as they were.
    EXPECT_EQ(searchLine(o.results[0], DateOrder::MonthFirst).find("damaged"), std::string::npos);
}

TEST(SearchSummary, SaysHowManyFilesWereFound) {
    EXPECT_EQ(searchSummary("*.XYZ", 0, false),
              "No file matches \"*.XYZ\" in the open storage boxes");
    EXPECT_EQ(searchSummary("*.TXT", 1, false), "1 file found for \"*.TXT\"");
    EXPECT_EQ(searchSummary("game", 16380, true),
              "16380 files found for \"game\" (the search stopped at its limit)");
}

TEST_F(SearchTest, HitsAsTheLinesOfTheCommandLine) {
    SearchOutcome o = searchOpenBoxes(*frame, "*.exe");
    std::vector<const SearchResult*> hits = {&o.results[0], &o.results[1]};
    EXPECT_EQ(searchResultsText(hits, DateOrder::DayFirst),
              "first.box\tDoom.exe\t1234 Bytes\t21 Dec 1994\t2:05 pm\tGames\t\n"
              "second.box\tPkzip.exe\t1234 Bytes\t21 Dec 1994\t2:05 pm\tTools\t\n");
}

TEST_F(SearchTest, DraggedHitsCarryTheirPathsWhileTheirBoxIsOpen) {
    SearchOutcome o = searchOpenBoxes(*frame, "*.exe");
    std::vector<const SearchResult*> hits = {&o.results[0], &o.results[1]};
    EXPECT_EQ(draggedHitsText(*frame, hits), "Games:\\Doom.exe\nTools:\\Pkzip.exe");
    // A hit whose box is closed keeps its disk's title and its name.
    second.reset();
    EXPECT_EQ(draggedHitsText(*frame, hits), "Games:\\Doom.exe\nTools:Pkzip.exe");
}

} // namespace
} // namespace floppex
