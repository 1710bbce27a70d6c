// The label centre dialog's model: the run's last choices and preselected disks at opening,
// Print, Preview and Test through the print dialog of the port, the grid's names, and the
// disks of search hits.
#include "shell/labelcentredialog.h"
#include "support/printhome.h"
#include "support/recordingprintdevice.h"
#include "support/scriptedport.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::ScriptedPort;
using test::TempDir;

/// The print home of the CLI tests with a second type both designs fit ("Two across") and
/// a second fitting design ("Small").
struct LabelHome {
    TempDir home;
    std::string boxPath = test::writePrintHome(home);

    LabelHome() {
        writeTypes({"Sheet 3x6", "Two across"});
        LabelDesignList designs;
        EXPECT_TRUE(loadLabelDesigns(home.path(), designs).ok());
        auto small = std::make_unique<LabelDesign>("Small", 38, 64);
        designs.insert(small);
        home.write("label.des", encodeLabelDesigns(designs));
    }
    /// label.typ with these types; "Sheet 3x6" is the CLI tests' sheet, any other two across.
    void writeTypes(std::initializer_list<const char*> names) const {
        LabelTypeList types;
        for (const char* n : names) {
            auto t = std::make_unique<LabelType>(test::sheetType());
            if (std::string_view(n) != "Sheet 3x6") {
                t->name = n;
                t->across = 2;
                t->count = 12;
                fillPositionMap(*t);
            }
            types.insert(t);
        }
        home.write("label.typ", encodeLabelTypes(types));
    }
};

/// One run of the program: its profile, frame and the box window's document.
struct ProgramRun {
    explicit ProgramRun(LabelHome& h)
        : profile(h.home.file("win.ini")), frame(h.home.path(), profile) {
        BoxCreation c;
        c.path = h.boxPath;
        c.captionName = "box.box";
        box = std::make_unique<BoxDocument>(frame, c);
        EXPECT_TRUE(box->setUp(port));
    }
    std::unique_ptr<LabelCentreDialogModel>
    centre(const std::vector<std::string>& preselected = {}) {
        auto m = std::make_unique<LabelCentreDialogModel>(*box, port, LabelCentreHooks{});
        m->open(preselected);
        return m;
    }
    Profile profile;
    FrameModel frame;
    ScriptedPort port;
    std::unique_ptr<BoxDocument> box;
};

std::vector<std::string> selectedLines(const ListBoxModel& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i)
        if (list.isSelected(i)) out.push_back(list[i]);
    return out;
}

std::string selectedLine(const ListBoxModel& list) {
    return list.selected() < 0 ? "" : list[list.selected()];
}

/// The texts the device drew on its first page.
std::vector<std::string> textsOf(const RecordingPrintDevice& d) {
    std::vector<std::string> out;
    for (const auto& c : d.pages().front()->callsOf(RecordedCall::Kind::TextOut))
        out.push_back(c.text);
    return out;
}

TEST(LabelCentreDialog, OpensWithTheRunsLastPrintAndThePreselectedDisks) {
    LabelHome h;
    ProgramRun run(h);
    {
        auto first = run.centre();
        LabelCentre& c = first->centre();
        EXPECT_EQ(selectedLine(c.typeNames()), "Sheet 3x6"); // "Default Type" missing: 0
        EXPECT_EQ(selectedLine(c.designNames()), "Small");
        c.selectType(1);
        c.selectDesign(c.designNames().indexOf("Standard"));
        c.copiesUp();
        c.copiesUp();
        c.selectDisk(0, true);
        run.port.printDevices.push_back(nullptr); // the print dialog is cancelled
        EXPECT_FALSE(first->print());
        EXPECT_EQ(run.port.printRequests.size(), 1u);
    }
    // A type sorted in before it moves "Two across" down; the name still finds it, where
    // "Default Type" (position 1) now points at "Sheet 3x6".
    h.writeTypes({"Alpha", "Sheet 3x6", "Two across"});
    auto second = run.centre({"Apps", "Work", "Gone"});
    LabelCentre& c = second->centre();
    EXPECT_EQ(selectedLine(c.typeNames()), "Two across");
    EXPECT_EQ(selectedLine(c.designNames()), "Standard");
    EXPECT_EQ(c.copiesText(), "3");
    EXPECT_EQ(selectedLines(c.diskList()), (std::vector<std::string>{"Apps", "Work"}));

    // The next run starts afresh: "Default Type" alone, one copy, nothing chosen.
    ProgramRun next(h);
    auto fresh = next.centre();
    EXPECT_EQ(selectedLine(fresh->centre().typeNames()), "Sheet 3x6");
    EXPECT_EQ(selectedLine(fresh->centre().designNames()), "Small");
    EXPECT_EQ(fresh->centre().copiesText(), "1");
    EXPECT_TRUE(selectedLines(fresh->centre().diskList()).empty());

    // A remembered type or design that is gone leaves what the centre chose itself.
    next.frame.labelChoice() = {"Deleted", "Removed", 120};
    auto gone = next.centre();
    EXPECT_EQ(selectedLine(gone->centre().typeNames()), "Sheet 3x6");
    EXPECT_EQ(selectedLine(gone->centre().designNames()), "Small");
    EXPECT_EQ(gone->centre().copiesText(), "99");
}

TEST(LabelCentreDialog, PrintAsksForThePrinterOnlyWithAChoiceAndPrintsTheDisksLabels) {
    LabelHome h;
    ProgramRun run(h);
    auto m = run.centre({"Work", "Apps"});
    LabelCentre& c = m->centre();
    c.selectDesign(c.designNames().indexOf("Standard"));
    auto device = std::make_shared<RecordingPrintDevice>();
    run.port.printDevices.push_back(device);
    ASSERT_TRUE(m->print());
    EXPECT_EQ(device->steps(), (std::vector<std::string>{"start:Floppex Labels", "page", "end"}));
    auto texts = textsOf(*device);
    // The disk list's order (Apps before Work), each title the design's first text.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Apps");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Work"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Games"), texts.end());
    EXPECT_TRUE(run.port.shown.empty());

    // Without a disk chosen: the centre's message, and no print dialog.
    for (int i = 0; i < c.diskList().size(); ++i)
        c.selectDisk(i, false);
    EXPECT_FALSE(m->print());
    EXPECT_EQ(run.port.lastText(), "Please select Disk and Label Design");
    EXPECT_EQ(run.port.lastCaption(), "Error");
    EXPECT_EQ(run.port.printRequests.size(), 1u);
}

TEST(LabelCentreDialog, PreviewGivesAWindowADiskAllAtOnePlace) {
    LabelHome h;
    ProgramRun run(h);
    auto m = run.centre();
    EXPECT_TRUE(m->preview(96, 96).empty());
    EXPECT_EQ(run.port.lastText(), "Please select disk and Label Design");
    EXPECT_EQ(run.port.lastCaption(), "Error");

    for (int i = 0; i < 3; ++i)
        m->centre().selectDisk(i, true);
    auto windows = m->preview(96, 96);
    ASSERT_EQ(windows.size(), 3u);
    std::vector<std::string> titles;
    for (const auto& w : windows) {
        titles.push_back(w.disk->title.str());
        EXPECT_EQ(w.design->name.str(), "Small");
        EXPECT_EQ(w.geometry.x, 80);
        EXPECT_EQ(w.geometry.y, 90);
        // 64 x 38 mm at 96 pixels per inch: (84 mm, 54 mm + 70 pixels).
        EXPECT_EQ(w.geometry.width, 317);
        EXPECT_EQ(w.geometry.height, 274);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Apps", "Games", "Work"}));
}

TEST(LabelCentreDialog, SheetDesignTestPrintsTheAlignmentSheetOnTheChosenPrinter) {
    LabelHome h;
    ProgramRun run(h);
    auto device = std::make_shared<RecordingPrintDevice>();
    run.port.printDevices.push_back(device);
    LabelCentreHooks hooks;
    hooks.runSheetDesign = [](SheetDesign& d) {
        d.setText(sheetid::Count, "4");
        d.setText(sheetid::Across, "2");
        d.pressTest();
        d.pressCancel();
    };
    LabelCentreDialogModel m(*run.box, run.port, hooks);
    m.open();
    m.centre().newType();
    EXPECT_EQ(device->steps(),
              (std::vector<std::string>{"start:Floppex Align Labels", "page", "end"}));
    EXPECT_EQ(device->pages().front()->callsOf(RecordedCall::Kind::Rectangle).size(), 4u);
}

TEST(LabelCentreDialog, GridBoxesAreNamedByRowAndColumn) {
    struct Case {
        int id;
        GridBoxPlace place;
        const char* name;
    } cases[] = {{122, {1, 1}, "Row 1, column 1"},
                 {124, {1, 3}, "Row 1, column 3"},
                 {126, {2, 2}, "Row 2, column 2"},
                 {139, {6, 3}, "Row 6, column 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(gridBoxPlace(c.id), c.place);
        EXPECT_EQ(gridBoxName(c.id), c.name);
    }
    EXPECT_EQ(gridBoxPlace(121), GridBoxPlace{});
    EXPECT_EQ(gridBoxPlace(140), GridBoxPlace{});
}

TEST(LabelCentreDialog, TheDisksOfSearchHitsByBoxEachOnce) {
    Profile profile;
    FrameModel frame("/home/me", profile);
    auto open = [&](const char* path, std::initializer_list<const char*> titles) {
        BoxCreation c;
        c.path = path;
        auto doc = std::make_unique<BoxDocument>(frame, c);
        for (const char* t : titles)
            doc->box().disks.append(DiskRecord::create(t, "/h"));
        return doc;
    };
    auto one = open("/b/one.box", {"Games", "Tools"});
    auto two = open("/b/two.box", {"Games"});
    auto hit = [](const char* box, const char* disk) {
        SearchResult r;
        r.boxPath = box;
        r.diskTitle = disk;
        return r;
    };
    SearchResult hits[] = {hit("/b/two.box", "Games"),   hit("/b/one.box", "Tools"),
                           hit("/b/one.box", "Games"),   hit("/b/one.box", "Tools"),
                           hit("/b/one.box", "Renamed"), hit("/b/closed.box", "Games")};
    std::vector<const SearchResult*> chosen;
    for (const auto& h : hits)
        chosen.push_back(&h);
    auto groups = labelDisksOfHits(frame, chosen);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].box, two.get());
    EXPECT_EQ(groups[0].titles, (std::vector<std::string>{"Games"}));
    EXPECT_EQ(groups[1].box, one.get());
    EXPECT_EQ(groups[1].titles, (std::vector<std::string>{"Tools", "Games"}));
}

} // namespace
} // namespace floppex
