// The find bar's model: queries over every open box as typed, a query that does not parse,
// refining within the results, sorting by a column, the rows as lines and CSV, and boxes
// that change or close under the hits.
#include "shell/findbar.h"

#include "support/recordingprintdevice.h"
#include "support/scriptedport.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

class FindBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<FrameModel>("/home/me", profile);
        first = open("/b/first.box");
        auto games = DiskRecord::create("Games", "/h");
        games->directoryIndexFor("\\");
        int nice = games->addComment("Nice game");
        games->files.append(
            FileEntry::make(0x20, packDateTime(1994, 12, 21, 14, 5), 2000, "DOOM.EXE", 1, 0, nice));
        games->files.append(
            FileEntry::make(0x20, packDateTime(1993, 1, 2, 9, 0), 300, "README.TXT", 1, 0, -1));
        games->files.append(
            FileEntry::make(0x20, packDateTime(1995, 5, 5, 5, 5), 40, "PACK.ZIP", 1, 0, -1));
        games->files.append(
            FileEntry::make(0x60, packDateTime(1995, 5, 5, 5, 5), 10, "GAME.TXT", 1, 0, -1));
        first->box().disks.append(std::move(games));
        second = open("/b/second.box");
        auto tools = DiskRecord::create("Tools", "/h");
        tools->files.append(
            FileEntry::make(0x20, packDateTime(1990, 3, 3, 3, 3), 5000, "PKZIP.EXE", 1, -1, -1));
        tools->files.append(
            FileEntry::make(0x20, packDateTime(1991, 4, 4, 4, 4), 1, "A.TXT", 1, -1, -1));
        second->box().disks.append(std::move(tools));
    }
    std::unique_ptr<BoxDocument> open(const std::string& path) {
        BoxCreation c;
        c.path = path;
        c.captionName = path;
        return std::make_unique<BoxDocument>(*frame, c);
    }
    // The rows' names, in their order.
    std::vector<std::string> names(const FindBarModel& m) {
        std::vector<std::string> v;
        for (std::size_t r = 0; r < m.count(); ++r)
            v.push_back(m.cell(r, 1));
        return v;
    }
    Profile profile;
    std::unique_ptr<FrameModel> frame;
    std::unique_ptr<BoxDocument> first, second;
};

using Names = std::vector<std::string>;

TEST_F(FindBarTest, QueriesAsTypedOverEveryOpenBox) {
    FindBarModel m(*frame);
    EXPECT_EQ(m.setQuery(""), FindBarModel::State::Empty);
    EXPECT_EQ(m.countText(), "No files");
    EXPECT_EQ(m.setQuery("*.TXT"), FindBarModel::State::Found);
    EXPECT_EQ(names(m), (Names{"Readme.txt", "Game.txt", "A.txt"}));
    EXPECT_EQ(m.countText(), "3 files");
    EXPECT_EQ(m.cell(1, 0), "first.box");
    EXPECT_EQ(m.cell(1, 6), "\\Pack.zip\\"); // a member's folder is its archive's
    EXPECT_EQ(m.cell(2, 5), "Tools");
    // A query cut short while typing keeps the hits and says what stops it.
    EXPECT_EQ(m.setQuery("*.TXT size:>"), FindBarModel::State::Error);
    EXPECT_EQ(m.count(), 3u);
    EXPECT_EQ(m.countText(), "size: takes a size such as 100, 10K, 1.5M or 2G (at character 13)");
    EXPECT_EQ(m.setQuery("*.TXT size:>100"), FindBarModel::State::Found);
    EXPECT_EQ(names(m), (Names{"Readme.txt"}));
    EXPECT_EQ(m.countText(), "1 file");
    // A bare term is Search For File's: a name pattern (GAME has no extension) or a comment.
    EXPECT_EQ(m.setQuery("game"), FindBarModel::State::Found);
    EXPECT_EQ(names(m), (Names{"Doom.exe"}));
    EXPECT_EQ(m.setQuery("game | game.*"), FindBarModel::State::Found);
    EXPECT_EQ(names(m), (Names{"Doom.exe", "Game.txt"}));
}

TEST_F(FindBarTest, RefineLooksWithinTheResults) {
    FindBarModel m(*frame);
    EXPECT_FALSE(m.refine()); // nothing found yet
    m.setQuery("*.TXT | *.EXE");
    ASSERT_EQ(m.count(), 5u);
    ASSERT_TRUE(m.refine());
    EXPECT_EQ(m.refinements(), (std::vector<std::string>{"*.TXT | *.EXE"}));
    m.setQuery("size:<1000");
    EXPECT_EQ(names(m), (Names{"Readme.txt", "Game.txt", "A.txt"}));
    ASSERT_TRUE(m.refine());
    m.setQuery("disk:tools");
    EXPECT_EQ(names(m), (Names{"A.txt"}));
    // A refinement never reaches beyond what it refines: PACK.ZIP is no .TXT or .EXE.
    m.setQuery("ext:zip");
    EXPECT_EQ(m.count(), 0u);
    m.clearRefinements();
    EXPECT_TRUE(m.refinements().empty());
    EXPECT_EQ(names(m), (Names{"Pack.zip"}));
}

TEST_F(FindBarTest, SortedByAColumnTiesInSearchOrder) {
    FindBarModel m(*frame);
    m.setQuery("*.*");
    struct Case {
        int column;
        bool ascending;
        Names names;
    } cases[] = {
        {1, true, {"A.txt", "Doom.exe", "Game.txt", "Pack.zip", "Pkzip.exe", "Readme.txt"}},
        {2, false, {"Pkzip.exe", "Doom.exe", "Readme.txt", "Pack.zip", "Game.txt", "A.txt"}},
        {3, true, {"Pkzip.exe", "A.txt", "Readme.txt", "Doom.exe", "Pack.zip", "Game.txt"}},
        {4, true, {"Pkzip.exe", "A.txt", "Pack.zip", "Game.txt", "Readme.txt", "Doom.exe"}},
        {5, false, {"Pkzip.exe", "A.txt", "Doom.exe", "Readme.txt", "Pack.zip", "Game.txt"}},
        {-1, true, {"Doom.exe", "Readme.txt", "Pack.zip", "Game.txt", "Pkzip.exe", "A.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        m.sortBy(c.column, c.ascending);
        EXPECT_EQ(names(m), c.names);
    }
    // The order stays for the next query.
    m.sortBy(2, true);
    m.setQuery("*.TXT");
    EXPECT_EQ(names(m), (Names{"A.txt", "Game.txt", "Readme.txt"}));
}

TEST_F(FindBarTest, RowsAsLinesCsvAPrintAndTheWayBack) {
    FindBarModel m(*frame);
    m.setQuery("doom.* | pkzip.exe");
    const std::size_t rows[] = {0, 1};
    EXPECT_EQ(m.lines(rows), "first.box\tDoom.exe\t2000 Bytes\tDec 21,1994\t2:05 pm\tGames\t\\\t"
                             "Nice game\n"
                             "second.box\tPkzip.exe\t5000 Bytes\tMar 3,1990\t3:03 am\tTools\t\t\n");
    EXPECT_EQ(
        m.csv(std::span(rows).first(1)),
        "box,disk,folder,name,size,date,time,comment\n"
        "\"first.box\",\"Games\",\"\\\",\"Doom.exe\",2000,1994-12-21,14:05:00,\"Nice game\"\n");
    std::optional<SearchResult> hit = m.resultAt(1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->boxPath, "/b/second.box");
    EXPECT_EQ(hit->diskTitle, "Tools");
    EXPECT_EQ(hit->entryIndex, 0);
    EXPECT_TRUE(locateHit(*frame, *hit));

    // Printed as the report prints its rows, the query in the header.
    test::ScriptedPort port;
    auto device = std::make_shared<RecordingPrintDevice>();
    port.printDevices.push_back(device);
    ASSERT_TRUE(printFindResults(m, rows, *frame, port));
    EXPECT_EQ(device->steps(), (std::vector<std::string>{"start:Floppex Report", "page", "end"}));
    std::string text;
    for (const auto& call : device->pages()[0]->callsOf(RecordedCall::Kind::TextOut))
        text += call.text + "|";
    EXPECT_NE(text.find("Find: doom.* | pkzip.exe|"), std::string::npos) << text;
    EXPECT_NE(text.find("Doom.exe|2000 Bytes|Dec 21,1994|2:05 pm|Games|\\  Nice game|"),
              std::string::npos)
        << text;
}

TEST_F(FindBarTest, ABoxThatChangesOrClosesRunsTheQueryAgain) {
    FindBarModel m(*frame);
    m.setQuery("*.TXT");
    ASSERT_EQ(m.count(), 3u);
    EXPECT_FALSE(m.stale());
    // A disk added to a box: the rows stay readable, the next query sees it.
    auto extra = DiskRecord::create("Extra", "/h");
    extra->files.append(FileEntry::make(0x20, 0, 1, "NEW.TXT", 1, -1, -1));
    second->box().disks.append(std::move(extra));
    EXPECT_TRUE(m.stale());
    EXPECT_EQ(m.cell(0, 1), ""); // nothing is read from a changed catalogue
    EXPECT_EQ(m.setQuery("*.TXT"), FindBarModel::State::Found);
    EXPECT_EQ(names(m), (Names{"Readme.txt", "Game.txt", "A.txt", "New.txt"}));
    // A box closed under a refinement: the refinement runs again over what is open.
    ASSERT_TRUE(m.refine());
    second.reset();
    EXPECT_TRUE(m.stale());
    EXPECT_FALSE(m.resultAt(0));
    m.refresh();
    EXPECT_EQ(m.refinements(), (std::vector<std::string>{"*.TXT"}));
    m.setQuery("*");
    EXPECT_EQ(m.count(), 0u);
    m.setQuery("-readme.txt");
    EXPECT_EQ(names(m), (Names{"Game.txt"}));
}

} // namespace
} // namespace floppex
