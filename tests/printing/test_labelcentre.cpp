// The label centre model: opening, refresh and the grid, copies, the Label Type and Label
// Design commands with their messages and loops, Print's arithmetic, OK and Cancel.
#include "printing/labelcentre.h"
#include "printing/starterlabels.h"
#include "support/labelbytes.h"
#include "support/labelsheet.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace floppex;
using namespace floppex::test;

namespace {

// Drives the label centre without a window, and tests the arithmetic that places labels on a page.
// Fixture writes the label files and win.ini to a temporary home, opens a LabelCentre on them and
// stands in for the user. A test first queues answers in the port and scripts for the Sheet Design
// dialog, then runs a command, because the command takes them while it runs. It then reads the
// lists, the First Label grid, the messages shown and the saved files.
const Bytes R_90 = {0x87, 0, 0, 0, 0, 0x34}; // 1.40625 * 64

/// "3.5 Disk" (3 x 18, h 25 w 63), "Avery" (2 x 12, h 30 w 63), "Wide" (2 x 10, h 50 w 89);
/// none of them draws a warning in Sheet Design.
Bytes threeTypeFile() {
    // The sizes decide which designs of twoDesignFile are offered: "Empty" fits 25 x 63, "Disk"
    // (51 x 90) fits 50 x 89, and nothing fits 30 x 63. The map of "Wide" is written out for five
    // rows only, so the third column and the whole sixth row show grey in the grid.
    return listOf(1016, 3, 10, 5,
                  {typeRecord("3.5 Disk", 3, 18, R_25_4, R_70, 25, 63, R_12_7, R_6, 2, kMapAll),
                   typeRecord("Avery", 2, 12, R_30, R_63_5, 30, 63, R_10, R_6, 0, kMapTwoAcross),
                   typeRecord("Wide", 2, 10, R_70, R_90, 50, 89, R_10, R_10, 0,
                              {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0})});
}

// Holds everything a LabelCentre works with. The centre is declared last and so is destroyed
// first, while the disks, port and profile it was given still exist. The hooks capture this, so a
// Fixture must stay where it was built.
struct Fixture {
    TempDir home;
    Profile profile;
    DiskList disks{100, 50};
    ScriptedPort port;
    LabelCentreHooks hooks;
    // Names of the designs handed to openDesigner, in order of opening.
    std::vector<std::string> designerOpened;
    // Names of the designs reported to designRemoved. Copies of the names are kept, so they can be
    // compared after the designs themselves are gone.
    std::vector<std::string> removed;
    /// Answers for the Sheet Design dialogs, one function per opening.
    std::vector<std::function<void(SheetDesign&)>> sheetScripts;
    std::unique_ptr<LabelCentre> centre;

    // With files set to false the home has no label.typ or label.des, and open() falls back on the
    // starter sheets and designs.
    explicit Fixture(const std::string& profileText = "[intl]\nimeasure=0\n", bool files = true) {
        if (files) {
            home.write("label.typ", threeTypeFile());
            home.write("label.des", twoDesignFile());
        }
        profile = Profile(home.write("win.ini", profileText));
        for (const char* t : {"Disk 2", "disk 1", "Backup"})
            disks.append(DiskRecord::create(t, home.path()));
        hooks.openDesigner = [this](LabelDesign& d) { designerOpened.push_back(d.name.str()); };
        hooks.designRemoved = [this](const LabelDesign& d) { removed.push_back(d.name.str()); };
        hooks.runSheetDesign = [this](SheetDesign& d) {
            // A fatal assertion returns from this function only: the dialog then ends without a
            // button pressed, and the test goes on, marked as failed.
            ASSERT_FALSE(sheetScripts.empty()) << "an unexpected Sheet Design dialog";
            // The script is copied before it is erased, as erasing destroys the stored one. Taking
            // it off before it runs lets a command that opens the dialog again find the next
            // script at the front.
            auto script = sheetScripts.front();
            sheetScripts.erase(sheetScripts.begin());
            script(d);
        };
        centre = std::make_unique<LabelCentre>(disks, home.path(), profile, port, hooks);
        // open() reads the files, so they and win.ini must be in the home by now. Messages it
        // shows are already in port.shown when a test starts.
        centre->open();
    }
    LabelCentre& c() { return *centre; }
    // Every message since port.shown was last cleared, in order, as "caption: text".
    std::vector<std::string> texts() const {
        std::vector<std::string> v;
        for (const auto& m : port.shown)
            v.push_back(m.caption + ": " + m.text);
        return v;
    }
    // Draws the First Label boxes as text, one group a row: X is checked, - is greyed and o is
    // free. "Xo- oo-" would be two rows with the first box checked and the third column greyed.
    std::string grid() const {
        std::string s;
        for (int id = centreid::FirstGridBox; id <= centreid::LastGridBox; ++id) {
            GridState g = centre->gridBox(id);
            s += g == GridState::Checked ? 'X' : g == GridState::Greyed ? '-' : 'o';
            // Offsets from the first box start at 0, so with three columns the offsets 2, 5, 8 and
            // so on end a row.
            bool rowEnds = (id - centreid::FirstGridBox) % kMapColumns == kMapColumns - 1;
            if (rowEnds && id != centreid::LastGridBox) s += ' ';
        }
        return s;
    }
};

/// The First Label box of a row and column, both from 1.
constexpr int boxAt(int row, int column) {
    // For row 2, column 2 this gives (2 - 1) * 3 + 2 - 1 = 4 boxes after the first.
    return centreid::FirstGridBox + (row - 1) * kMapColumns + column - 1;
}

/// Margins that draw no warning for a new type.
void margins(SheetDesign& d) {
    d.setText(sheetid::LeftSheet, "6");
    d.setText(sheetid::TopSheet, "6");
}

// Sets the fields in the order given, as setText would be called for a user going through the
// dialog.
void typeInto(SheetDesign& d, const std::vector<std::pair<int, const char*>>& fields) {
    for (const auto& [id, text] : fields)
        d.setText(id, text);
}

} // namespace

TEST(LabelCentre, OpensWithTheFilesAndTheDefaultType) {
    Fixture f;
    // Sorted without regard to case: "disk 1" comes before "Disk 2", although the disks were added
    // the other way round.
    EXPECT_EQ(f.c().diskList().items(), (std::vector<std::string>{"Backup", "disk 1", "Disk 2"}));
    EXPECT_EQ(f.c().typeNames().items(), (std::vector<std::string>{"3.5 Disk", "Avery", "Wide"}));
    EXPECT_EQ(f.c().typeNames().selected(), 0); // "Default Type" missing
    EXPECT_EQ(f.grid(), "Xoo ooo ooo ooo ooo ooo");
    EXPECT_EQ(f.c().designNames().items(), (std::vector<std::string>{"Empty"}));
    EXPECT_EQ(f.c().designNames().selected(), 0);
    EXPECT_EQ(f.c().copiesText(), "1");
    EXPECT_FALSE(f.c().changed());
    EXPECT_TRUE(f.port.shown.empty());

    // Default Type counts from 0, so 2 is "Wide". Its greyed boxes come from the map in the file.
    Fixture second("[Floppex]\nDefault Type=2\n");
    EXPECT_EQ(second.c().typeNames().selected(), 2);
    EXPECT_EQ(second.grid(), "Xo- oo- oo- oo- oo- ---");
    EXPECT_EQ(second.c().designNames().items(), (std::vector<std::string>{"Disk"}));

    // 3 is one past the last type: nothing is selected, and without a type no design is offered.
    Fixture beyond("[Floppex]\nDefault Type=3\n");
    EXPECT_EQ(beyond.c().typeNames().selected(), -1);
    EXPECT_TRUE(beyond.c().designNames().empty());

    // A new home starts with the starter sheets and designs, the first sheet chosen.
    Fixture fresh("", false);
    EXPECT_EQ(fresh.c().typeNames().size(), starterLabelTypes().size());
    EXPECT_EQ(fresh.c().typeNames()[fresh.c().typeNames().selected()], "3.5in disk 70mm A4");
    EXPECT_EQ(fresh.c().designNames().items(),
              (std::vector<std::string>{"Title 70x70", "Title, date 70x70", "Title, files 70x70"}));
    EXPECT_TRUE(fresh.port.shown.empty());
}

TEST(LabelCentre, SelectingATypeRefreshesGridAndDesigns) {
    Fixture f;
    f.c().selectType(1); // Avery: column 3 greyed, no design 30 x 63
    EXPECT_EQ(f.grid(), "Xo- oo- oo- oo- oo- oo-");
    EXPECT_TRUE(f.c().designNames().empty());
    EXPECT_EQ(f.c().designNames().selected(), -1);

    // The type is changed behind the dialog's back, so the map has to be filled again and the type
    // selected again before the grid can show it. Six labels, three across, leave two rows free
    // and grey the other four.
    f.c().types()[0].count = 6; // across 3, count 6
    fillPositionMap(f.c().types()[0]);
    f.c().selectType(0);
    EXPECT_EQ(f.grid(), "Xoo ooo --- --- --- ---");

    // The boxes work as a radio group: checking one frees the box checked before. A click on a
    // greyed box or on the checked one changes nothing.
    f.c().clickGridBox(boxAt(2, 2));
    EXPECT_EQ(f.grid(), "ooo oXo --- --- --- ---");
    f.c().clickGridBox(boxAt(3, 3)); // greyed
    f.c().clickGridBox(boxAt(2, 2)); // checked
    EXPECT_EQ(f.grid(), "ooo oXo --- --- --- ---");
    f.c().selectType(-1); // nothing selected: the states stay, the first box checked alone
    EXPECT_EQ(f.grid(), "Xoo ooo --- --- --- ---");
}

TEST(LabelCentre, ACheckedBoxOffTheSheetTurnsGreyAgain) {
    Fixture f;
    LabelType& t = f.c().types()[0];
    t.map.fill(true);
    t.map[0] = false; // a file whose map leaves out position 1
    // Selecting a type checks the first box even where the map leaves position 1 out. Only when
    // another box is clicked does it show its greyed state, and from then on it cannot be clicked.
    f.c().selectType(0);
    EXPECT_EQ(f.grid(), "Xoo ooo ooo ooo ooo ooo");
    f.c().clickGridBox(boxAt(1, 3));
    EXPECT_EQ(f.grid(), "-oX ooo ooo ooo ooo ooo");
    f.c().clickGridBox(boxAt(1, 1));
    EXPECT_EQ(f.grid(), "-oX ooo ooo ooo ooo ooo");
}

TEST(LabelCentre, DesignFitTolerance) {
    // Height comes before width, here and in the cases. Each side may differ by 1 mm either way:
    // 52 x 91 still fits, while 49 is 2 mm less than 51 and 92 is 2 mm more than 90.
    LabelDesign d("D", 51, 90);
    struct Case {
        int h, w;
        bool fits;
    } cases[] = {{50, 89, true},  {52, 91, true},  {51, 90, true},
                 {49, 90, false}, {51, 92, false}, {53, 90, false}};
    for (const auto& c : cases) {
        LabelType t;
        t.h = std::int16_t(c.h);
        t.w = std::int16_t(c.w);
        EXPECT_EQ(LabelCentre::fits(d, t), c.fits) << c.h << " x " << c.w;
    }
}

TEST(LabelCentre, CopiesStopAtOneAndNinetyNine) {
    Fixture f;
    f.c().copiesDown();
    EXPECT_EQ(f.c().copies(), 1);
    // 120 steps up from 1 would reach 121, so the count has to stop at 99 on the way, and one step
    // down from there gives 98.
    for (int i = 0; i < 120; ++i)
        f.c().copiesUp();
    EXPECT_EQ(f.c().copiesText(), "99");
    f.c().copiesDown();
    EXPECT_EQ(f.c().copies(), 98);
}

TEST(LabelPrint, FirstLabelAndCells) {
    LabelType t =
        labelSheet({.across = 3, .count = 18, .tt = 25.4, .ll = 70, .h = 25, .ts = 12.7, .ls = 6});
    std::array<GridState, kMapSize> grid{};
    grid[4] = GridState::Checked; // box 126: row 2, column 2
    // Index 4 is row 2, column 2, and with three labels across that is position (2 - 1) * 3 + 2 =
    // 5. Positions count from 1, grid indices from 0.
    EXPECT_EQ(firstLabelPosition(t, grid), 5);
    LabelCell c = cellOfPosition(t, 5);
    EXPECT_EQ(c.column, 2);
    EXPECT_DOUBLE_EQ(c.x, 6 + 70);
    EXPECT_DOUBLE_EQ(c.y, 12.7 + 25.4);

    // Two disks, five copies each: cells 5 to 14 of the sheet.
    auto labels = layOutLabels(t, c, 2, 5, 297);
    // All ten fit on page 0: position 14 is in row five, at 12.7 + 4 * 25.4 = 114.3 mm, well above
    // the limit of 297 - 25 = 272. The copies of one disk follow each other, so labels 0 to 4
    // belong to disk 0 and 5 to 9 to disk 1.
    ASSERT_EQ(labels.size(), 10u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        int n = 5 + int(i);
        LabelCell expected = cellOfPosition(t, n);
        SCOPED_TRACE(n);
        EXPECT_EQ(labels[i].page, 0);
        EXPECT_EQ(labels[i].disk, int(i) / 5);
        EXPECT_EQ(labels[i].copy, int(i) % 5);
        EXPECT_EQ(labels[i].cell.column, expected.column);
        // Compared with a tolerance, as floating-point sums that take different paths to the same
        // place may differ in their last digits.
        EXPECT_NEAR(labels[i].cell.x, expected.x, 1e-9);
        EXPECT_NEAR(labels[i].cell.y, expected.y, 1e-9);
    }

    // The grid keeps three columns whatever the sheet has, so an index in it is not a position.
    // Index 6 is row 3, column 1, and with two labels across that is position (3 - 1) * 2 + 1 = 5,
    // not 7.
    LabelType two = t;
    two.across = 2;
    two.count = 12;
    two.ll = 63.5;
    fillPositionMap(two);
    std::array<GridState, kMapSize> g2{};
    g2[6] = GridState::Checked; // box 128: row 3, column 1
    EXPECT_EQ(firstLabelPosition(two, g2), 5);
    LabelCell c2 = cellOfPosition(two, 5);
    EXPECT_EQ(c2.column, 1);
    EXPECT_DOUBLE_EQ(c2.x, 6);
    EXPECT_DOUBLE_EQ(c2.y, 12.7 + 2 * 25.4);

    // The last position of a row: n mod across is 0.
    LabelCell end = cellOfPosition(t, 6);
    EXPECT_EQ(end.column, 3);
    EXPECT_DOUBLE_EQ(end.y, 12.7 + 25.4);

    // Four across: a grid row stands for a row of four labels.
    LabelType four = t;
    four.across = 4;
    four.count = 24;
    fillPositionMap(four);
    std::array<GridState, kMapSize> g4{};
    g4[4] = GridState::Checked;
    // Row 2, column 2 again, but the row above now holds four labels: (2 - 1) * 4 + 2 = 6.
    EXPECT_EQ(firstLabelPosition(four, g4), 6);
}

TEST(LabelPrint, NewPageWhenTheNextCellIsTooLow) {
    LabelType t =
        labelSheet({.across = 2, .count = 4, .tt = 100, .ll = 100, .h = 90, .ts = 10, .ls = 5});
    // Page 297 mm: rows at y 10, 110, 210; 210 > 297 - 90 = 207 starts a new page.
    auto labels = layOutLabels(t, {5, 10, 1}, 1, 7, 297);
    // Page, x and y of each label. The fifth starts page 1 at the top margin of 10 mm, because the
    // row at 210 mm would run off the page.
    std::vector<std::tuple<int, double, double>> got;
    got.reserve(labels.size());
    for (const auto& l : labels)
        got.emplace_back(l.page, l.cell.x, l.cell.y);
    EXPECT_EQ(got, (std::vector<std::tuple<int, double, double>>{{0, 5, 10},
                                                                 {0, 105, 10},
                                                                 {0, 5, 110},
                                                                 {0, 105, 110},
                                                                 {1, 5, 10},
                                                                 {1, 105, 10},
                                                                 {1, 5, 110}}));
    // A first cell already too low starts on a new page at the sheet's first cell.
    auto low = layOutLabels(t, {105, 210, 2}, 1, 1, 297);
    // 210 is over the limit of 207, so not even the first label stays on page 0. It also leaves
    // column 2 and starts at the left margin, as the new page is filled from its first cell.
    EXPECT_EQ(low[0].page, 1);
    EXPECT_EQ(low[0].cell.x, 5);
    EXPECT_EQ(low[0].cell.column, 1);
}

TEST(LabelPrint, MappingsOfACellAndOfTheDesigner) {
    // The last two numbers are an offset in pixels, taken off the cell's place. Across, 76 mm is
    // 897.6 pixels, less 50; down, 38.1 mm is 450 pixels, and 450 - 2000 is cut off at 0.
    DeviceMapping m = labelCellMapping({76, 38.1, 2}, 300 / 25.4, 300 / 25.4, 50, 2000);
    EXPECT_DOUBLE_EQ(m.originX, 76 * 300 / 25.4 - 50);
    EXPECT_EQ(m.originY, 0.0); // negative becomes 0
    EXPECT_DOUBLE_EQ(m.scaleX, 300 / 25.4);
    // The designer draws a design 15 mm plus 72 pixels from the left and 10 mm from the top, which
    // is about 129 and 38 pixels at 96 dpi.
    DeviceMapping s = designerMapping(96);
    EXPECT_DOUBLE_EQ(s.scaleY, 96 / 25.4);
    EXPECT_DOUBLE_EQ(s.originX, 15 * 96 / 25.4 + 72);
    EXPECT_DOUBLE_EQ(s.originY, 10 * 96 / 25.4);
}

TEST(LabelCentre, PrintChecksTheChoicesAndStoresTheDefaultType) {
    Fixture f;
    // A type and a design are already selected after opening, so the missing disk alone is enough
    // for the refusal.
    auto plan = f.c().print();
    EXPECT_FALSE(plan);
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Error: Please select Disk and Label Design"}));

    // Selected from the bottom up, yet the plan names the disks in the order of the list, "Backup"
    // first.
    f.c().selectDisk(2, true); // "Disk 2"
    f.c().selectDisk(0, true); // "Backup"
    f.c().clickGridBox(boxAt(2, 2));
    for (int i = 0; i < 4; ++i)
        f.c().copiesUp();
    plan = f.c().print();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->design->name.view(), "Empty");
    EXPECT_EQ(plan->type.name.view(), "3.5 Disk");
    EXPECT_EQ(plan->copies, 5);
    EXPECT_EQ(plan->firstPosition, 5);
    EXPECT_DOUBLE_EQ(plan->firstCell.x, 76);
    ASSERT_EQ(plan->disks.size(), 2u);
    EXPECT_EQ(plan->disks[0]->title.view(), "Backup");
    EXPECT_EQ(plan->disks[1]->title.view(), "Disk 2");
    // Read through a new Profile on the same path, which shows that print() wrote the choice to
    // the file and not just to memory.
    EXPECT_EQ(Profile(f.profile.path()).getInt("Floppex", "Default Type", -1), 0);

    // A disk removed from the box meanwhile is passed over.
    f.disks.removeAt(2);
    plan = f.c().print();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->disks.size(), 1u);
    EXPECT_EQ(plan->disks[0]->title.view(), "Disk 2");
}

TEST(LabelCentre, PreviewFindsTheDesignAndTheDisks) {
    Fixture f;
    // This message differs from the one of print() in the small d of "disk", so the two texts are
    // checked apart.
    EXPECT_FALSE(f.c().preview());
    EXPECT_EQ(f.texts(), (std::vector<std::string>{"Error: Please select disk and Label Design"}));
    f.c().selectDisk(1, true);    // "disk 1"
    f.c().selectDisk(2, true);    // "Disk 2"
    f.disks[1]->title = "DISK 1"; // retitled meanwhile: matched without regard to case
    auto plan = f.c().preview();
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->design->name.view(), "Empty");
    // The plan refers to the records themselves: the disk selected as "disk 1" appears under its
    // new title.
    ASSERT_EQ(plan->disks.size(), 2u);
    EXPECT_EQ(plan->disks[0]->title.view(), "DISK 1");
    EXPECT_EQ(plan->disks[1]->title.view(), "Disk 2");
}

TEST(LabelCentre, ATypeWithoutPositionsIsNotPrinted) {
    Fixture f;
    LabelType& t = f.c().types()[0];
    // With no labels across there is no position to start at. The message names the type, as the
    // user has to correct it there.
    t.across = 0;
    fillPositionMap(t);
    f.c().selectType(0);
    f.c().selectDisk(0, true);
    EXPECT_FALSE(f.c().print());
    ASSERT_EQ(f.port.shown.size(), 1u);
    EXPECT_EQ(f.port.shown[0].caption, "Error");
    EXPECT_NE(f.port.shown[0].text.find("\"3.5 Disk\""), std::string::npos);
    // A refused print must not make the unusable type the default for the next opening.
    EXPECT_FALSE(Profile(f.profile.path()).value("Floppex", "Default Type"));
    EXPECT_FALSE(f.c().preview());
    EXPECT_EQ(f.port.shown.size(), 2u);
    EXPECT_EQ(f.port.shown[1].text, f.port.shown[0].text);
    LabelType zero;
    EXPECT_FALSE(isPrintable(zero));
    zero.across = 1;
    zero.count = 0;
    // A marked position is not enough while the count is 0; one label across, a count of 1 and a
    // marked position together are.
    zero.map[0] = true;
    EXPECT_FALSE(isPrintable(zero));
    zero.count = 1;
    EXPECT_TRUE(isPrintable(zero));
}

// A design larger than any sheet (a hostile label.des or label.typ) is neither printed,
// previewed nor opened in the designer, whose window would take its size.
TEST(LabelCentre, ADesignLargerThanAnySheetIsRefused) {
    Fixture f;
    const std::string want = "The label design \"Huge\" is 14883 x 11839 mm, larger than "
                             "any sheet of labels (at most 356 mm a side)";
    LabelType& t = f.c().types()[0];
    // The type gets the size of the design. Otherwise the design would not fit it, would be
    // missing from the list and could not be selected for print() and preview().
    t.h = 14883;
    t.w = 11839;
    auto huge = std::make_unique<LabelDesign>("Huge", t.h, t.w);
    f.c().designs().insert(huge);
    f.c().selectType(0);
    const int line = f.c().designNames().indexOf("Huge");
    ASSERT_GE(line, 0);
    f.c().selectDesign(line);
    f.c().selectDisk(0, true);
    EXPECT_FALSE(f.c().print());
    EXPECT_FALSE(f.c().preview());
    // A new design takes its size from the selected type, so "Other" is as large as "Huge". It is
    // refused after its name was entered, and the designer stays closed.
    f.port.textAnswers = {"Other"};
    f.c().newDesign();
    EXPECT_TRUE(f.designerOpened.empty());
    ASSERT_EQ(f.port.shown.size(), 3u);
    EXPECT_EQ(f.port.shown[0].text, want);
    EXPECT_EQ(f.port.shown[1].text, want);
    EXPECT_EQ(f.port.shown[2].text, "The label design \"Other\" is 14883 x 11839 mm, larger "
                                    "than any sheet of labels (at most 356 mm a side)");
    LabelDesign none("None", 0, 50);
    EXPECT_EQ(designSizeProblem(none), "The label design \"None\" is 0 x 50 mm, no label at all");
    // Exactly 356 mm on a side is still accepted; the limit itself belongs to the range.
    LabelDesign legal("Legal", 356, 216);
    EXPECT_EQ(designSizeProblem(legal), "");
    // As many objects as a design may hold are drawn; one more is refused.
    while (legal.objects.size() < kMostDesignObjects)
        legal.objects.append(std::make_unique<GraphicObject>(DevicePoint{}, DevicePoint{}));
    EXPECT_EQ(designSizeProblem(legal), "");
    legal.objects.append(std::make_unique<GraphicObject>(DevicePoint{}, DevicePoint{}));
    EXPECT_EQ(designSizeProblem(legal), "The label design \"Legal\" holds 1001 objects, more "
                                        "than a label can show (at most 1000)");
}

TEST(LabelTypeMenu, NewAddsTheTypeWhetherOkOrCancel) {
    Fixture f;
    // The checks inside a script run when the dialog opens during the command below, not here.
    f.sheetScripts.push_back([](SheetDesign& d) {
        typeInto(d, {{sheetid::Name, "Zip"},
                     {sheetid::Across, "2"},
                     {sheetid::Count, "10"},
                     {sheetid::TopToTop, "30"},
                     {sheetid::LeftToLeft, "70"},
                     {sheetid::Height, "25"},
                     {sheetid::Width, "63"},
                     {sheetid::TopSheet, "10"},
                     {sheetid::LeftSheet, "10"}});
        EXPECT_EQ(d.text(sheetid::Name), "Zip");
        EXPECT_EQ(d.pressOk(), DialogResult::Ok);
    });
    f.c().command(centreid::TypeNew);
    EXPECT_TRUE(f.c().changed());
    EXPECT_EQ(f.c().typeNames().items(),
              (std::vector<std::string>{"3.5 Disk", "Avery", "Wide", "Zip"}));
    EXPECT_EQ(f.c().typeNames().selected(), 3);
    // Ten labels, two across, fill five rows of two; the third column and the sixth row are
    // greyed. At 25 x 63 the new sheet is offered the same design as "3.5 Disk".
    EXPECT_EQ(f.grid(), "Xo- oo- oo- oo- oo- ---");
    EXPECT_EQ(f.c().designNames().items(), (std::vector<std::string>{"Empty"}));
    EXPECT_TRUE(f.port.shown.empty());

    // Cancel in the dialog: "New" with everything 0 and an empty map.
    f.sheetScripts.push_back([](SheetDesign& d) {
        EXPECT_EQ(d.text(sheetid::Name), "New");
        EXPECT_EQ(d.text(sheetid::TopSheet), "0.000");
        d.setText(sheetid::Count, "12");
        d.pressCancel();
    });
    f.c().newType();
    LabelType* made = f.c().types().find("New");
    ASSERT_NE(made, nullptr);
    // The type is added although the dialog was cancelled, but the 12 typed into it is not kept.
    EXPECT_EQ(made->count, 0);
    EXPECT_FALSE(made->hasMarkedPosition());
    EXPECT_EQ(f.c().typeNames()[f.c().typeNames().selected()], "New");
}

TEST(LabelTypeMenu, NewWithADuplicateName) {
    Fixture f;
    // Cancel in the duplicate message: nothing is added.
    f.sheetScripts.push_back([](SheetDesign& d) {
        margins(d);
        // Names are compared without regard to case, so this clashes with "Avery". The dialog
        // itself accepts the name with Ok; the clash is found after it has closed.
        d.setText(sheetid::Name, "avery");
        EXPECT_EQ(d.pressOk(), DialogResult::Ok);
    });
    f.port.answers = {Answer::Cancel};
    f.c().newType();
    EXPECT_EQ(f.texts(),
              (std::vector<std::string>{"Duplicate names not allowed: Please enter unique Name"}));
    EXPECT_EQ(f.port.shown[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(f.c().types().size(), 3);
    EXPECT_EQ(f.c().typeNames().size(), 3);
    // Starting the command is what counts as a change, even if nothing was added.
    EXPECT_TRUE(f.c().changed());

    // OK starts again with a fresh "New" type: everything typed is lost.
    f.sheetScripts.push_back([](SheetDesign& d) {
        margins(d);
        d.setText(sheetid::Name, "Wide");
        d.setText(sheetid::Across, "5");
        d.pressOk();
    });
    f.sheetScripts.push_back([](SheetDesign& d) {
        EXPECT_EQ(d.text(sheetid::Name), "New");
        EXPECT_EQ(d.text(sheetid::Across), "0");
        margins(d);
        typeInto(d, {{sheetid::Name, "Fresh"}, {sheetid::Across, "1"}, {sheetid::Count, "6"}});
        EXPECT_EQ(d.pressOk(), DialogResult::Ok);
    });
    f.port.shown.clear();
    f.port.answers = {Answer::Ok};
    f.c().newType();
    EXPECT_EQ(f.port.shown.size(), 1u);
    const LabelType* fresh = f.c().types().find("Fresh");
    ASSERT_NE(fresh, nullptr);
    // marks takes the row first: six labels, one across, fill column 1 down to row 6 and leave
    // column 2 empty.
    EXPECT_TRUE(fresh->marks(6, 1));
    EXPECT_FALSE(fresh->marks(1, 2));
    EXPECT_EQ(f.c().types().size(), 4);
    EXPECT_EQ(f.c().typeNames()[f.c().typeNames().selected()], "Fresh");
}

TEST(LabelTypeMenu, ChangeReopensOnADuplicateAndRefillsTheMap) {
    Fixture f;
    f.c().selectType(1); // Avery
    f.sheetScripts.push_back([](SheetDesign& d) {
        d.setText(sheetid::Count, "4");
        EXPECT_EQ(d.pressOk(), DialogResult::Ok);
    });
    f.c().changeType(); // keeping its own name is no duplicate
    EXPECT_TRUE(f.port.shown.empty());
    EXPECT_EQ(f.c().typeNames()[f.c().typeNames().selected()], "Avery");
    // Four labels, two across, leave two rows of two: the map was filled again from the new count.
    EXPECT_EQ(f.grid(), "Xo- oo- --- --- --- ---");

    f.sheetScripts.push_back([](SheetDesign& d) {
        d.setText(sheetid::Name, "WIDE");
        d.pressOk();
    });
    f.sheetScripts.push_back([](SheetDesign& d) {
        EXPECT_EQ(d.text(sheetid::Name), "WIDE"); // the same type, reopened
        // Arrow steps go straight to the type, unlike typed text, and survive Cancel. The left
        // margin of "Avery" goes from 6 to 7 here, which is the 7.0 checked at the end.
        d.arrowUp(sheetid::ArrowLeftSheet);       // stored at once
        d.setText(sheetid::Name, "Labels");
        d.pressCancel(); // the typed name is not kept: still a duplicate
    });
    f.sheetScripts.push_back([](SheetDesign& d) {
        d.setText(sheetid::Name, "Labels");
        d.pressOk();
    });
    f.c().changeType();
    EXPECT_TRUE(f.sheetScripts.empty());
    EXPECT_EQ(f.texts(),
              (std::vector<std::string>{"Duplicate names not allowed: Please enter unique Name",
                                        "Duplicate names not allowed: Please enter unique Name"}));
    // Changing a type offers OK alone, where a new type can be given up with Cancel: the dialog
    // comes back until the name is unique.
    EXPECT_EQ(f.port.shown[0].buttons, Buttons::Ok);
    EXPECT_EQ(f.c().typeNames().items(), (std::vector<std::string>{"3.5 Disk", "Labels", "Wide"}));
    EXPECT_EQ(f.c().typeNames().selected(), 1);
    EXPECT_EQ(f.c().types()[1].ls, 7.0);

    // The map is filled again even when the dialog is cancelled.
    f.c().types()[1].map.fill(false);
    f.sheetScripts.push_back([](SheetDesign& d) { d.pressCancel(); });
    f.c().changeType();
    // Row 2, column 2 is the last of the four positions, so the emptied map was filled completely.
    EXPECT_TRUE(f.c().types()[1].marks(2, 2));

    f.c().selectType(-1);
    // No script is queued, so the hook would report a failure if a dialog opened.
    f.c().changeType(); // nothing selected: nothing happens (no dialog)
    EXPECT_TRUE(f.sheetScripts.empty());
}

TEST(LabelTypeMenu, Delete) {
    Fixture f;
    f.c().selectType(-1);
    f.c().command(centreid::TypeDelete);
    EXPECT_EQ(f.texts(),
              (std::vector<std::string>{"No Label Selected: Please select Label Type to Delete"}));
    // A delete that found nothing selected still counts as a change, so OK would ask about saving.
    EXPECT_TRUE(f.c().changed());

    f.c().selectType(1);
    f.port.answers = {Answer::No};
    f.c().deleteType();
    EXPECT_EQ(f.c().types().size(), 3);
    EXPECT_EQ(f.port.shown.back().text, "Delete This Label Type Permanently?");
    EXPECT_EQ(f.port.shown.back().caption, "Are You Sure?");
    EXPECT_EQ(f.port.shown.back().buttons, Buttons::YesNo);
    EXPECT_EQ(f.port.shown.back().icon, Icon::Question);

    // After Yes the type is gone from both the list box and the type list, and nothing is
    // selected, so a second delete cannot hit the neighbour by accident.
    f.port.answers = {Answer::Yes};
    f.c().deleteType();
    EXPECT_EQ(f.c().typeNames().items(), (std::vector<std::string>{"3.5 Disk", "Wide"}));
    EXPECT_EQ(f.c().typeNames().selected(), -1);
    EXPECT_EQ(f.c().types().size(), 2);
}

TEST(LabelDesignMenu, NewAsksForAUniqueName) {
    Fixture f;
    f.c().selectType(-1);
    f.c().newDesign(); // no type: nothing asked
    EXPECT_TRUE(f.port.inputs.empty());
    // The command counts as a change even though it ended before asking for a name.
    EXPECT_TRUE(f.c().changed());

    f.c().selectType(0); // 3.5 Disk, 25 x 63
    // "empty" clashes with "Empty", as case is ignored. The second name is cut to 20 characters;
    // the size of 21 asked of the input box leaves room for a closing zero.
    f.port.textAnswers = {"empty", "A very long design name indeed"};
    f.port.answers = {Answer::Cancel}; // either answer asks again
    f.c().newDesign();
    ASSERT_EQ(f.port.inputs.size(), 2u);
    EXPECT_EQ(f.port.inputs[0].caption, "New Label Name");
    EXPECT_EQ(f.port.inputs[0].prompt, "Please enter name");
    EXPECT_EQ(f.port.inputs[0].initial, "");
    EXPECT_EQ(f.port.inputs[0].size, 21u);
    EXPECT_EQ(f.texts(),
              (std::vector<std::string>{"Duplicate names not allowed: Please enter unique Name"}));
    const LabelDesign* made = f.c().designs().find("A very long design n");
    ASSERT_NE(made, nullptr);
    // The new design has the exact size of the selected type and no objects yet.
    EXPECT_EQ(made->height, 25);
    EXPECT_EQ(made->width, 63);
    EXPECT_EQ(made->objects.size(), 0);
    EXPECT_EQ(made->objects.capacity(), 10);
    EXPECT_EQ(f.c().designNames().items(),
              (std::vector<std::string>{"A very long design n", "Empty"}));
    EXPECT_EQ(f.c().designNames().selected(), 0); // the new design, ready for Preview
    EXPECT_EQ(f.c().selectedDesign(), made);
    EXPECT_EQ(f.designerOpened, (std::vector<std::string>{"A very long design n"}));

    // No answer stands for Cancel in the name box: the designs stay at three, the two from the
    // file and the one just made.
    f.port.textAnswers = {std::nullopt};
    f.c().newDesign();
    EXPECT_EQ(f.c().designs().size(), 3);
}

TEST(LabelDesignMenu, Change) {
    Fixture f;
    f.c().selectType(1); // Avery: no design fits
    f.c().changeDesign();
    EXPECT_EQ(f.texts(), (std::vector<std::string>{
                             "No Label Design Selected: Please select Label Design to Change"}));

    f.c().selectType(2); // Wide: "Disk" fits and is selected
    // Cleared so that the duplicate message further down is the only one in the list.
    f.port.shown.clear();
    f.port.textAnswers = {"DISK"}; // letter case only: the old name stays
    f.c().changeDesign();
    ASSERT_EQ(f.port.inputs.size(), 1u);
    EXPECT_EQ(f.port.inputs[0].caption, "Label Name");
    EXPECT_EQ(f.port.inputs[0].prompt, "");
    EXPECT_EQ(f.port.inputs[0].initial, "Disk");
    EXPECT_EQ(f.c().designs()[0].name.view(), "Disk");
    EXPECT_EQ(f.designerOpened, (std::vector<std::string>{"Disk"}));
    // Mapped for the screen: 15 mm + 72 pixels from the left, 10 mm from the top.
    const DesignObject& line = *f.c().designs()[0].objects[0];
    // The first term is the designer's origin, rounded: 15 * 96 / 25.4 + 72 gives 129 and 10 * 96
    // / 25.4 gives 38. The second is the line's own place on the label, scaled by 96 / 25.4.
    EXPECT_EQ(line.device, (DeviceRect{129 + 38, 38 + 19, 129 + 113, 38 + 19}));

    // A duplicate, then Cancel: back under the old name, nothing selected.
    f.port.textAnswers = {"Empty", std::nullopt};
    f.c().changeDesign();
    EXPECT_EQ(f.texts(),
              (std::vector<std::string>{"Duplicate names not allowed: Please enter unique Name"}));
    // The second question of this round proposes the name just refused, so the user can correct it
    // instead of typing it again.
    EXPECT_EQ(f.port.inputs[2].initial, "Empty");
    EXPECT_NE(f.c().designs().find("Disk"), nullptr);
    EXPECT_EQ(f.c().designNames().items(), (std::vector<std::string>{"Disk"}));
    EXPECT_EQ(f.c().designNames().selected(), -1);
    EXPECT_EQ(f.designerOpened.size(), 1u);

    // The cancelled change left nothing selected, so the design must be chosen again before the
    // next one.
    f.c().selectDesign(0);
    f.port.textAnswers = {"Empty", "Labels"};
    f.c().changeDesign();
    EXPECT_EQ(f.c().designNames().items(), (std::vector<std::string>{"Labels"}));
    // Renaming moves the design to its sorted place: "Disk" was first, "Labels" comes after
    // "Empty". Its four objects go with it.
    EXPECT_EQ(f.c().designs()[1].name.view(), "Labels");
    EXPECT_EQ(f.c().designs()[1].objects.size(), 4);
    EXPECT_EQ(f.designerOpened.back(), "Labels");

    f.c().selectDesign(0);
    f.port.textAnswers = {std::nullopt};
    f.c().changeDesign();
    EXPECT_NE(f.c().designs().find("Labels"), nullptr);
}

TEST(LabelDesignMenu, DeleteAndDuplicate) {
    Fixture f;
    f.c().selectType(1);
    f.c().deleteDesign();
    f.c().duplicateDesign();
    // Duplicate uses the same message as Change, so the second text ends in "to Change".
    EXPECT_EQ(f.texts(), (std::vector<std::string>{
                             "No Label Design Selected: Please select Label Design to Delete",
                             "No Label Design Selected: Please select Label Design to Change"}));

    f.c().selectType(2); // "Disk"
    f.port.textAnswers = {"Disk Copy"};
    f.c().duplicateDesign();
    EXPECT_EQ(f.port.inputs[0].initial, "Disk Copy");
    EXPECT_EQ(f.port.inputs[0].caption, "New Label Name");
    const LabelDesign* copy = f.c().designs().find("Disk Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->height, 51);
    EXPECT_EQ(copy->width, 90);
    ASSERT_EQ(copy->objects.size(), 4);
    EXPECT_EQ(copy->objects[2]->kind(), DesignKind::Text);
    // The objects are copied too. If both designs shared them, editing or deleting one would alter
    // the other.
    EXPECT_NE(copy->objects[0].get(), f.c().designs()[0].objects[0].get());
    EXPECT_EQ(f.c().designNames().items(), (std::vector<std::string>{"Disk", "Disk Copy"}));

    // A duplicate name asks again, each time proposing the name again.
    f.port.shown.clear();
    f.port.textAnswers = {"DISK COPY", "Second"};
    f.c().duplicateDesign();
    // Unlike Change, Duplicate proposes the source's name with " Copy" again and not the name just
    // refused. It is not "Disk Copy Copy", as the source is still "Disk".
    EXPECT_EQ(f.port.inputs[2].initial, "Disk Copy");
    EXPECT_EQ(f.port.shown.size(), 1u);
    EXPECT_EQ(f.port.shown[0].buttons, Buttons::OkCancel);
    EXPECT_NE(f.c().designs().find("Second"), nullptr);

    // The proposal keeps 15 characters of a long name.
    auto long_ = std::make_unique<LabelDesign>("ABCDEFGHIJKLMNOPQRST", 51, 90);
    f.c().designs().insert(long_);
    // The design was put straight into the list of designs, so the type is selected again to bring
    // it into the list box.
    f.c().selectType(2);
    f.c().selectDesign(0);
    ASSERT_EQ(f.c().designNames()[0], "ABCDEFGHIJKLMNOPQRST");
    f.port.textAnswers = {std::nullopt};
    f.c().duplicateDesign();
    // 15 characters and the 5 of " Copy" make 20, the longest name a design keeps.
    EXPECT_EQ(f.port.inputs.back().initial, "ABCDEFGHIJKLMNO Copy");

    f.c().selectDesign(1); // "Disk"
    f.port.answers = {Answer::No};
    f.c().deleteDesign();
    EXPECT_NE(f.c().designs().find("Disk"), nullptr);
    f.port.answers = {Answer::Yes};
    f.c().deleteDesign();
    EXPECT_EQ(f.port.shown.back().text, "Delete This Label Type Permanently?");
    EXPECT_EQ(f.c().designs().find("Disk"), nullptr);
    // The hook hears of the design once, for the Yes; the delete answered with No reported
    // nothing.
    EXPECT_EQ(f.removed, (std::vector<std::string>{"Disk"}));
    EXPECT_EQ(f.c().designNames().items(),
              (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST", "Disk Copy", "Second"}));
}

TEST(LabelCentre, OkAsksToSaveOnlyWhenChanged) {
    {
        Fixture f;
        EXPECT_TRUE(f.c().ok());
        EXPECT_TRUE(f.port.shown.empty());
        EXPECT_TRUE(f.c().closed());
    }
    {
        Fixture f;
        f.c().selectType(2);
        f.port.textAnswers = {"Disk Copy"};
        f.c().duplicateDesign();
        f.port.answers = {Answer::No};
        EXPECT_TRUE(f.c().ok());
        EXPECT_EQ(f.port.shown.back().text, "Would you like to save your label changes?");
        EXPECT_EQ(f.port.shown.back().caption, "Save Changes");
        EXPECT_EQ(f.port.shown.back().buttons, Buttons::YesNo);
        // No closes the dialog as well, but label.des keeps its old bytes.
        EXPECT_EQ(TempDir::read(f.home.file("label.des")), twoDesignFile());
    }
    {
        Fixture f;
        f.c().selectType(2);
        f.port.textAnswers = {"Disk Copy"};
        f.c().duplicateDesign();
        f.port.answers = {Answer::Yes};
        EXPECT_TRUE(f.c().ok());
        // When the dialog closes, every design it held is reported as removed, in sorted order, so
        // that whoever still uses one can let go of it.
        EXPECT_EQ(f.removed, (std::vector<std::string>{"Disk", "Disk Copy", "Empty"}));
        // The types went back byte for byte; the designs now hold the copy.
        EXPECT_EQ(TempDir::read(f.home.file("label.typ")), threeTypeFile());
        LabelDesignList saved;
        // A result of 0 means the file was decoded without an error.
        ASSERT_EQ(decodeLabelDesigns(TempDir::read(f.home.file("label.des")), saved), 0);
        EXPECT_EQ(saved.size(), 3);
        EXPECT_EQ(saved[1].name.view(), "Disk Copy");
        EXPECT_EQ(saved[1].objects.size(), 4);
    }
    {
        Fixture f;
        f.c().newDesign();
        f.c().cancel();
        EXPECT_TRUE(f.c().closed());
        // Cancel closes the dialog and drops the designs it had loaded.
        EXPECT_TRUE(f.c().designs().empty());
    }
}

TEST(LabelCentre, UnreadableFilesAreReportedAndKept) {
    TempDir scratch;
    Bytes damagedTypes = threeTypeFile();
    // The fixture opened with good files; only the second open() below meets the damaged one.
    damagedTypes.resize(100);
    Fixture f;
    f.home.write("label.typ", damagedTypes);
    f.port.shown.clear();
    f.c().open();
    ASSERT_EQ(f.port.shown.size(), 1u);
    EXPECT_EQ(f.port.shown[0].caption, "Error");
    EXPECT_NE(f.port.shown[0].text.find(f.home.file("label.typ")), std::string::npos);
    EXPECT_TRUE(f.c().types().empty());
    // The two files are read apart from each other: a damaged label.typ does not keep the designs
    // from loading.
    EXPECT_EQ(f.c().designs().size(), 2);

    // Only designs were worked on: the unreadable label.typ is left as it is.
    f.c().selectType(-1);
    // Removing a design directly does not mark a change. The command on the next line does, and
    // without it ok() would close without asking or saving.
    f.c().designs().remove(1);
    f.c().command(centreid::DesignDelete); // nothing selected: a message, but a command
    f.port.answers = {Answer::Yes};
    EXPECT_TRUE(f.c().ok());
    EXPECT_EQ(TempDir::read(f.home.file("label.typ")), damagedTypes);
    LabelDesignList saved;
    ASSERT_EQ(decodeLabelDesigns(TempDir::read(f.home.file("label.des")), saved), 0);
    EXPECT_EQ(saved.size(), 1);

    // A Label Type command makes the user's choice count: the file is replaced.
    f.c().open();
    f.sheetScripts.push_back([](SheetDesign& d) { d.pressCancel(); });
    f.c().newType();
    f.port.answers = {Answer::Yes};
    EXPECT_TRUE(f.c().ok());
    LabelTypeList types;
    ASSERT_EQ(decodeLabelTypes(TempDir::read(f.home.file("label.typ")), types), 0);
    // The list was empty after the failed read, so the file now holds just the "New" type of the
    // cancelled dialog.
    EXPECT_EQ(types.size(), 1);
}

TEST(LabelCentre, AFailedSaveIsReportedAndKeepsTheDialogOpen) {
    Fixture f;
    f.c().selectType(2);
    f.port.textAnswers = {"Disk Copy"};
    f.c().duplicateDesign();
    // label.des cannot be replaced while a directory stands in its place.
    std::filesystem::remove(f.home.file("label.des"));
    // The old file had to be removed first, as a directory cannot be created under a name in use.
    std::filesystem::create_directory(f.home.file("label.des"));
    f.port.shown.clear();
    f.port.answers = {Answer::Yes};
    EXPECT_FALSE(f.c().ok());
    EXPECT_FALSE(f.c().closed());
    // First the question whether to save, then the error.
    ASSERT_EQ(f.port.shown.size(), 2u);
    EXPECT_EQ(f.port.shown[1].caption, "Error");
    // rfind from position 0 finds the text only at the very start. What follows the colon is the
    // system's reason, which may vary and is not compared.
    EXPECT_EQ(f.port.shown[1].text.rfind(
                  "The label designs could not be saved to " + f.home.file("label.des") + ": ", 0),
              0u);
    // The copy is still in memory, so the user can clear the obstacle and press OK again.
    EXPECT_NE(f.c().designs().find("Disk Copy"), nullptr);
}
