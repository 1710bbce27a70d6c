// The label designer driven by mouse paths and keys, headless: what each path selects,
// makes, moves or resizes, the clipboard and its graying, undo, the edit dialogs' rules,
// and what the window draws.
#include "labels/icons.h"
#include "shell/designer.h"

#include "support/labelfixtures.h"
#include "support/recordingsurface.h"
#include "support/scriptedport.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>

namespace floppex {
namespace {

using test::ScriptedPort;
using Kind = RecordedCall::Kind;

// The edit dialogs as a user answers them: an action on the dialog's model, then OK or not.
class ScriptedDialogs : public DesignerDialogs {
public:
    bool editLine(LineObject& line) override {
        return run("line", [&] {
            LineEditModel m(line);
            return answer(m);
        });
    }
    bool editBorder(BorderObject& border) override {
        return run("border", [&] {
            BorderEditModel m(border);
            return answer(m);
        });
    }
    bool editText(TextObject& text) override {
        return run("text", [&] {
            DiskInfoModel m(text, port);
            return answer(m);
        });
    }
    bool editFileRect(FileRectObject& rect) override {
        return run("filerect", [&] {
            FileRectModel m(rect, port);
            return answer(m);
        });
    }

    /// The radio buttons checked before OK; OK when confirm.
    std::vector<int> checks;
    bool confirm = true;
    std::vector<std::string> opened;
    ScriptedPort port;

private:
    bool run(const char* name, const std::function<bool()>& f) {
        opened.push_back(name);
        return f();
    }
    template <class M> bool answer(M& m) {
        if constexpr (requires { m.check(0); })
            for (int id : checks)
                m.check(id);
        if (confirm) m.ok();
        return confirm;
    }
};

struct Fixture {
    // A 60 x 20 mm label on a 96 pixels-per-inch screen: 3.7795 pixels per millimetre.
    LabelDesign design{"Test Design", 20, 60};
    ScriptedPort port;
    ScriptedDialogs dialogs;
    test::TempDir home;
    Designer d{
        design, 96, 96, home.path(), DateOrder::MonthFirst, port, dialogs, [](int) { return 0; }};

    void drag(int tool, Point from, Point to) {
        d.chooseTool(tool);
        d.press(from);
        d.move(to);
        d.release(to);
    }
    void click(Point p) {
        d.press(p);
        d.release(p);
    }
    DesignObject& object(int i) { return *design.objects[i]; }
};

TEST(Designer, TheWindowAndTheLabelRectangle) {
    Fixture f;
    EXPECT_EQ(f.d.caption(), "Test Design");
    EXPECT_EQ(Designer::windowPosition(), (Point{80, 90}));
    // A 20 mm label: max(round(40 x 3.78 + 40), 316) = 316.
    EXPECT_EQ(f.d.windowSize(), (Size{412, 316}));
    EXPECT_EQ(f.d.labelRect(), (Rect{129, 38, 356, 114}));
    LabelDesign tall("Tall", 100, 60);
    Designer t(tall, 96, 96, "/h", DateOrder::MonthFirst, f.port, f.dialogs);
    EXPECT_EQ(t.windowSize().height, 494); // round(120 x 3.7795 + 40)
    EXPECT_EQ(f.d.currentTool(), designerid::Select);
    EXPECT_FALSE(f.d.cutEnabled() || f.d.copyEnabled() || f.d.pasteEnabled());
}

TEST(Designer, EachToolMakesItsObjectAndReturnsToSelect) {
    struct Case {
        int tool;
        DesignKind kind;
        DeviceRect device;
        std::vector<std::string> dialogs;
    } cases[] = {
        {designerid::Line, DesignKind::Line, {150, 50, 200, 80}, {}},
        {designerid::Border, DesignKind::Border, {150, 50, 200, 80}, {}},
        {designerid::Graphic, DesignKind::Graphic, {150, 50, 200, 80}, {}},
        {designerid::FileBox, DesignKind::FileRect, {150, 50, 200, 80}, {"filerect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        Fixture f;
        f.d.chooseTool(c.tool);
        f.d.press({200, 80});
        f.d.move({150, 50}); // dragged up and left: the rectangle is normalised
        f.d.release({150, 50});
        ASSERT_EQ(f.design.objects.size(), 1);
        EXPECT_EQ(f.object(0).kind(), c.kind);
        EXPECT_EQ(f.object(0).device, c.device);
        EXPECT_EQ(f.dialogs.opened, c.dialogs);
        EXPECT_EQ(f.d.currentTool(), designerid::Select);
        EXPECT_TRUE(f.d.changed());
        EXPECT_TRUE(f.d.canUndo());
        EXPECT_EQ(f.d.selection(), nullptr);
    }
}

TEST(Designer, AZeroWidthDragMakesNothingAndSaysHow) {
    Fixture f;
    f.drag(designerid::Border, {150, 50}, {150, 90});
    EXPECT_TRUE(f.design.objects.empty());
    EXPECT_EQ(f.port.lastText(), "Please click on top left and drag to bottom right");
    EXPECT_EQ(f.port.lastCaption(), "Error");
    EXPECT_EQ(f.d.currentTool(), designerid::Select);
    EXPECT_FALSE(f.d.canUndo());
}

TEST(Designer, TextIsMadeAtTheClickEvenWhenItsDialogIsCancelled) {
    Fixture f;
    f.dialogs.confirm = false;
    f.d.chooseTool(designerid::Text);
    f.d.press({140, 60});
    EXPECT_EQ(f.dialogs.opened, std::vector<std::string>{"text"});
    ASSERT_EQ(f.design.objects.size(), 1);
    EXPECT_EQ(f.object(0).kind(), DesignKind::Text);
    EXPECT_EQ(f.object(0).device.x1, 140);
    EXPECT_EQ(f.object(0).device.y1, 60);
    EXPECT_EQ(f.d.currentTool(), designerid::Select);
    f.d.release({140, 60}); // nothing more
    EXPECT_EQ(f.design.objects.size(), 1);
}

TEST(Designer, SelectionByTheNearestHandleTiesToTheEarlierObject) {
    Fixture f;
    f.drag(designerid::Border, {140, 45}, {200, 85});  // 0: centre (170, 65)
    f.drag(designerid::Graphic, {140, 45}, {200, 85}); // 1: the same rectangle
    f.drag(designerid::Border, {160, 55}, {180, 75});  // 2: centre (170, 65) too, corners nearer
    struct Case {
        Point click;
        int selected; // -1: none
    } cases[] = {
        {{171, 66}, 0},   // three centres at one distance: the earliest
        {{161, 56}, 2},   // a corner of 2 only
        {{141, 46}, 0},   // the shared corner of 0 and 1
        {{230, 110}, -1}, // more than 24 pixels from every handle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        f.click({300, 100}); // away: nothing selected
        f.click(c.click);
        EXPECT_EQ(f.d.selection(), c.selected < 0 ? nullptr : &f.object(c.selected));
        EXPECT_EQ(f.d.cutEnabled(), c.selected >= 0);
    }
}

TEST(Designer, MovingAndTheEightHandles) {
    // From a rectangle (140, 50)-(200, 90) and a line (140, 50)-(200, 90): press on the handle,
    // drag by (+10, +6), release.
    struct Case {
        const char* name;
        bool line;
        Point handle;
        DesignerCursor cursor;
        DeviceRect after;
    } cases[] = {
        {"top-right", false, {200, 50}, DesignerCursor::SizeNeSw, {140, 56, 210, 90}},
        {"bottom-right", false, {200, 90}, DesignerCursor::SizeNwSe, {140, 50, 210, 96}},
        {"top-left", false, {140, 50}, DesignerCursor::SizeNwSe, {150, 56, 200, 90}},
        {"bottom-left", false, {140, 90}, DesignerCursor::SizeNeSw, {150, 50, 200, 96}},
        {"centre moves", false, {170, 70}, DesignerCursor::Move, {150, 56, 210, 96}},
        {"midpoint moves", true, {170, 70}, DesignerCursor::Move, {150, 56, 210, 96}},
        {"line start", true, {140, 50}, DesignerCursor::SizeWe, {150, 56, 200, 90}},
        {"line end", true, {200, 90}, DesignerCursor::SizeWe, {140, 50, 210, 96}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.drag(c.line ? designerid::Line : designerid::Graphic, {140, 50}, {200, 90});
        f.click({c.handle.x + 3, c.handle.y + 3}); // the first click only selects
        ASSERT_EQ(f.d.selection(), &f.object(0));
        EXPECT_EQ(f.object(0).device, (DeviceRect{140, 50, 200, 90}));
        f.d.press(c.handle);
        EXPECT_EQ(f.d.cursor(), c.cursor);
        f.d.move({c.handle.x + 10, c.handle.y + 6});
        f.d.release({c.handle.x + 10, c.handle.y + 6});
        EXPECT_EQ(f.object(0).device, c.after);
        EXPECT_EQ(f.d.selection(), &f.object(0)); // stays selected
        EXPECT_EQ(f.d.cursor(), DesignerCursor::Arrow);
        EXPECT_TRUE(f.d.undo());
        EXPECT_EQ(f.object(0).device, (DeviceRect{140, 50, 200, 90}));
    }
}

TEST(Designer, ATextDraggedByItsTopLeftLandsWithItsSize) {
    Fixture f;
    f.d.chooseTool(designerid::Text);
    f.d.press({140, 50});
    f.d.release({140, 50});
    RecordingSurface s;
    f.d.paint(s); // the text's extent gives its bottom-right corner
    const DeviceRect r = f.object(0).device;
    ASSERT_GT(r.x2, r.x1);
    f.click({r.x1 + 2, r.y1 + 2});
    f.d.press({r.x1, r.y1});
    f.d.move({r.x1 + 5, r.y1 + 5});
    f.d.release({r.x1 + 5, r.y1 + 5});
    // The top-left handle's anchor is the bottom-right: the text's top-left goes there.
    EXPECT_EQ(f.object(0).device.x1, r.x2);
    EXPECT_EQ(f.object(0).device.y1, r.y2);
}

TEST(Designer, CutCopyPasteAndTheirGraying) {
    Fixture f;
    f.drag(designerid::Border, {140, 50}, {200, 90});
    f.click({142, 52});
    EXPECT_TRUE(f.d.cutEnabled() && f.d.copyEnabled());
    EXPECT_FALSE(f.d.pasteEnabled());
    f.d.copy();
    EXPECT_TRUE(f.d.pasteEnabled());
    // The clipboard refers to the object: moved after Copy, the paste follows it.
    f.d.press({170, 70});
    f.d.move({180, 75});
    f.d.release({180, 75});
    f.d.paste();
    ASSERT_EQ(f.design.objects.size(), 2);
    EXPECT_EQ(f.object(1).device, (DeviceRect{160, 65, 220, 105}));
    EXPECT_EQ(f.d.selection(), &f.object(1)); // Paste selects the clone
    // Cut keeps the object in the clipboard; each Paste places a clone at the same offset.
    f.d.cut();
    EXPECT_EQ(f.design.objects.size(), 1);
    EXPECT_EQ(f.d.selection(), nullptr);
    EXPECT_FALSE(f.d.cutEnabled() || f.d.copyEnabled());
    EXPECT_TRUE(f.d.pasteEnabled());
    f.d.paste();
    f.d.paste();
    ASSERT_EQ(f.design.objects.size(), 3);
    EXPECT_EQ(f.object(1).device, (DeviceRect{170, 75, 230, 115}));
    EXPECT_EQ(f.object(2).device, f.object(1).device);
    // Without a selection Cut and Copy do nothing.
    f.click({300, 110});
    f.d.cut();
    f.d.copy();
    EXPECT_EQ(f.design.objects.size(), 3);
}

// A copy pasted past the label's edge shows only within the label, as a label prints; its
// handles stay in view to take it back.
TEST(Designer, ObjectsAreDrawnWithinTheLabelOnly) {
    Fixture f;
    const Rect label = f.d.labelRect();
    f.drag(designerid::Border, {label.right - 60, label.bottom - 40},
           {label.right - 2, label.bottom - 2});
    f.click({label.right - 58, label.bottom - 38});
    f.d.copy();
    f.d.paste(); // 10 pixels right of and below the original: past the edge
    ASSERT_EQ(f.design.objects.size(), 2);
    EXPECT_GT(f.object(1).device.x2, label.right);
    RecordingSurface s;
    f.d.paint(s);
    int borderCalls = 0;
    for (const auto& c : s.calls())
        if (c.kind == Kind::Polyline && c.state.pen.colour == f.object(1).colour) {
            ++borderCalls;
            EXPECT_EQ(c.state.clip, label);
        }
    EXPECT_GT(borderCalls, 0);
    int handlesOutside = 0;
    for (const auto& c : s.callsOf(Kind::Rectangle))
        handlesOutside += c.rect.width() == 8 && c.rect.right > label.right;
    EXPECT_GT(handlesOutside, 0);
    EXPECT_EQ(s.state().clip, (Rect{0, 0, 10000, 10000}));
}

TEST(Designer, DoubleClickEditsByKindOrSaysNothingIsSelected) {
    Fixture f;
    f.d.doubleClick();
    EXPECT_EQ(f.port.lastText(), "Please Select Label Object");
    EXPECT_EQ(f.port.lastCaption(), "Nothing Selected");
    f.drag(designerid::Line, {140, 50}, {200, 90});
    f.click({141, 51});
    f.dialogs.checks = {lineeditid::ExtraWide};
    f.d.doubleClick();
    EXPECT_EQ(f.dialogs.opened.back(), "line");
    auto& line = static_cast<LineObject&>(f.object(0));
    EXPECT_EQ(line.penWidth, 3);
    EXPECT_TRUE(f.d.undo()); // an edit is a change
    EXPECT_EQ(static_cast<LineObject&>(f.object(0)).penWidth, 1);
    f.drag(designerid::Graphic, {250, 50}, {300, 90});
    f.click({251, 51});
    const std::size_t opened = f.dialogs.opened.size();
    f.d.doubleClick(); // a picture has nothing to edit
    EXPECT_EQ(f.dialogs.opened.size(), opened);
}

TEST(Designer, TheColourGoesToTheSelectionOrBecomesTheCurrentOne) {
    Fixture f;
    f.port.colourAnswers = {ColourAnswer{rgbColour(255, 0, 0), {}}};
    f.d.chooseColour();
    ASSERT_EQ(f.port.colourRequests.size(), 1u);
    EXPECT_EQ(f.port.colourRequests[0].flags, colourflag::ShowHelp);
    for (Colour c : f.port.colourRequests[0].custom)
        EXPECT_EQ(c, kWhite);
    EXPECT_EQ(f.d.currentColour(), rgbColour(255, 0, 0));
    f.drag(designerid::Border, {140, 50}, {200, 90});
    EXPECT_EQ(f.object(0).colour, rgbColour(255, 0, 0));
    f.click({141, 51});
    f.port.colourAnswers = {ColourAnswer{rgbColour(0, 0, 255), {}}};
    f.d.chooseColour();
    EXPECT_EQ(f.object(0).colour, rgbColour(0, 0, 255));
    EXPECT_EQ(f.d.sampleColour(), rgbColour(0, 0, 255));
    EXPECT_EQ(f.d.currentColour(), rgbColour(255, 0, 0));
}

TEST(Designer, KeysMoveDeleteAndUndoEveryChangeKind) {
    Fixture f;
    f.drag(designerid::Graphic, {140, 50}, {200, 90}); // create
    f.click({141, 51});
    f.d.nudge(1, 0, Designer::Step::Pixel);
    EXPECT_EQ(f.object(0).device, (DeviceRect{141, 50, 201, 90}));
    f.d.nudge(0, 1, Designer::Step::Millimetre);
    EXPECT_EQ(f.object(0).device, (DeviceRect{141, 54, 201, 94}));
    f.d.copy();
    f.d.paste();           // paste
    f.d.deleteSelection(); // delete
    EXPECT_EQ(f.design.objects.size(), 1);
    EXPECT_TRUE(f.d.pasteEnabled()); // the clipboard keeps the first object
    // Undo walks back: the paste's clone returns, then the two moves, then the creation.
    ASSERT_TRUE(f.d.undo());
    EXPECT_EQ(f.design.objects.size(), 2);
    ASSERT_TRUE(f.d.undo());
    EXPECT_EQ(f.design.objects.size(), 1);
    ASSERT_TRUE(f.d.undo());
    EXPECT_EQ(f.object(0).device, (DeviceRect{141, 50, 201, 90}));
    ASSERT_TRUE(f.d.undo());
    EXPECT_EQ(f.object(0).device, (DeviceRect{140, 50, 200, 90}));
    ASSERT_TRUE(f.d.undo());
    EXPECT_TRUE(f.design.objects.empty());
    EXPECT_FALSE(f.d.undo());
    // Twelve changes: at least ten come back.
    for (int i = 0; i < 12; ++i)
        f.drag(designerid::Border, {130 + i, 40}, {140 + i, 60});
    int undone = 0;
    while (f.d.undo())
        ++undone;
    EXPECT_GE(undone, 10);
    // A press and release that changes nothing leaves nothing to undo.
    Fixture g;
    g.drag(designerid::Graphic, {140, 50}, {200, 90});
    g.click({141, 51});
    ASSERT_TRUE(g.d.undo());
    g.drag(designerid::Graphic, {140, 50}, {200, 90});
    g.click({141, 51});
    g.d.press({170, 70});
    g.d.release({170, 70});
    ASSERT_TRUE(g.d.undo());
    EXPECT_FALSE(g.d.undo());
}

TEST(Designer, WhatTheWindowDraws) {
    Fixture f;
    f.drag(designerid::Border, {140, 50}, {200, 90});
    f.click({141, 51});
    f.d.move({200, 76}); // 71 / 3.78 = 18.8 mm, 38 / 3.78 = 10.05 mm
    EXPECT_EQ(f.d.readout(), (Point{19, 10}));
    f.d.move({20, 20}); // outside the label: nothing changes
    EXPECT_EQ(f.d.readout(), (Point{19, 10}));
    RecordingSurface s;
    f.d.paint(s);
    auto rects = s.callsOf(Kind::Rectangle);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].rect, f.d.labelRect());
    EXPECT_EQ(rects[0].state.brush, Brush::solid(kWhite));
    // The selection's five handles, 8 x 8 squares, black outline, white inside.
    int handles = 0;
    for (const auto& r : rects)
        if (r.rect.width() == 8 && r.rect.height() == 8 && r.state.brush == Brush::solid(kWhite))
            ++handles;
    EXPECT_EQ(handles, 5);
    std::vector<std::string> texts;
    for (const auto& c : s.callsOf(Kind::TextOut))
        texts.push_back(c.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "x:19"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "y:10"), texts.end());

    // While moving, the object is not drawn and the rubber band is, in XOR, in the label.
    f.d.press({170, 70});
    f.d.move({180, 70});
    RecordingSurface dragging;
    f.d.paint(dragging);
    auto xor_ = std::count_if(dragging.calls().begin(), dragging.calls().end(), [](const auto& c) {
        return c.kind == Kind::Rectangle && c.state.mixMode == MixMode::XorPen;
    });
    EXPECT_EQ(xor_, 1);
    auto clips = dragging.callsOf(Kind::SetClipRect);
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.front().rect, f.d.labelRect());
    f.d.release({180, 70});

    // A design mapped to a printer meanwhile is drawn where the designer shows it.
    f.design.mapToDevice({11.81, 11.81, 0, 0});
    RecordingSurface again;
    f.d.paint(again);
    EXPECT_EQ(f.object(0).device, (DeviceRect{150, 50, 210, 90}));
}

// The sample disk shows the default icon of a new disk, which a home without one gets.
TEST(Designer, APictureShowsTheSampleDisksDefaultIcon) {
    Fixture f;
    f.drag(designerid::Graphic, {140, 50}, {180, 90});
    RecordingSurface s;
    f.d.paint(s);
    auto pictures = s.callsOf(Kind::StretchBitmap);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].rect, (Rect{140, 50, 180, 90}));
    EXPECT_EQ(pictures[0].bitmap.pixels, defaultIconPicture().pixels);
}

TEST(DesignDialogs, LineAndBorderRadioRules) {
    LineObject line({0, 0}, {10, 10}, 0);
    struct Case {
        std::vector<int> clicks;
        int style, width; // the stored pen style and width after OK
    } cases[] = {
        {{lineeditid::Wide}, 0, 2},
        {{163, lineeditid::ExtraWide}, 0, 3}, // wide makes it solid
        {{lineeditid::ExtraWide, 164}, 2, 1}, // dotted makes it normal
        {{165}, 3, 1},
    };
    for (const auto& c : cases) {
        LineEditModel m(line);
        for (int id : c.clicks)
            m.check(id);
        m.ok();
        EXPECT_EQ(line.penStyle, c.style);
        EXPECT_EQ(line.penWidth, c.width);
    }
    line.penStyle = 2;
    LineEditModel opened(line);
    EXPECT_EQ(opened.checkedStyle(), 164);
    EXPECT_EQ(opened.checkedWidth(), lineeditid::Normal);
    opened.check(lineeditid::Wide); // Cancel: nothing stored
    EXPECT_EQ(line.penWidth, 1);

    BorderObject border({0, 0}, {10, 10}, 0);
    BorderEditModel b(border);
    EXPECT_EQ(b.checkedStyle(), 185); // hatch 5 when new
    EXPECT_EQ(b.checkedWidth(), borderid::Normal);
    b.check(182);
    b.check(borderid::ExtraWide);
    b.ok();
    EXPECT_EQ(border.hatchStyle, 2);
    EXPECT_EQ(border.bandWidth, 4);
}

TEST(DesignDialogs, DiskInfoTakesAChosenFontAtOnce) {
    ScriptedPort port;
    TextObject text({0, 0}, 0, 96);
    DiskInfoModel m(text, port);
    EXPECT_EQ(m.checkedItem(), 102);
    EXPECT_EQ(m.font().face(), "Tms Rmn");
    EXPECT_EQ(m.font().size(), "12");
    port.fontAnswers = {FontAnswer{.faceName = "helv",
                                   .pointTenths = 100,
                                   .weight = 700,
                                   .italic = false,
                                   .underline = false,
                                   .strikeOut = false,
                                   .colour = 0}};
    EXPECT_TRUE(m.chooseFont());
    ASSERT_EQ(port.fontRequests.size(), 1u);
    EXPECT_EQ(port.fontRequests[0].flags, fontflag::ShowHelp | fontflag::InitFromFont);
    EXPECT_EQ(port.fontRequests[0].pointTenths, 120);
    // Cancelled afterwards, the font stays chosen; the item does not change.
    m.check(105);
    EXPECT_EQ(text.font.logFont.face(), "helv");
    EXPECT_EQ(text.font.logFont.height, -13); // 10 points at 96 per inch
    EXPECT_EQ(text.font.pointSize, 9);        // (13 x 72) div 96
    EXPECT_EQ(text.font.item, 0);
    m.ok();
    EXPECT_EQ(text.font.item, 3);
}

TEST(DesignDialogs, FileRectColumnsSortAndIncludes) {
    ScriptedPort port;
    FileRectObject rect({0, 0}, {10, 10}, 0, 96);
    rect.options.columnCount = 2;
    rect.options.columns = {2, 0, 0, 0, 0, 0}; // Size, File Name
    rect.options.sortKind = FileRectSort::Size;
    rect.options.includeArchives = 1;
    FileRectModel m(rect, port);
    EXPECT_EQ(m.options(), (std::vector<std::string>{"Date", "Time", "Comments"}));
    EXPECT_EQ(m.selections(), (std::vector<std::string>{"Size", "File Name"}));
    EXPECT_EQ(m.checkedSort(), filerectid::Size);
    EXPECT_TRUE(m.archives());
    EXPECT_FALSE(m.subdirectories());
    m.add(2);    // Comments
    m.remove(0); // Size back
    m.add(9);    // nothing selected: nothing moves
    EXPECT_EQ(m.selections(), (std::vector<std::string>{"File Name", "Comments"}));
    EXPECT_EQ(m.options(), (std::vector<std::string>{"Date", "Time", "Size"}));
    m.checkSort(filerectid::Date);
    m.setSubdirectories(true);
    m.ok();
    EXPECT_EQ(rect.options.columnCount, 2);
    EXPECT_EQ(rect.options.columns[0], 0);
    EXPECT_EQ(rect.options.columns[1], 4);
    EXPECT_EQ(rect.options.sortKind, FileRectSort::Date);
    EXPECT_EQ(rect.options.includeSubdirs, 1);
    // Every column moved back: one File Name column.
    FileRectModel empty(rect, port);
    empty.remove(0);
    empty.remove(0);
    empty.ok();
    EXPECT_EQ(rect.options.columnCount, 1);
    EXPECT_EQ(rect.options.columns[0], 0);
}

} // namespace
} // namespace floppex
