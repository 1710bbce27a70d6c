// The frame window with its menus, accelerators, box windows, desktop and drive buttons.
#include "catalogue/boxfile.h"
#include "platform/drives.h"
#include "support/fatfixture.h"
#include "support/importbytes.h"
#include "support/mountns.h"
#include "ui/framestatusbar.h"
#include "ui/guifixture.h"
#include "ui/helpwindow.h"
#include "ui/reachable.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace floppex {
namespace {

using test::FrameFixture;

// Flattens a menu into its commandId values in display order, with "-" for a separator, so that
// one string compares ids, order and grouping at once. An action without the property reads as 0,
// because toInt() of an invalid QVariant is 0, and so shows up as a mismatch.
QStringList menuLayout(QMenu* menu) {
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QString("-")
                                   : QString::number(a->property("commandId").toInt()));
    return items;
}

// Builds a box with one disk for each title and writes it to path, so that a test can open it from
// a real file. The ASSERT returns only from this helper: after a failed save the calling test
// still runs on, and its own checks on the box fail next.
void saveBoxWith(const std::string& path, const std::vector<std::string>& titles) {
    test::ScriptedPort port;
    StorageBox box;
    box.path = path;
    for (const auto& t : titles)
        box.disks.append(DiskRecord::create(t, "/home"));
    ASSERT_TRUE(saveBox(box).ok());
}

TEST(FrameWindow, MenuIdsTextsSeparatorsAndInitialStates) {
    FrameFixture f;
    FrameWindow& w = f.frame();
    EXPECT_EQ(w.windowTitle(), "Floppex");
    // The bar also holds an action without a menu, so the menus are gathered by filtering and the
    // indexes below count real menus only. The size is asserted first because menus[5] is read
    // further down.
    QList<QMenu*> menus;
    for (QAction* a : w.menuBar()->actions())
        if (a->menu()) menus << a->menu();
    ASSERT_EQ(menus.size(), 6);
    EXPECT_EQ(menus[0]->title(), "&Storage Box");
    EXPECT_EQ(menus[1]->title(), "&Edit");
    EXPECT_EQ(menus[4]->title(), "&Window");
    EXPECT_EQ(menuLayout(menus[0]).join(" "),
              "101 172 102 - 103 104 - 109 - 171 173 143 144 - 106");
    EXPECT_EQ(menuLayout(menus[1]).join(" "), "190");
    EXPECT_EQ(menuLayout(menus[2]).join(" "), "179 107 170 108 110 153 152 - 105");
    EXPECT_EQ(menuLayout(menus[3]).join(" "), "113 112 - 151");
    EXPECT_EQ(menuLayout(menus[4]).join(" "), "24337 24336 24335 24338");
    EXPECT_EQ(menuLayout(menus[5]).join(" "), "140 141 - 142");
    // Goes the other way, from the command table to the window: each id in frameMenu() must lead
    // to an action with the table's label. With no box opened yet, each of them starts enabled;
    // graying begins only with the first box.
    for (const Menu& m : frameMenu())
        for (const MenuItem& item : m.items) {
            QAction* a = w.action(item.id);
            ASSERT_NE(a, nullptr) << item.id;
            EXPECT_EQ(a->text().toStdString(), menuLabel(item));
            EXPECT_TRUE(a->isEnabled()) << item.id;
        }
    // The pairs are sorted because findChildren returns the shortcuts in the order of the object
    // tree, which is no part of what is tested. Several keys may share a command, as Ctrl+N and F3
    // both give 102.
    QStringList keys;
    for (QShortcut* s : w.findChildren<QShortcut*>())
        keys << s->key().toString() + "=" + QString::number(s->property("commandId").toInt());
    keys.sort();
    EXPECT_EQ(keys.join(" "), "Ctrl+F=190 Ctrl+Ins=203 Ctrl+N=102 Ctrl+O=101 Ctrl+P=105 "
                              "Ctrl+Q=106 Ctrl+S=103 Ctrl+Shift+F=109 F1=140 F2=107 F3=102 "
                              "F4=110 F5=153 Shift+Del=201 Shift+F4=24336 Shift+F5=24337 "
                              "Shift+Ins=202");
}

TEST(FrameWindow, GrayingFollowsTheActiveBox) {
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/full.box"), {"Disk 1"});
    FrameWindow& w = f.frame();
    // The box without disks comes first, so the items grayed for it have to be switched on again
    // when the second box takes over.
    BoxWindow* empty = w.openBox(f.model->newBox());
    ASSERT_NE(empty, nullptr);
    // A new box has no file to save to, so Save is gray while Save As is offered.
    EXPECT_FALSE(w.action(cmd::Save)->isEnabled());
    EXPECT_TRUE(w.action(cmd::SaveAs)->isEnabled());
    // These ids need a disk in the active box. The same list is checked again below for a box with
    // one disk, where each must be enabled.
    for (int id : {105, 109, 143, 108, 110, 153, 152})
        EXPECT_FALSE(w.action(id)->isEnabled()) << id;

    BoxWindow* full = w.openBox(f.model->openedBox(f.home.file("boxes/full.box")));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(w.activeBoxWindow(), full);
    EXPECT_EQ(full->titleList()->gridSize().width(), 180);
    EXPECT_TRUE(w.action(cmd::Save)->isEnabled());
    for (int id : {105, 109, 143, 108, 110, 153, 152})
        EXPECT_TRUE(w.action(id)->isEnabled()) << id;

    // Back to the empty box: its menu update grays the disk items again.
    w.documentArea()->setActiveSubWindow(empty);
    EXPECT_EQ(w.activeBoxWindow(), empty);
    EXPECT_FALSE(w.action(cmd::Delete)->isEnabled());

    // Closing the last box leaves the deactivation's state; Free Space and Change Disk
    // Title keep theirs.
    f.port.answers = {Answer::No};
    // The scripted No belongs to this box: a new box asks about saving even though no disk was
    // added to it. The box read from a file is unchanged and closes without an answer.
    empty->close();
    test::settle();
    // Activating the full box first enables the disk items again. Without that, the grayed items
    // below could be left over from the empty box instead of coming from the last close.
    w.documentArea()->setActiveSubWindow(full);
    full->close();
    test::settle();
    EXPECT_TRUE(w.boxWindows().isEmpty());
    // Ids 103, 104 and 107 join the ones checked for an empty box, since they need an open box and
    // not a disk in it; 152 is not in this list.
    for (int id : {105, 109, 143, 103, 104, 107, 108, 110, 153})
        EXPECT_FALSE(w.action(id)->isEnabled()) << id;
    EXPECT_TRUE(w.action(cmd::FreeSpace)->isEnabled());
    EXPECT_TRUE(w.action(cmd::ChangeTitle)->isEnabled());
}

// Closes the same box three times, with Yes, Cancel and No. The first two must leave the window
// open, so the later steps work on the same box.
TEST(FrameWindow, UnsavedChangesQuestionAndACancelledSaveAs) {
    FrameFixture f;
    FrameWindow& w = f.frame();
    BoxWindow* box = w.openBox(f.model->newBox());
    EXPECT_EQ(box->windowTitle(), "NoName");
    f.port.answers = {Answer::Yes}; // then the Save As dialog is cancelled
    box->close();
    test::settle();
    // No file answer is scripted, so the Save As dialog gives no path. The user said Yes to saving
    // and nothing was saved, so the close has to be called off or the disks would be lost.
    ASSERT_EQ(w.boxWindows().size(), 1);
    EXPECT_EQ(f.port.lastText(), "Save Changes to NoName?");
    // One file request shows that Yes led to the Save As dialog; the box has no file of its own to
    // write to.
    EXPECT_EQ(f.port.fileRequests.size(), 1u);

    f.port.answers = {Answer::Cancel};
    box->close();
    test::settle();
    EXPECT_EQ(w.boxWindows().size(), 1);

    f.port.answers = {Answer::No};
    box->close();
    test::settle();
    EXPECT_TRUE(w.boxWindows().isEmpty());
    // No closes the window without writing, so no file named after the placeholder title may
    // appear in the boxes folder.
    EXPECT_FALSE(std::filesystem::exists(f.home.file("boxes/NoName")));
}

TEST(FrameWindow, ExitAndCloseAllWithOneRefusal) {
    FrameFixture f;
    FrameWindow& w = f.frame();
    w.openBox(f.model->newBox());
    w.openBox(f.model->newBox());
    // The answers are used up in order: the first box may go, the second refuses. Both windows
    // must still be there afterwards, which means that all questions are settled before a window
    // closes. Closing box by box would leave one.
    f.port.answers = {Answer::No, Answer::Cancel};
    w.command(cmd::CloseAll);
    test::settle();
    EXPECT_EQ(w.boxWindows().size(), 2);
    // A single answer is enough here, because the first Cancel ends Exit before the second box is
    // asked about.
    f.port.answers = {Answer::Cancel};
    w.command(cmd::Exit);
    test::settle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.boxWindows().size(), 2);
    f.port.answers = {Answer::No, Answer::No};
    w.command(cmd::Exit);
    test::settle();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.boxWindows().isEmpty());
}

TEST(FrameWindow, F3OpensANewBoxAndOpenOfADtaMakesABoxPath) {
    FrameFixture f;
    FrameWindow& w = f.frame();
    w.activateWindow();
    // Shortcuts fire only in the active window, so a key sent before activation would be lost and
    // the box count below would be wrong.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F3);
    ASSERT_EQ(w.boxWindows().size(), 1);
    EXPECT_EQ(w.boxWindows()[0]->windowTitle(), "NoName");

    // The test writes no X.dta. What counts is the path: the chosen X.dta must become X.box in the
    // same folder, and the caption is that name without its extension.
    f.port.fileAnswers = {f.home.file("boxes/X.dta")};
    w.command(cmd::Open);
    ASSERT_EQ(f.port.fileRequests.size(), 1u);
    EXPECT_EQ(f.port.fileRequests[0].kind, FileKind::BoxOpen);
    // The dialog is asked to start in the boxes folder; the trailing slash marks the path as a
    // folder with no file name proposed.
    EXPECT_EQ(f.port.fileRequests[0].path, f.home.file("boxes") + "/");
    ASSERT_EQ(w.boxWindows().size(), 2);
    EXPECT_EQ(w.boxWindows()[1]->document().box().path, f.home.file("boxes/X.box"));
    EXPECT_EQ(w.boxWindows()[1]->windowTitle(), "X");
}

// A keyboard user reaches every command of a menu by its underlined letter, pressed once:
// no two items of a menu, nor two menus of the bar, share their letter.
TEST(FrameWindow, EachMenuItemHasALetterOfItsOwn) {
    FrameFixture f;
    FrameWindow& w = f.frame();
    // Gives the character after the first "&" in lower case, so "&Storage Box" gives 's' and a
    // clash between "&S" and "&s" is seen. A text with no "&", or with it as the last character,
    // gives a null QChar, which the caller counts as an error.
    auto letterOf = [](const QString& text) {
        const qsizetype at = text.indexOf('&');
        return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
    };
    // Groups the texts by letter and returns the groups that break the rule: two or more texts on
    // one letter, or any text without a letter. An empty list is a pass, and a failure prints the
    // clashing texts, joined by " / ". Separators and actions with empty text are left out.
    auto sameLetters = [&](const QList<QAction*>& actions) {
        std::map<QChar, QStringList> byLetter;
        for (QAction* a : actions)
            if (!a->isSeparator() && !a->text().isEmpty())
                byLetter[letterOf(a->text())] << a->text();
        QStringList shared;
        for (const auto& [letter, texts] : byLetter)
            if (letter.isNull() || texts.size() > 1) shared << texts.join(" / ");
        return shared;
    };
    EXPECT_EQ(sameLetters(w.menuBar()->actions()), QStringList());
    // Counting the menus keeps the loop from passing without having looked at anything.
    int menus = 0;
    for (QAction* top : w.menuBar()->actions()) {
        if (!top->menu()) continue; // the gap that puts Help at the right
        SCOPED_TRACE(top->text().toStdString());
        ++menus;
        EXPECT_EQ(sameLetters(top->menu()->actions()), QStringList());
    }
    EXPECT_EQ(menus, 6);
}

// The desktop's keys run their commands; Open Recent lists what was opened and saved, in
// the profile for the next start; and the frame's place is kept when it closes.
TEST(FrameWindow, DesktopKeysOpenRecentAndThePlaceKeptOnExit) {
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/main.box"), {"One"});
    saveBoxWith(f.home.file("boxes/two.box"), {"Two"});
    FrameWindow& w = f.frame();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(w.boxWindows().size(), 1);
    EXPECT_EQ(w.boxWindows()[0]->windowTitle(), "NoName");
    // The window order matters further down: the new box from Ctrl+N is window 0, main.box is 1
    // and two.box, opened next, is 2.
    f.port.fileAnswers = {f.home.file("boxes/main.box")};
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(w.boxWindows().size(), 2);
    w.openBox(f.model->openedBox(f.home.file("boxes/two.box")));
    QTest::keyClick(&w, Qt::Key_F1);
    ASSERT_NE(w.helpWindow(), nullptr);
    EXPECT_TRUE(w.helpWindow()->isVisible());
    w.helpWindow()->close();

    // Open Recent is a submenu, so it is found by the commandId on its own menu action;
    // findChildren also looks through nested menus.
    QMenu* recent = nullptr;
    for (QMenu* m : w.findChildren<QMenu*>())
        if (m->menuAction()->property("commandId").toInt() == cmd::OpenRecent) recent = m;
    ASSERT_NE(recent, nullptr);
    // The list is filled when the menu is about to show. Sending the signal by hand does that
    // without opening a popup, which would take the keyboard.
    emit recent->aboutToShow();
    QStringList texts;
    for (QAction* a : recent->actions())
        texts << (a->isSeparator() ? "-" : a->text());
    const QString boxes = QString::fromStdString(f.home.file("boxes"));
    // The newest entry comes first, so two.box, opened after main.box, gets the letter 1. The
    // folder follows in brackets, which tells boxes of the same name apart. The NoName box has no
    // file and is not listed.
    EXPECT_EQ(texts, QStringList({"&1 two.box  (" + boxes + ")", "&2 main.box  (" + boxes + ")",
                                  "-", "&Clear List"}));

    // Chosen from the list, a box opens (here: its window comes forward); a box that is gone
    // is said to be gone and leaves the list.
    recent->actions()[1]->trigger();
    // Action 1 is main.box, and its window is also number 1, because the new box took 0. The
    // window count does not enter into it: the open window is only brought forward.
    EXPECT_EQ(f.model->activeBox(), &w.boxWindows()[1]->document());
    // Only the file is removed; the window of two.box stays open. Action 0 still stands for that
    // box, and choosing it must give one message and drop the path, leaving main.box alone in the
    // list.
    std::filesystem::remove(f.home.file("boxes/two.box"));
    recent->actions()[0]->trigger();
    ASSERT_EQ(f.port.shown.size(), 1u);
    EXPECT_EQ(f.port.shown[0].caption, "Open Recent");
    EXPECT_EQ(f.model->recent().paths(), std::vector<std::string>{f.home.file("boxes/main.box")});

    w.move(40, 30);
    w.resize(700, 450);
    // Lets the move and resize events arrive before the window closes, since the saved place is
    // compared with these numbers.
    QCoreApplication::processEvents();
    f.port.answers = {Answer::No}; // the new box is not saved
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    test::settle();
    EXPECT_FALSE(w.isVisible());
    // A new Profile reads win.ini from disk, so this checks what was really written and not the
    // values held in memory. The defaults 0 and -1 differ from the expected numbers, so a missing
    // key fails. X is the left edge with the window frame, while W and H are the size without it.
    Profile written(f.home.file("win.ini"));
    EXPECT_EQ(written.getInt("Floppex", "W", 0), 700);
    EXPECT_EQ(written.getInt("Floppex", "H", 0), 450);
    EXPECT_EQ(written.getInt("Floppex", "X", -1), w.frameGeometry().x());
    EXPECT_EQ(written.value("Recent Boxes", "File1"), f.home.file("boxes/main.box"));
}

// Boxes and Orbilog catalogues dropped on the frame open, each in its window; other files
// are not taken.
TEST(FrameWindow, DroppedBoxesOpen) {
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/main.box"), {"One"});
    saveBoxWith(f.home.file("boxes/Two Disks.BOX"), {"Two", "Three"});
    f.home.write("notes.txt", "x");
    FrameWindow& w = f.frame();
    auto drop = [&w](const QStringList& paths) { return test::dropFiles(&w, paths); };
    const QString boxes = QString::fromStdString(f.home.file("boxes"));
    // The drop helper returns whether the drop was taken. A text file alone must be refused and
    // must not open a window.
    EXPECT_FALSE(drop({QString::fromStdString(f.home.file("notes.txt"))}));
    EXPECT_TRUE(w.boxWindows().isEmpty());
    // In a mixed drop the boxes open in the order given and the text file is passed over. "Two
    // Disks.BOX" also covers a space in the name and an extension in capitals.
    EXPECT_TRUE(drop({boxes + "/main.box", QString::fromStdString(f.home.file("notes.txt")),
                      boxes + "/Two Disks.BOX"}));
    ASSERT_EQ(w.boxWindows().size(), 2);
    EXPECT_EQ(w.boxWindows()[0]->windowTitle(), "main");
    EXPECT_EQ(w.boxWindows()[1]->windowTitle(), "Two Disks");
    EXPECT_EQ(w.boxWindows()[1]->document().box().disks.size(), 2u);
    // The box opened last stands first in the recent list, with its file name spelled as it was
    // dropped.
    EXPECT_EQ(f.model->recent().paths()[0], f.home.file("boxes/Two Disks.BOX"));

    // An Orbilog catalogue dropped there, named in capitals as on DOS, is imported into a
    // new box beside it.
    f.home.write(
        "old/CAT.DTA",
        test::dtaFile({{"README.TXT", "\\", "Shareware", "........", 42, "Hello"}}, false));
    EXPECT_TRUE(drop({QString::fromStdString(f.home.file("old/CAT.DTA"))}));
    EXPECT_TRUE(f.port.shown.empty()) << f.port.lastText();
    ASSERT_EQ(w.boxWindows().size(), 3);
    EXPECT_EQ(w.boxWindows()[2]->windowTitle(), "CAT");
    ASSERT_EQ(w.boxWindows()[2]->document().box().disks.size(), 1u);
    // The import exists only in memory until the user saves it, so the new box must count as
    // changed; otherwise closing it would lose the disks without a question.
    EXPECT_TRUE(w.boxWindows()[2]->document().box().hasUnsavedChanges());
}

// A folder and a disk image dropped on a box window (on its title list, as a user aims) go
// through Add's dialog into that box, which becomes the active one; a folder of images
// asks first; boxes dropped there open; a drop of nothing usable is not taken.
TEST(FrameWindow, FoldersAndImagesDroppedOnABoxWindowAreAddedToIt) {
    REQUIRE_FAT_TOOLS();
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/main.box"), {"One"});
    saveBoxWith(f.home.file("boxes/two.box"), {"Two"});
    f.home.write("drop/Letters/DEAR.TXT", "x");
    f.home.write("drop/notes.txt", "x");
    const std::string image = f.home.file("drop/disk07.img");
    // mformat's -C creates the image file and -f gives its size in kilobytes, so this is an empty
    // 720K disk.
    ASSERT_EQ(test::mtool(image, "mformat", "-C -f 720 ::").code, 0);
    std::filesystem::create_directories(f.home.file("drop/shelf"));
    ASSERT_EQ(test::mtool(f.home.file("drop/shelf/a.img"), "mformat", "-C -f 360 ::").code, 0);
    FrameWindow& w = f.frame();
    BoxWindow* main = w.openBox(f.model->openedBox(f.home.file("boxes/main.box")));
    // Opening two.box second makes it the active one. The drop on main's list therefore has to
    // change the active box, which is checked after the dialogs.
    w.openBox(f.model->openedBox(f.home.file("boxes/two.box")));
    ASSERT_NE(main, nullptr);
    // Item views take drag and drop on their viewport, so that is the widget a user's drop really
    // hits.
    QWidget* target = main->titleList()->viewport();
    const QString drop = QString::fromStdString(f.home.file("drop"));

    // Neither a text file nor a remote link to an image can be added, so the whole drop is
    // refused.
    EXPECT_FALSE(test::dropFiles(target, {drop + "/notes.txt", "https://example.org/a.img"}));
    // One answer for each dropped item, in drop order: the folder is asked about first, then the
    // image.
    f.port.addDiskAnswers = {
        AddDiskAnswer{.title = "Letters", .autoInc = true, .writeToDisk = false, .archCat = true},
        AddDiskAnswer{.title = "Disk 7", .autoInc = true, .writeToDisk = false, .archCat = true}};
    EXPECT_TRUE(test::dropFiles(target, {drop + "/Letters", drop + "/disk07.img"}));
    // The questions come once the drop is over.
    EXPECT_TRUE(f.port.addDiskRequests.empty());
    test::settle();
    ASSERT_EQ(f.port.addDiskRequests.size(), 2u);
    EXPECT_EQ(f.port.addDiskRequests[0].rootEntries, std::vector<std::string>{"dear.txt"});
    EXPECT_EQ(f.model->activeBox(), &main->document());
    QStringList titles;
    for (int i = 0; i < main->titleList()->count(); ++i)
        titles << main->titleList()->item(i)->text();
    // The list is sorted by title: both new disks stand before "One", although it was in the box
    // first.
    EXPECT_EQ(titles, QStringList({"Disk 7", "Letters", "One"}));
    // two.box was active when the drop came; it must still have only its own disk.
    EXPECT_EQ(w.boxWindows()[1]->document().box().disks.size(), 1);
    EXPECT_TRUE(w.action(cmd::Save)->isEnabled());

    // The Yes answers the question that a folder of images brings up. No further Add Disk answer
    // is scripted, so the images of the shelf have to go in without a dialog each.
    f.port.answers = {Answer::Yes};
    saveBoxWith(f.home.file("drop/three.box"), {"Three"});
    EXPECT_TRUE(test::dropFiles(target, {drop + "/shelf", drop + "/three.box"}));
    test::settle();
    ASSERT_EQ(f.port.shown.size(), 1u);
    EXPECT_EQ(f.port.shown[0].caption, "Add Images");
    // One, Letters and Disk 7 were there, and a.img adds a fourth disk titled "a" after its file.
    // The dropped three.box is not added to this box but opens as a third window.
    EXPECT_EQ(main->document().box().disks.size(), 4);
    EXPECT_NE(main->document().box().findDiskExact("a"), nullptr);
    ASSERT_EQ(w.boxWindows().size(), 3);
    EXPECT_EQ(w.boxWindows()[2]->windowTitle(), "three");
}

// Open of a box that a window shows already activates that window: two windows of one box
// would each save over the other's disks.
TEST(FrameWindow, OpeningABoxTwiceActivatesItsWindow) {
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/main.box"), {"One"});
    saveBoxWith(f.home.file("boxes/two.box"), {"Two"});
    FrameWindow& w = f.frame();
    BoxWindow* first = w.openBox(f.model->openedBox(f.home.file("boxes/main.box")));
    ASSERT_NE(first, nullptr);
    // The first window is minimised and then loses its place as the active one, so opening its box
    // again has to do both: restore the window and activate it.
    first->showMinimized();
    w.openBox(f.model->openedBox(f.home.file("boxes/two.box")));
    EXPECT_EQ(f.model->activeBox(), &w.boxWindows()[1]->document());
    // Names the same file by another spelling. Comparing the paths as plain strings would miss the
    // match and open a second window.
    f.port.fileAnswers = {f.home.file("boxes/../boxes/main.box")};
    w.command(cmd::Open);
    ASSERT_EQ(w.boxWindows().size(), 2);
    EXPECT_EQ(f.model->activeBox(), &first->document());
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(f.port.shown.empty());
}

// A dialog's Help button: the help window stands above the modal dialog, takes input beside
// it, and stays in front when the dialog closes.
TEST(FrameWindow, HelpFromADialogStandsAboveIt) {
    FrameFixture f;
    FrameWindow& w = f.frame();
    QDialog dialog(&w);
    dialog.setModal(true);
    // show() returns at once, unlike exec(), so the test can go on while the dialog is modal.
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    w.showHelp(105);
    HelpWindow* help = w.helpWindow();
    EXPECT_TRUE(help->isVisible());
    // Qt does not block a window whose ancestor is the modal dialog. With the dialog as parent the
    // help window can be used; as a child of the frame it would be blocked with it.
    EXPECT_EQ(help->parentWidget(), &dialog);
    EXPECT_TRUE(help->isWindow());
    dialog.reject();
    test::settle();
    EXPECT_TRUE(help->isVisible());
    // The help window must be let go when the dialog closes: a QObject deletes its children, so it
    // would otherwise be destroyed together with the dialog.
    EXPECT_EQ(help->parentWidget(), nullptr);
    // From the menu, with no dialog: a window of its own.
    w.showHelp(100);
    EXPECT_EQ(help->parentWidget(), nullptr);
    EXPECT_TRUE(help->isVisible());
}

TEST(FrameWindow, OpensAnOlderBoxAndAnOrbilogCatalogue) {
    FrameFixture f;
    f.home.write("boxes/old.box",
                 test::legacyBox(
                     {{"Old Disk 7", 1234, {{0x20, 0, 10, "A.TXT", 1}}}, {"Old Disk 8", 99, {}}}));
    f.home.write("boxes/cat.dta",
                 test::dtaFile({{"README.TXT", "\\", "Shareware", "........", 42, "Hello"},
                                {"GAME.EXE", "\\GAMES", "Games 1", "........", 7, ""}},
                               false));
    FrameWindow& w = f.frame();
    // Two answers for the two Open commands that follow, taken in order, so window 0 is the older
    // box and window 1 the catalogue.
    f.port.fileAnswers = {f.home.file("boxes/old.box"), f.home.file("boxes/cat.dta")};
    w.command(cmd::Open);
    w.command(cmd::Open);
    EXPECT_TRUE(f.port.shown.empty()) << f.port.lastText();
    ASSERT_EQ(w.boxWindows().size(), 2);

    // What each window must show: its caption, the path the box will be saved under, and its disk
    // titles in list order. The .dta gets a .box path, while the older box keeps its own.
    struct Case {
        const char* caption;
        const char* path;
        QStringList titles;
    } cases[] = {{"old", "boxes/old.box", {"Old Disk 7", "Old Disk 8"}},
                 {"cat", "boxes/cat.box", {"Games 1", "Shareware"}}};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.caption);
        BoxWindow* box = w.boxWindows()[i];
        EXPECT_EQ(box->windowTitle(), c.caption);
        EXPECT_EQ(box->document().box().path, f.home.file(c.path));
        // The catalogue names Shareware first, but the list must show Games 1 before it, as titles
        // are sorted.
        QStringList shown;
        for (int row = 0; row < box->titleList()->count(); ++row)
            shown << box->titleList()->item(row)->text();
        EXPECT_EQ(shown, c.titles);
        // Imported disks take the home's default icon; the box is new to the user.
        EXPECT_EQ(box->document().box().disks[0]->iconFile.view(),
                  f.home.path() + "/icons/none.ico");
        EXPECT_TRUE(box->document().box().untitled);
        EXPECT_TRUE(box->document().box().hasUnsavedChanges());
    }
}

TEST(FrameWindow, DesktopSaveAndRestoreWithAMinimisedSecondBox) {
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/one.box"), {"A"});
    saveBoxWith(f.home.file("boxes/two.box"), {"B"});
    {
        FrameWindow& w = f.frame();
        // A frame partly off the left edge: the saved X is expected to be 0 and not -40, so the
        // next start puts it back in view.
        w.move(-40, 30);
        BoxWindow* one = w.openBox(f.model->openedBox(f.home.file("boxes/one.box")));
        one->setGeometry(10, 20, 300, 150);
        BoxCreation c = f.model->openedBox(f.home.file("boxes/two.box"));
        // The placement is left, top, width and height. The window is minimised after it opens,
        // and the desktop file must still hold this rectangle and not that of the minimised
        // window.
        c.placement = {50, 60, 200, 100};
        BoxWindow* two = w.openBox(c);
        two->showMinimized();
        w.command(cmd::SaveDeskTop);
        EXPECT_EQ(f.profile->value("Floppex", "X"), "0");
        EXPECT_EQ(f.profile->value("Floppex", "W"), std::to_string(w.width()));
        EXPECT_TRUE(f.port.shown.empty());
        // Drops the first frame before the file is read and a second one is made. The reference
        // and the window pointers of this block must not be used after it.
        f.reset();
    }
    auto entries = readDesktopFile(f.home.file("DeskTop.cfg"));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // After the path comes the minimised flag, 0 here and 1 for the second box, followed by the
    // normal rectangle.
    EXPECT_EQ((*entries)[0], (DesktopEntry{f.home.file("boxes/one.box"), 0, 10, 20, 300, 150}));
    EXPECT_EQ((*entries)[1], (DesktopEntry{f.home.file("boxes/two.box"), 1, 50, 60, 200, 100}));

    FrameWindow& again = f.frame();
    again.startUp();
    auto boxes = again.boxWindows();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->windowTitle(), "one");
    EXPECT_EQ(boxes[0]->geometry(), QRect(10, 20, 300, 150));
    EXPECT_FALSE(boxes[0]->isMinimized());
    EXPECT_TRUE(boxes[1]->isMinimized());
    // A box restored minimised must have its disks loaded as well, not just its window made.
    EXPECT_EQ(boxes[1]->document().titles().lines(), std::vector<std::string>{"B"});
}

TEST(FrameWindow, DriveButtonsAddFromAFloppyImage) {
    if (std::system("command -v mformat >/dev/null && command -v mcopy >/dev/null") != 0)
        GTEST_SKIP() << "mtools missing";
    FrameFixture f;
    std::string image = f.home.file("disk.img");
    std::string readme = f.home.write("readme.txt", "hello");
    // Makes a 1440K image labelled FLOPPY1 and copies one file into its root. The paths are quoted
    // for the shell, and && stops at the first step that fails.
    std::string cmdline = "MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -v FLOPPY1 -i '" + image +
                          "' :: && MTOOLS_SKIP_CHECK=1 mcopy -i '" + image + "' '" + readme +
                          "' ::README.TXT";
    ASSERT_EQ(std::system(cmdline.c_str()), 0);
    // Must come before DriveTable::build, which reads the profile: this entry makes the image file
    // stand for drive B.
    f.profile->writeString("Drives", "B", image);
    DriveTable drives = DriveTable::build(*f.profile);
    FrameWindow& w = f.frame(drives.removableDrives());
    ASSERT_EQ(w.driveBar()->buttons().size(), 1);
    DriveButton* b = w.driveBar()->buttons()[0];
    // Button ids are apart from menu command ids: 102 is also what Ctrl+N carries in the menu, yet
    // clicking this button goes to adding a disk.
    EXPECT_EQ(b->id(), 102);
    EXPECT_EQ(b->pos(), QPoint(20, 5));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), "Drive B:");

    // With no box open there is nowhere to add to, so the click gives a message and never reaches
    // the Add dialog.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(f.port.lastText(), "Please open a Storage Box");
    EXPECT_EQ(f.port.lastCaption(), "Error - No Storage Box Opened");

    BoxWindow* box = w.openBox(f.model->newBox());
    f.port.addDiskAnswers = {AddDiskAnswer{
        .title = "Floppy one", .autoInc = true, .writeToDisk = false, .archCat = true}};
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(f.port.addDiskRequests.size(), 1u);
    // The proposed title is the volume label with only its first letter in capitals, FLOPPY1
    // becoming "Floppy1". The user's own answer, "Floppy one", is what the disk gets below.
    EXPECT_EQ(f.port.addDiskRequests[0].title, "Floppy1");
    EXPECT_EQ(f.port.addDiskRequests[0].rootEntries, std::vector<std::string>{"readme.txt"});
    ASSERT_EQ(box->document().box().disks.size(), 1);
    const DiskRecord& d = *box->document().box().disks[0];
    EXPECT_EQ(d.title.view(), "Floppy one");
    ASSERT_EQ(d.files.size(), 1);
    EXPECT_EQ(d.files[0].name.view(), "Readme.txt");
    EXPECT_EQ(box->titleList()->count(), 1);
    EXPECT_EQ(box->titleList()->item(0)->text(), "Floppy one");
    EXPECT_TRUE(w.action(cmd::Delete)->isEnabled());
}

// A stick plugged in while the program runs gets its drive button, and loses it when taken
// out: a loop device (standing for the stick) mounted and unmounted in a mount namespace of
// the test's own, with a device tree that calls that loop device removable.
TEST(FrameWindow, AStickPluggedInGetsItsButtonAndLosesItWhenTakenOut) {
    if (std::string why = test::enterPrivateMountNamespace(); !why.empty()) GTEST_SKIP() << why;
    // The kernel's FAT driver where it has one, else any file system it mounts.
    std::string kernelTypes;
    // With '\0' as the delimiter getline reads the whole list, since the text holds no such
    // character.
    std::getline(std::ifstream("/proc/filesystems"), kernelTypes, '\0');
    // A type that needs a block device is listed as a tab and its name, others have "nodev" in
    // front. Matching the tab and the newline finds exactly vfat and no longer name containing it.
    const bool vfat = kernelTypes.find("\tvfat\n") != std::string::npos;
    const std::string mkfs = vfat ? "mkfs.fat" : "mke2fs";
    if (!test::haveTool("losetup") || !test::haveTool(mkfs))
        GTEST_SKIP() << "losetup or " << mkfs << " missing";
    FrameFixture f;
    const std::string image = f.home.file("stick.img"), mnt = f.home.file("media/STICK");
    std::filesystem::create_directories(mnt);
    // mke2fs gets -F because the target is a plain file and not a block device, which it would
    // otherwise question; -q keeps it quiet.
    ASSERT_EQ(test::shell("truncate -s 1440K " + test::shellQuote(image) + " && " + mkfs +
                          (vfat ? " " : " -q -F ") + test::shellQuote(image))
                  .code,
              0);
    test::ShellResult attached = test::shell("losetup --find --show " + test::shellQuote(image));
    if (attached.code != 0) GTEST_SKIP() << "no loop device: " << attached.out;
    const std::string device = attached.out.substr(0, attached.out.find('\n'));
    // Cleans up on every way out, including a failed ASSERT, which returns from the test. It
    // unmounts before detaching, as the loop device is in use while mounted. After the test's own
    // unmount the second one merely fails and its result is ignored. Declared after the fixture,
    // it runs first, while the image and the mount folder still exist.
    struct Detach {
        std::string device, mnt;
        ~Detach() {
            ::umount(mnt.c_str());
            test::shell("losetup -d " + test::shellQuote(device));
        }
    } detach{device, mnt};
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    // sysfs lists block devices as major:minor, so a first loop device becomes "7:0", the name of
    // the link made below.
    const std::string devno =
        std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    const std::filesystem::path node = f.home.file("sys/devices/virtual/block/stick");
    f.home.write("sys/devices/virtual/block/stick/removable", "1\n");
    std::filesystem::create_directories(f.home.file("sys/dev/block"));
    std::filesystem::create_symlink(node, f.home.file("sys/dev/block/" + devno));
    // Only sysfs is replaced by the test's tree, where the link leads from the device number to a
    // node whose "removable" file says 1.
    SystemPaths paths;
    paths.sysfs = f.home.file("sys");

    FrameWindow& w = f.frame();
    w.watchMedia(paths);
    EXPECT_TRUE(w.driveBar()->buttons().isEmpty());
    ASSERT_EQ(::mount(device.c_str(), mnt.c_str(), vfat ? "vfat" : "ext2", 0, nullptr), 0)
        << std::strerror(errno);
    // qWaitFor keeps the event loop running for up to five seconds, so the frame can notice the
    // mount by itself. The size is asserted again afterwards because the button is then read by
    // index.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.driveBar()->buttons().size() == 1; }, 5000));
    ASSERT_EQ(w.driveBar()->buttons().size(), 1);
    EXPECT_EQ(w.driveBar()->buttons()[0]->id(), cmd::DriveButtonA);
    EXPECT_TRUE(w.driveBar()->buttons()[0]->isVisible());
    EXPECT_EQ(f.model->status(), "Drive A: is ready (" + mnt + ")");

    ASSERT_EQ(::umount(mnt.c_str()), 0) << std::strerror(errno);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.driveBar()->buttons().isEmpty(); }, 5000));
    EXPECT_EQ(f.model->status(), "Drive A: was taken out");
}

// F2 with write title to disk: the label lands on the image; a label the disk refuses
// asks with the adding pair until the user cancels, and the disk stays added.
TEST(FrameWindow, AddWritesTheTitleToTheImageWithItsRetryPair) {
    if (std::system("command -v mformat >/dev/null && command -v mlabel >/dev/null") != 0)
        GTEST_SKIP() << "mtools missing";
    FrameFixture f;
    std::string image = f.home.file("disk.img");
    ASSERT_EQ(std::system(("MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -i '" + image + "' ::").c_str()),
              0);
    // The image stands for drive A, which Add works on here: no drive button is clicked.
    f.profile->writeString("Drives", "A", image);
    FrameWindow& w = f.frame();
    BoxWindow* box = w.openBox(f.model->newBox());
    f.model->settings().writeToDisk = true;

    f.port.addDiskAnswers = {
        AddDiskAnswer{.title = "Pics.1994", .autoInc = true, .writeToDisk = true, .archCat = true}};
    w.command(cmd::Add);
    ASSERT_EQ(f.port.addDiskRequests.size(), 1u);
    // The image was formatted without a label, so the proposal falls back to this text. The tick
    // for writing the title comes from the setting made above.
    EXPECT_EQ(f.port.addDiskRequests[0].title, "No Label");
    EXPECT_TRUE(f.port.addDiskRequests[0].writeToDisk);
    std::string shown;
    {
        // Reads the label back with mlabel -s, an independent look at what reached the image. Its
        // error output is joined in, so a failure explains itself in the message below.
        FILE* p =
            ::popen(("MTOOLS_SKIP_CHECK=1 mlabel -s -i '" + image + "' :: 2>&1").c_str(), "r");
        char buf[256];
        while (p && std::fgets(buf, sizeof buf, p))
            shown += buf;
        if (p) ::pclose(p);
    }
    // Labels are stored in capitals and the dot is written as "@", so "Pics.1994" has to appear as
    // PICS@1994.
    EXPECT_NE(shown.find("PICS@1994"), std::string::npos) << shown;
    EXPECT_TRUE(f.port.shown.empty());

    // The next proposal counts on from the last title; "?" is no label character.
    f.port.addDiskAnswers = {
        AddDiskAnswer{.title = "What?", .autoInc = true, .writeToDisk = true, .archCat = true}};
    // Ok tries the write again, which fails in the same way, and Cancel then gives up. That makes
    // exactly two messages.
    f.port.answers = {Answer::Ok, Answer::Cancel};
    w.command(cmd::Add);
    EXPECT_EQ(f.port.addDiskRequests[1].title, "Pics.1995");
    ASSERT_EQ(f.port.shown.size(), 2u);
    EXPECT_EQ(f.port.shown[0].text, "Remove punctuation or remove write protection");
    EXPECT_EQ(f.port.shown[0].caption, "Unable to write Disk Title");
    EXPECT_EQ(f.port.shown[0].buttons, Buttons::OkCancel);
    // Giving up on the label must not undo the adding: "What?" is the second disk in the box.
    EXPECT_EQ(box->document().box().disks.size(), 2);
    EXPECT_EQ(f.profile->value("Floppex", "WritetoDisk"), "True");
    // The scan's wait cursor and progress are gone again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w.frameStatusBar()->progressBar()->isVisible());
    EXPECT_EQ(w.frameStatusBar()->message(),
              "Added disk What?: 0 entries. Label of A: not written");
}

TEST(BoxWindow, DiskWindowsOpenOnceAndCloseWithTheirDisk) {
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/main.box"), {"Disk 1", "Disk 2"});
    int made = 0;
    // Stands in for the real disk window and counts how often one is asked for. The window deletes
    // itself on close, so a closed one disappears from the top-level list searched below.
    f.windows.diskWindow = [&made](BoxWindow&, const std::string& title) {
        ++made;
        auto* disk = new QWidget(nullptr, Qt::Window);
        disk->setAttribute(Qt::WA_DeleteOnClose);
        disk->setWindowTitle(QString::fromStdString(title));
        return disk;
    };
    FrameWindow& w = f.frame();
    BoxWindow* box = w.openBox(f.model->openedBox(f.home.file("boxes/main.box")));
    QListWidget* list = box->titleList();
    EXPECT_EQ(list->property("controlId").toInt(), 101);
    list->setCurrentRow(1);
    EXPECT_EQ(box->document().titles().selectedTitle(), "Disk 2");
    // The second double click must find the window already open for this disk; made would be 2
    // otherwise.
    for (int i = 0; i < 2; ++i)
        test::doubleClick(list, list->model()->index(1, 0));
    EXPECT_EQ(made, 1);
    // The QPointer turns null when the widget is deleted. A plain pointer could not tell this and
    // would dangle after the delete command.
    QPointer<QWidget> report = new QWidget(nullptr, Qt::Window);
    report->setAttribute(Qt::WA_DeleteOnClose);
    box->addChildWindow(report, BoxWindow::ChildKind::Report);
    report->show();

    f.port.answers = {Answer::Ok};
    w.command(cmd::Delete);
    test::settle();
    EXPECT_EQ(f.port.lastText(), "Disk 2 will be deleted");
    EXPECT_TRUE(report.isNull());
    // The disk's own window must be gone too: left open, it would show a disk the box no longer
    // has.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_NE(top->windowTitle(), "Disk 2");
    EXPECT_EQ(list->count(), 1);
}

// Every window a command builds is built under the wait cursor; a question asked meanwhile
// shows the arrow; afterwards the cursor is what it was.
// New box windows stay inside the document area, however many F3 makes; a window of its
// own moved off the screen as it appears comes back where its caption can be reached.
TEST(FrameWindow, NewWindowsStayWhereTheirCaptionsCanBeReached) {
    FrameFixture f;
    FrameWindow& w = f.frame();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Box windows are placed in the coordinates of the area's viewport, so its rectangle can be
    // compared with their geometry directly.
    const QRect area = w.documentArea()->viewport()->rect();
    for (int i = 0; i < 6; ++i) {
        w.command(cmd::New);
        BoxWindow* box = w.activeBoxWindow();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(area.contains(box->geometry())) << i << ": " << box->x() << "," << box->y();
    }

    // Qt::Window makes this a top-level window despite its parent, so it is held by the screen and
    // not by the frame.
    auto* own = new QWidget(&w, Qt::Window);
    own->setAttribute(Qt::WA_DeleteOnClose);
    // Set up before show(), since it is the move during the window's appearance that has to be put
    // right.
    keepOnScreen(*own);
    own->resize(300, 200);
    own->show();
    own->move(-40, -30); // as a window manager may place a frame asked for at (0, 0)
    test::settle();
    const QRect screen = own->screen()->availableGeometry();
    EXPECT_EQ(own->frameGeometry().topLeft(), screen.topLeft());
    own->close();
}

TEST(FrameWindow, WindowsAreBuiltUnderTheWaitCursor) {
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/main.box"), {"Disk 1"});
    // Gives the shape of the override cursor, or -1 when none is set, which is the normal state
    // outside a command.
    auto shape = [] {
        QCursor* c = QApplication::overrideCursor();
        return c ? static_cast<int>(c->shape()) : -1;
    };
    std::map<std::string, int> seen;
    // -2 is neither "no override" nor a cursor shape, so a question that was never reached is told
    // apart from one with the wrong cursor.
    int asked = -2;
    f.windows.diskWindow = [&](BoxWindow&, const std::string&) -> QWidget* {
        seen["disk"] = shape();
        return nullptr;
    };
    f.windows.search = [&](FrameWindow&, const std::string&) { seen["search"] = shape(); };
    f.windows.report = [&](BoxWindow&, ReportSort) { seen["report"] = shape(); };
    f.windows.findDuplicates = [&](FrameWindow&, BoxWindow*) {
        seen["duplicates"] = shape();
        // The modal dialog is shown and hidden inside the command, so the cursor can be read
        // before, during and after it: wait, arrow, wait.
        QDialog question;
        question.setModal(true);
        question.show();
        asked = shape();
        question.hide();
        seen["after the question"] = shape();
    };
    FrameWindow& w = f.frame();
    BoxWindow* box = w.openBox(f.model->openedBox(f.home.file("boxes/main.box")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(shape(), -1);
    // Open Disk works on the selected title, so a row has to be chosen first.
    box->titleList()->setCurrentRow(0);
    w.command(cmd::OpenDisk);
    f.port.textAnswers = {"*.*"};
    w.command(cmd::Search);
    f.port.reportAnswers = {ReportDialogChoice{101, 106}}; // by disk, to the screen
    w.command(cmd::Report);
    w.command(cmd::FindDuplicates);
    const int wait = Qt::WaitCursor;
    EXPECT_EQ(seen, (std::map<std::string, int>{{"disk", wait},
                                                {"search", wait},
                                                {"report", wait},
                                                {"duplicates", wait},
                                                {"after the question", wait}}));
    EXPECT_EQ(asked, static_cast<int>(Qt::ArrowCursor));
    // Each override set during the commands must have been taken back. One left on Qt's cursor
    // stack would keep the wait cursor for the whole program.
    EXPECT_EQ(shape(), -1);
}

TEST(FrameWindow, ScreenshotOfTheFrameWithTwoBoxes) {
    FrameFixture f;
    saveBoxWith(f.home.file("boxes/main.box"),
                {"Games 1", "Games 2", "Letters 1994", "Photos.95", "Backup A", "Backup B",
                 "Drivers", "Utilities", "Tax 1993", "Tax 1994", "Music", "Letters 1995"});
    saveBoxWith(f.home.file("boxes/work.box"), {"Project X", "Project Y", "Invoices"});
    FrameWindow& w = f.frame({'A', 'B'});
    w.resize(760, 480);
    w.startUp();
    BoxWindow* work = w.openBox(f.model->openedBox(f.home.file("boxes/work.box")));
    work->setGeometry(300, 150, 380, 200);
    test::settle();
    // The document area above a 30-pixel strip that the bar covers, its border outside.
    QWidget* client = w.centralWidget();
    // The bar starts 30 pixels above the bottom and is H high, so most of it is cut off below.
    // Starting at -1 and being W + 2 wide hides its left and right border: for W = 760 it runs
    // from -1 to 760.
    const int W = client->width(), H = client->height();
    EXPECT_EQ(w.documentArea()->geometry(), QRect(0, 0, W, H - 30));
    EXPECT_EQ(w.driveBar()->geometry(), QRect(-1, H - 30, W + 2, H));
    QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), w.size());
    QString path = QString(FLOPPEX_SCREENSHOT_DIR) + "/frame-two-boxes.png";
    EXPECT_TRUE(shot.save(path));
    // The grab shows something other than a blank: the drive bar's buttons are grey,
    // black and white.
    QImage bar = w.driveBar()->grab().toImage();
    // Compares two points of the bar: (22, 7), just inside the first button, whose corner is at
    // (20, 5), and a point near the right end, away from the buttons. Equal colours would mean
    // that the buttons were not painted.
    EXPECT_NE(bar.pixel(21 + 1, 6 + 1), bar.pixel(bar.width() - 5, 10));
}

} // namespace
} // namespace floppex
