// The label designer's window headless: its menu, tool buttons and graying, a user
// drawing every kind of object with the mouse, the keys, the edit dialogs' widgets, and
// what a screen reader learns of the objects.
#include "ui/designerwindow.h"

#include "support/labelfixtures.h"
#include "ui/guifixture.h"
#include "ui/picturebuttons.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::findControl;

// Drives a real designer window with synthetic mouse and key events and then checks the
// LabelDesign it edits, so the results are read from the design more than from the screen. The
// fixture builds the window on its own design and on a scripted port that answers font requests
// and records messages, and it gathers changes and help contexts through callbacks. Edit dialogs
// are answered by a hook that must be set before the step that opens one. The destructor deletes
// the window while the design, the port and the vectors its callbacks write to are still alive,
// then lets pending events run.
struct Fixture {
    Fixture() {
        home.write("icons/none.ico", test::iconFile());
        DesignerSetup setup;
        setup.homeDir = home.path();
        setup.ppiX = setup.ppiY = 96;
        setup.help = [this](int context) { helpContexts.push_back(context); };
        // Picks the middle of the range, 5 for n = 10, so whatever is drawn from it repeats from
        // run to run.
        setup.random = [](int n) { return n / 2; };
        window = new DesignerWindow(design, port, setup);
        window->setChangeListener([this] { ++changes; });
        window->show();
        window->activateWindow(); // the window's own shortcuts work while it is active
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        canvas = window->canvas();
    }
    ~Fixture() {
        // A test may have closed the window already; the QPointer is null then, and deleting null
        // does nothing.
        delete window.data();
        test::settle();
    }

    void drag(int tool, QPoint from, QPoint to) {
        // The tool is chosen anew for each drag because drawing an object puts the window back on
        // Select.
        window->toolButton(tool)->click();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    }
    void click(QPoint p) { QTest::mouseClick(canvas, Qt::LeftButton, {}, p); }
    /// Answers each edit dialog as it shows: act on it, then press the button of that id.
    void answerDialogs(const std::function<void(QDialog&)>& act, int button = 1) {
        // The hook copies act, so the lambda passed in may be a temporary. It stays in force for
        // later dialogs until the next call replaces it. Act runs before accept or reject, so its
        // clicks are already in the controls when the dialog takes or drops them.
        window->dialogs().setOnShown([this, act, button](QWidget& w) {
            auto& d = static_cast<QDialog&>(w);
            opened.push_back(d.objectName());
            if (act) act(d);
            if (button == 1)
                d.accept();
            else
                d.reject();
        });
    }
    DesignObject& object(int i) { return *design.objects[i]; }

    test::TempDir home;
    LabelDesign design{"Disk Label", 40, 70};
    test::ScriptedPort port;
    std::vector<int> helpContexts;
    std::vector<QString> opened;
    int changes = 0;
    QPointer<DesignerWindow> window;
    QWidget* canvas = nullptr;
};

// A fatal assertion returns only from this function, so after a missing control the calling test
// goes on with the failure recorded.
void clickControl(QWidget& root, int id) {
    auto* b = findControl<QAbstractButton>(&root, id);
    ASSERT_NE(b, nullptr) << id;
    b->click();
}

// A missing control reads as unchecked, so expecting true also proves that the control exists.
bool checked(QWidget& root, int id) {
    auto* b = findControl<QAbstractButton>(&root, id);
    return b && b->isChecked();
}

TEST(DesignerWindow, AsItOpens) {
    Fixture f;
    EXPECT_EQ(f.window->windowTitle(), "Disk Label");
    EXPECT_EQ(f.window->objectName(), "TDesignWindow");
    EXPECT_EQ(f.window->pos(), QPoint(80, 90));
    // (70 + 30) x 3.78 + 72 wide, max((40 + 20) x 3.78 + 40, 316) high.
    EXPECT_EQ(f.canvas->size(), QSize(450, 316));
    EXPECT_EQ(f.window->minimumSize(), f.window->maximumSize()); // not resizable
    // Nor maximised: the window manager is told which buttons to draw, without maximise.
    const Qt::WindowFlags flags = f.window->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    QStringList menus;
    for (QAction* a : f.window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit"}));
    EXPECT_EQ(f.window->action(designerid::Exit)->text(), "E&xit");
    struct Edit {
        int id;
        const char* text;
        QKeySequence key;
    } edits[] = {{designerid::Cut, "&Cut", QKeySequence("Shift+Del")},
                 {designerid::Copy, "C&opy", QKeySequence("Shift+Ins")},
                 {designerid::Paste, "&Paste", QKeySequence("Ctrl+Ins")}};
    // Nothing is selected and nothing has been cut or copied yet, so these commands start grayed
    // with their shortcuts already set.
    for (const Edit& e : edits) {
        QAction* a = f.window->action(e.id);
        EXPECT_EQ(a->text(), e.text);
        EXPECT_EQ(a->shortcut(), e.key) << e.text;
        EXPECT_FALSE(a->isEnabled()) << e.text;
    }
    QStringList names;
    for (const ToolButtonPlace& t : kDesignerTools) {
        ToolButton* b = f.window->toolButton(t.id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->pos(), QPoint(0, t.y));
        // The tool in use is the disabled one, and the window opens on Select.
        EXPECT_EQ(b->isEnabled(), t.id != designerid::Select) << t.name;
        names << b->accessibleName();
    }
    EXPECT_EQ(names, (QStringList{"Select", "Line", "Text", "Graphic", "File Box", "Border",
                                  "Color", "Help"}));
    f.window->toolButton(designerid::Help)->click();
    // Help acts on the click itself: context 102 reaches the callback of the setup without
    // anything being drawn.
    EXPECT_EQ(f.helpContexts, (std::vector<int>{102}));
}

TEST(DesignerWindow, AUserDrawsEachKindAndTheToolReturnsToSelect) {
    Fixture f;
    f.window->toolButton(designerid::Line)->click();
    EXPECT_FALSE(f.window->toolButton(designerid::Line)->isEnabled());
    EXPECT_TRUE(f.window->toolButton(designerid::Select)->isEnabled());
    // Line is already chosen and therefore disabled here, and the click inside drag leaves it
    // chosen, so the drag still draws a line.
    f.drag(designerid::Line, {140, 60}, {300, 60});
    EXPECT_FALSE(f.window->toolButton(designerid::Select)->isEnabled());
    EXPECT_TRUE(f.window->toolButton(designerid::Line)->isEnabled());
    f.drag(designerid::Border, {135, 45}, {330, 170});
    f.drag(designerid::Graphic, {150, 80}, {190, 120});
    // The file box opens its dialog on release, the text on the press.
    f.answerDialogs([](QDialog& d) { clickControl(d, filerectid::Tree); });
    f.drag(designerid::FileBox, {200, 80}, {320, 160});
    // Replaces the answer given to the file box. Cancelling drops the choice of 103 but not the
    // object, which stays in the design as its fifth.
    f.answerDialogs([](QDialog& d) { clickControl(d, 103); }, 2); // Disk Comments, Cancel
    f.window->toolButton(designerid::Text)->click();
    f.click({150, 130});
    EXPECT_EQ(f.opened, (std::vector<QString>{"FileRect", "DiskInfo"}));
    ASSERT_EQ(f.design.objects.size(), 5u);
    const DesignKind kinds[] = {DesignKind::Line, DesignKind::Border, DesignKind::Graphic,
                                DesignKind::FileRect, DesignKind::Text};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(f.object(i).kind(), kinds[i]) << i;
    EXPECT_EQ(static_cast<TextObject&>(f.object(4)).item(), DiskInfoItem::Title); // cancelled
    EXPECT_EQ(f.object(0).device, (DeviceRect{140, 60, 300, 60}));
    // One notification for each object added. The text counts too although its dialog was
    // cancelled, and the dialogs add none of their own.
    EXPECT_EQ(f.changes, 5);
    EXPECT_FALSE(f.window->toolButton(designerid::Select)->isEnabled());

    // A drag without width makes nothing and says how.
    f.drag(designerid::Border, {200, 50}, {200, 150});
    // Both ends of the drag lie at x = 200, so the design is left as it was and the port gets one
    // message.
    EXPECT_EQ(f.design.objects.size(), 5u);
    ASSERT_EQ(f.port.shown.size(), 1u);
    EXPECT_EQ(f.port.shown[0].text, "Please click on top left and drag to bottom right");

    f.click({140, 60}); // the line's start handle selects it
    ASSERT_EQ(f.window->designer().selection(), &f.object(0));
    EXPECT_TRUE(f.window->action(designerid::Cut)->isEnabled());
    // repaint runs the paint code at once instead of queueing it, here with a selection to draw.
    f.canvas->repaint();
    EXPECT_TRUE(f.window->grab().save(QString(FLOPPEX_SCREENSHOT_DIR) + "/designer.png"));
}

TEST(DesignerWindow, MoveResizeEditAndTheKeys) {
    Fixture f;
    f.drag(designerid::Border, {140, 50}, {200, 90});
    // One pixel inside the corner at 140, 50 is near enough to pick the border.
    f.click({141, 51});
    ASSERT_EQ(f.window->designer().selection(), &f.object(0));
    // The bottom-right handle resizes; the cursor shows it while the button is down.
    QTest::mousePress(f.canvas, Qt::LeftButton, {}, {200, 90});
    EXPECT_EQ(f.canvas->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(f.canvas, {230, 100});
    QTest::mouseRelease(f.canvas, Qt::LeftButton, {}, {230, 100});
    // Only the dragged corner moves, from 200, 90 to 230, 100; the top left stays at 140, 50.
    EXPECT_EQ(f.object(0).device, (DeviceRect{140, 50, 230, 100}));
    EXPECT_EQ(f.canvas->cursor().shape(), Qt::ArrowCursor);

    // Keys of the window: arrows (Shift: a millimetre), cut, paste, undo, delete.
    QTest::keyClick(f.window, Qt::Key_Right);
    QTest::keyClick(f.window, Qt::Key_Down, Qt::ShiftModifier);
    // Right adds one pixel to both x values, 140 to 141 and 230 to 231. Shift+Down adds a
    // millimetre, 96 / 25.4 = 3.78 pixels rounded to 4, so 50 becomes 54 and 100 becomes 104.
    EXPECT_EQ(f.object(0).device, (DeviceRect{141, 54, 231, 104}));
    QTest::keyClick(f.window, Qt::Key_Delete, Qt::ShiftModifier); // Cut
    EXPECT_EQ(f.design.objects.size(), 0u);
    // The cut leaves no selection, so there is nothing to copy, while the cut object is ready to
    // paste.
    EXPECT_FALSE(f.window->action(designerid::Copy)->isEnabled());
    EXPECT_TRUE(f.window->action(designerid::Paste)->isEnabled());
    QTest::keyClick(f.window, Qt::Key_Insert, Qt::ControlModifier); // Paste
    ASSERT_EQ(f.design.objects.size(), 1u);
    // A pasted object lands 10 pixels to the right of and below the place it was cut from: 141
    // becomes 151 and 54 becomes 64.
    EXPECT_EQ(f.object(0).device, (DeviceRect{151, 64, 241, 114}));
    QTest::keyClick(f.window, Qt::Key_Delete);
    EXPECT_EQ(f.design.objects.size(), 0u);
    QTest::keyClick(f.window, Qt::Key_Z, Qt::ControlModifier);
    // The first undo brings back the deleted object and the second takes back the paste, so the
    // count is 0 only after both.
    QTest::keyClick(f.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.design.objects.size(), 0u); // before the paste
    QTest::keyClick(f.window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(f.design.objects.size(), 1u); // before the cut
    EXPECT_EQ(f.object(0).device, (DeviceRect{141, 54, 231, 104}));

    // A double click edits the selection by its kind.
    f.click({141, 55});
    // The double click below opens the dialog straight away, so its answer has to be in place
    // first.
    f.answerDialogs([](QDialog& d) {
        clickControl(d, 183);
        clickControl(d, 402); // the picture beside a radio checks it
        clickControl(d, 172);
    });
    QTest::mouseDClick(f.canvas, Qt::LeftButton, {}, {141, 55});
    EXPECT_EQ(f.opened, (std::vector<QString>{"BorderEdit"}));
    auto& border = static_cast<BorderObject&>(f.object(0));
    EXPECT_EQ(border.hatchStyle, 2);
    EXPECT_EQ(border.bandWidth, 4);
    f.window->action(designerid::Exit)->trigger();
    // The window may go only when pending events run, so they are run before the QPointer is
    // checked.
    test::settle();
    EXPECT_TRUE(f.window.isNull()); // gone, the design keeps its object
    EXPECT_EQ(f.design.objects.size(), 1u);
}

TEST(DesignerWindow, TheEditDialogsFollowTheirRules) {
    Fixture f;
    // The dialogs are called directly on objects that were never added to the design, which leaves
    // drawing, selection and undo out of the test.
    QtDesignerDialogs& dialogs = f.window->dialogs();

    LineObject line({140, 60}, {200, 60}, kBlack);
    line.penStyle = 1; // dashed
    f.answerDialogs([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Line Characteristics");
        EXPECT_TRUE(checked(d, 163) && checked(d, 170));
        clickControl(d, 171); // Wide: the line becomes solid
        EXPECT_TRUE(checked(d, 162));
        clickControl(d, 164); // Dotted: back to Normal
        EXPECT_TRUE(checked(d, 170));
        // Choosing 172 while the line is dotted makes it solid again, hence style 0 with width 3
        // below. A pattern and a greater width exclude each other, and the last choice wins.
        clickControl(d, 172);
    });
    EXPECT_TRUE(dialogs.editLine(line));
    EXPECT_EQ(line.penStyle, 0);
    EXPECT_EQ(line.penWidth, 3);

    FileRectObject rect({140, 60}, {300, 160}, kBlack, 96);
    f.answerDialogs([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "File Rectangle Design");
        EXPECT_EQ(findControl<QPushButton>(&d, 2), nullptr); // no Cancel
        auto* chosen = findControl<QListWidget>(&d, filerectid::Selections);
        auto* options = findControl<QListWidget>(&d, filerectid::Options);
        ASSERT_TRUE(chosen && options);
        // Remove takes the current row, so row 0 is made current on each round until the list is
        // empty.
        while (chosen->count() > 0) {
            chosen->setCurrentRow(0);
            clickControl(d, filerectid::Remove);
        }
        EXPECT_EQ(options->count(), 5);
        clickControl(d, filerectid::Remove); // nothing chosen: nothing moves
        clickControl(d, filerectid::Size);
        findControl<QCheckBox>(&d, filerectid::Subdirectories)->setChecked(false);
        clickControl(d, 998);
    });
    EXPECT_TRUE(dialogs.editFileRect(rect));
    // An emptied list is not stored as no columns: the dialog writes one column, number 0.
    EXPECT_EQ(rect.options.columnCount, 1);
    EXPECT_EQ(rect.options.columns[0], 0);
    EXPECT_EQ(rect.options.sortKind, FileRectSort::Size);
    EXPECT_EQ(rect.options.includeSubdirs, 0);
    EXPECT_EQ(f.helpContexts, (std::vector<int>{filerectid::HelpContext}));

    // Fonts changes the font at once, even when Disk Info is then cancelled.
    TextObject text({150, 70}, kBlack, 96);
    FontAnswer font;
    font.faceName = "Courier";
    font.pointTenths = 240;
    // One answer for the one font request that the click on 158 makes. Its 240 tenths of a point
    // show as 24.
    f.port.fontAnswers = {font};
    f.answerDialogs(
        [](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Disk Info Text");
            clickControl(d, 158);
            EXPECT_EQ(findControl<QLineEdit>(&d, 157)->text(), "Courier");
            EXPECT_EQ(findControl<QLineEdit>(&d, 159)->text(), "24");
            clickControl(d, 105);
        },
        2);
    // Button 2 rejects the dialog, so editText returns false and the choice of 105 is dropped: the
    // item is still Title.
    EXPECT_FALSE(dialogs.editText(text));
    EXPECT_EQ(text.font.logFont.face(), "Courier");
    EXPECT_EQ(text.item(), DiskInfoItem::Title);
    ASSERT_EQ(f.port.fontRequests.size(), 1u);
    EXPECT_EQ(f.port.fontRequests[0].helpContext, diskinfoid::HelpContext);
}

TEST(DesignerWindow, AScreenReaderHearsTheObjectsOfTheLabel) {
    Fixture f;
    // The label's corner lies at 129, 38 on the canvas. At 3.78 pixels to the millimetre, 38
    // pixels come to 10.05 mm, 19 to 5.03 and 76 to 20.1, which the accessible names give as whole
    // millimetres.
    f.drag(designerid::Line, {129 + 38, 38 + 19}, {129 + 76, 38 + 19}); // 10 mm to 20 mm
    f.drag(designerid::Border, {129, 38}, {129 + 76, 38 + 38});
    // A click on the bottom right corner picks the border, so that one of the two objects reports
    // itself selected and the other does not.
    f.click({129 + 76, 38 + 38});
    QWidget* area = nullptr;
    for (QWidget* w : f.canvas->findChildren<QWidget*>())
        if (w->accessibleName() == "Label area") area = w;
    ASSERT_NE(area, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Canvas);
    ASSERT_EQ(iface->childCount(), 2);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), "Line, from 10, 5 mm to 20, 5 mm");
    EXPECT_EQ(iface->child(1)->text(QAccessible::Name), "Border, at 0, 0 mm, 20 by 10 mm");
    EXPECT_FALSE(iface->child(0)->state().selected);
    EXPECT_TRUE(iface->child(1)->state().selected);
    // Parent and child have to agree in both directions, as a screen reader walks the tree up as
    // well as down.
    EXPECT_EQ(iface->child(1)->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(iface->child(1)), 1);
    QTest::keyClick(f.window, Qt::Key_Delete);
    // The same interface is asked again after the deletion: its count follows the design and is
    // not fixed when the interface is made.
    EXPECT_EQ(iface->childCount(), 1);
}

} // namespace
} // namespace floppex
