// The desktop program's windows for a shelf of images, duplicates and the changes of an
// update, headless: the duplicates window led by the keyboard, the change list and its
// Copy, Add Images through the menu, the status bar with its progress bar, and the folder
// and progress dialogs of the Qt port.
#include "catalogue/boxfile.h"
#include "shell/commandids.h"
#include "support/fatfixture.h"
#include "ui/changelistdialog.h"
#include "ui/diskwindow.h"
#include "ui/duplicateswindow.h"
#include "ui/framestatusbar.h"
#include "ui/guifixture.h"
#include "ui/programwindows.h"
#include "ui/shelfdialogs.h"
#include "ui/verifyresultsdialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::FrameFixture;
using test::shoot;
using test::topWindow;

// Two boxes that share two files: Readme.txt on three disks, Doom.exe (same size) on two.
void saveBoxes(const std::string& first, const std::string& second) {
    StorageBox a, b;
    a.path = first;
    b.path = second;
    auto games = DiskRecord::create("Games", "/home");
    int root = games->directoryIndexFor("\\");
    int docs = games->directoryIndexFor("\\Docs\\");
    // The records are built by hand, without a disk image behind them. README.TXT in Games and in
    // Tools has the same name, size and date, so this pair matches under the strictest key the
    // test chooses.
    games->files.append(
        FileEntry::make(0x20, packDateTime(1994, 3, 5, 9, 30), 1000, "README.TXT", 1, root, -1));
    games->files.append(
        FileEntry::make(0x20, packDateTime(1994, 3, 5, 9, 30), 2000, "DOOM.EXE", 2, docs, -1));
    auto tools = DiskRecord::create("Tools", "/home");
    tools->files.append(FileEntry::make(0x20, packDateTime(1994, 3, 5, 9, 30), 1000, "README.TXT",
                                        1, tools->directoryIndexFor("\\"), -1));
    auto old = DiskRecord::create("Old games", "/home");
    int oroot = old->directoryIndexFor("\\");
    // The lower-case spelling still has to count as the same name: the test expects three places
    // for Readme.txt. The 1993 date drops this copy as soon as the date is part of the key.
    old->files.append(
        FileEntry::make(0x20, packDateTime(1993, 1, 1), 1000, "readme.txt", 1, oroot, -1));
    // Same name and size as the one in Games but another date, so the pair is a duplicate by name
    // and size and none by name, size and date.
    old->files.append(
        FileEntry::make(0x20, packDateTime(1993, 1, 1), 2000, "DOOM.EXE", 1, oroot, -1));
    // A file on one disk only. It must not be listed, which the row count of 2 in the test checks.
    old->files.append(FileEntry::make(0x20, packDateTime(1993, 1, 1), 5, "ONLY.TXT", 1, oroot, -1));
    // The order matters to the tests: Games is disk 0 and Tools disk 1 of the first box, so a disk
    // added later is disk 2.
    a.disks.append(std::move(games));
    a.disks.append(std::move(tools));
    b.disks.append(std::move(old));
    // A failing ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(saveBox(a).ok());
    ASSERT_TRUE(saveBox(b).ok());
}

// Opens two saved boxes in one frame for each test: main holds Games and Tools, old holds Old
// games. Duplicates therefore turn up both within a box and across boxes.
class ShelfWindows : public ::testing::Test {
protected:
    void SetUp() override {
        saveBoxes(f.home.file("boxes/main.box"), f.home.file("boxes/old.box"));
        // The window set is assigned before the frame is asked for and before any box is opened
        // through it.
        f.windows = programWindows(f.port);
        frame = &f.frame();
        main = frame->openBox(f.model->openedBox(f.home.file("boxes/main.box")));
        old = frame->openBox(f.model->openedBox(f.home.file("boxes/old.box")));
        // A fatal failure in SetUp keeps the test body from running, so the tests use both
        // pointers without checking them again.
        ASSERT_NE(main, nullptr);
        ASSERT_NE(old, nullptr);
    }
    // Duplicates and disk windows stand on their own as top-level windows, so they are closed here
    // while the fixture they came from still exists. topLevelWidgets() returns a list of its own,
    // which closing a window does not disturb.
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<DuplicatesWindow*>(top) || qobject_cast<DiskWindow*>(top))
                top->close();
        test::settle();
    }
    FrameFixture f;
    FrameWindow* frame = nullptr;
    // Neither box pointer owns its window. A BoxWindow deletes itself when closed, so a test that
    // closes one must not use its pointer afterwards.
    BoxWindow* main = nullptr;
    BoxWindow* old = nullptr;
};

// One window is taken through its whole use, and the steps build on each other: the list as found,
// the keyboard, Copy, another key, and last a place whose disk was removed. A step put in between
// must leave the rows and the key as the next one expects them.
TEST_F(ShelfWindows, FindDuplicatesListsEachFileWithItsPlacesAndEnterOpensTheDisk) {
    frame->command(cmd::FindDuplicates);
    DuplicatesWindow* w = topWindow<DuplicatesWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "TDuplicatesWindow");
    EXPECT_EQ(w->windowTitle(), "Duplicates (same name and size)");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->role(), QAccessible::Window);
    // The count is of files and not of places: Doom.exe and Readme.txt make 2, though they stand
    // in five places.
    EXPECT_EQ(frame->frameStatusBar()->message(),
              "2 files on more than one disk (same name and size)");
    QAbstractItemModel* m = w->view()->model();
    ASSERT_EQ(m->rowCount(), 2);
    // Reads one row as the seven texts on show. An invalid parent, written {}, gives the rows of
    // files; the index of a file gives the rows of its places.
    auto row = [m](const QModelIndex& parent, int r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << m->index(r, c, parent).data().toString();
        return cells;
    };
    // Date and time stay empty here because they are not part of the key and may differ between
    // places: Doom.exe is from 1994 in Games and from 1993 in Old games.
    EXPECT_EQ(row({}, 0), (QStringList{"Doom.exe", "2000 Bytes", "", "", "", "2 disks", ""}));
    EXPECT_EQ(row({}, 1), (QStringList{"Readme.txt", "1000 Bytes", "", "", "", "3 disks", ""}));
    QModelIndex readme = m->index(1, 0);
    ASSERT_EQ(m->rowCount(readme), 3);
    // The places of main.box come first, so row 2 is the one in old.box. Its time is 12:00 am
    // because the record was packed from a date alone, and the name shows as Readme.txt though it
    // was stored in lower case.
    EXPECT_EQ(row(readme, 2), (QStringList{"Readme.txt", "1000 Bytes", "Jan 1,1993", "12:00 am",
                                           "old.box", "Old games", "\\"}));
    // Asked from column 4, the parent must still be the file's index in column 0, or the
    // comparison fails.
    EXPECT_EQ(m->parent(m->index(2, 4, readme)), readme);
    // Places say they have no children, so that expanding every file stays linear.
    EXPECT_TRUE(m->flags(m->index(2, 4, readme)) & Qt::ItemNeverHasChildren);
    EXPECT_FALSE(m->flags(readme) & Qt::ItemNeverHasChildren);
    EXPECT_EQ(m->headerData(6, Qt::Horizontal).toString(), "Folder");
    // Files start unfolded. That is why one press of Down leads from Doom.exe to its first place
    // and not to Readme.txt.
    EXPECT_TRUE(w->view()->isExpanded(readme));
    shoot(w, "duplicates");

    // Down to Doom.exe in \Docs\ of Games, and Enter: its disk opens with the file selected.
    QTest::keyClick(w->view(), Qt::Key_Down);
    // A parent in row 0 shows that the current row is a place of Doom.exe. A file's own row has an
    // invalid parent, whose row is -1.
    EXPECT_EQ(w->view()->currentIndex().parent().row(), 0);
    QTest::keyClick(w->view(), Qt::Key_Return);
    DiskWindow* games = topWindow<DiskWindow>("Games");
    ASSERT_NE(games, nullptr);
    EXPECT_EQ(games->fileList()->currentIndex().data().toString().trimmed(), "Doom.exe");

    // Enter on a file's row folds it; Ctrl+C copies the rows as floppex-cli prints them.
    w->view()->setCurrentIndex(readme);
    QTest::keyClick(w->view(), Qt::Key_Return);
    EXPECT_FALSE(w->view()->isExpanded(readme));
    // A file row and a place row are selected together, since Copy writes the two differently.
    // ClearAndSelect drops the earlier selection and the next call adds to it.
    w->view()->selectionModel()->select(m->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    w->view()->selectionModel()->select(m->index(1, 0, m->index(0, 0)),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keySequence(w->view(), QKeySequence::Copy);
    // The file's line leaves out its empty cells. A place's line starts with a tab in place of the
    // name and puts box, disk and folder before size, date and time, unlike the columns on screen.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Doom.exe\t2000 Bytes\t2 disks\n"
              "\told.box\tOld games\t\\\t2000 Bytes\tJan 1,1993\t12:00 am\n");

    // Another key, chosen in the window.
    w->keyChoice()->setCurrentIndex(2);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex(), so
    // the test sends it itself.
    emit w->keyChoice()->activated(2);
    EXPECT_EQ(w->windowTitle(), "Duplicates (same name, size and date)");
    // With the date in the key Doom.exe drops out, and Readme.txt keeps the two copies of Mar
    // 5,1994 out of three. The date is now common to the places, so the file's row shows it. The
    // rows have changed, so indexes taken earlier, such as readme, are not used from here on.
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(row({}, 0), (QStringList{"Readme.txt", "1000 Bytes", "Mar 5,1994", "9:30 am", "",
                                       "2 disks", ""}));
    // Back to the first key, so that Readme.txt is row 1 with three places again for the last
    // step.
    w->keyChoice()->setCurrentIndex(0);
    emit w->keyChoice()->activated(0);
    EXPECT_EQ(m->rowCount(), 2);

    // A place whose disk is gone leads nowhere.
    old->document().box().disks.removeAt(0);
    // Place 2 of Readme.txt is the one on Old games, the disk just taken out of its box.
    // openPlace() has to notice that and return false.
    EXPECT_FALSE(w->openPlace(m->index(2, 0, m->index(1, 0))));
}

// The columns fit their widest text as the view sizes them from each row's own text, with
// room beside it; each text is laid out only once while they are sized.
TEST_F(ShelfWindows, DuplicatesColumnsFitTheirWidestText) {
    frame->command(cmd::FindDuplicates);
    DuplicatesWindow* w = topWindow<DuplicatesWindow>();
    ASSERT_NE(w, nullptr);
    QHeaderView* header = w->view()->header();
    // Columns 0 to 5 of the seven are compared. Their widths are copied first because
    // resizeSections() below overwrites them.
    std::vector<int> shown(6);
    for (int c = 0; c < 6; ++c)
        shown[static_cast<std::size_t>(c)] = header->sectionSize(c);
    // Qt's stock delegate does the measuring, so the widths are checked against a second,
    // independent reckoning. The view does not take ownership of a delegate.
    QStyledItemDelegate plain;
    w->view()->setItemDelegate(&plain);
    header->resizeSections(QHeaderView::ResizeToContents);
    // The window leaves 12 pixels beside the widest text: where Qt measures 100, the column must
    // be 112 wide.
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(shown[static_cast<std::size_t>(c)], header->sectionSize(c) + 12)
            << "column " << c;
    // Closed here and not left to TearDown, while the local delegate the view now uses still
    // exists.
    w->close();
    test::settle();
}

TEST_F(ShelfWindows, TheMenuGraysAddImagesAndFindDuplicatesWithTheBox) {
    EXPECT_TRUE(frame->action(cmd::AddImages)->isEnabled());
    EXPECT_TRUE(frame->action(cmd::FindDuplicates)->isEnabled());
    EXPECT_EQ(frame->action(cmd::AddImages)->text(), "Add &Images...");
    EXPECT_TRUE(frame->action(cmd::VerifyDumps)->isEnabled());
    BoxWindow* empty = frame->openBox(f.model->newBox());
    // An empty box can still be filled from images, but it has no files to compare and no disks to
    // verify.
    EXPECT_TRUE(frame->action(cmd::AddImages)->isEnabled());
    EXPECT_FALSE(frame->action(cmd::FindDuplicates)->isEnabled());
    EXPECT_FALSE(frame->action(cmd::VerifyDumps)->isEnabled());
    // Closing a box first asks canClose() with the port, so the answer is laid ready before
    // close().
    f.port.answers = {Answer::No};
    empty->close();
    test::settle();
}

TEST_F(ShelfWindows, AddImagesFromTheMenuFillsTheActiveBox) {
    REQUIRE_FAT_TOOLS();
    std::filesystem::create_directories(f.home.file("shelf"));
    // mformat -C creates the image file itself, here with the 720 KB format.
    for (const char* n : {"shelf/a.img", "shelf/b.img"})
        ASSERT_EQ(test::mtool(f.home.file(n), "mformat", "-C -f 720 ::").code, 0);
    // Stands in for the folder dialog. With titlesFromLabels off, a disk takes its title from the
    // file name, so a.img becomes "a".
    f.port.folderAnswers = {ImageFolderAnswer{
        .folder = f.home.file("shelf"), .recursive = true, .titlesFromLabels = false}};
    // The command works on the active box, and old was opened after main.
    frame->documentArea()->setActiveSubWindow(main);
    frame->command(cmd::AddImages);
    // Two disks were there and two images were added; disk 2 is the first of the new ones.
    EXPECT_EQ(main->titleList()->count(), 4);
    EXPECT_EQ(main->document().box().disks[2]->title.view(), "a");
    EXPECT_EQ(frame->frameStatusBar()->message(),
              QString::fromStdString("Added 2 disks from " + f.home.file("shelf")));
    EXPECT_TRUE(f.port.shown.empty());
}

TEST_F(ShelfWindows, TheStatusBarShowsAProgressBarWhileADiskIsRead) {
    FrameStatusBar* bar = frame->frameStatusBar();
    EXPECT_EQ(bar->accessibleName(), "Status");
    f.model->showStatus("Saved main.box");
    EXPECT_EQ(bar->message(), "Saved main.box");
    f.services.busy(true);
    EXPECT_TRUE(bar->progressBar()->isVisible());
    EXPECT_EQ(bar->progressBar()->maximum(), 0); // a busy bar: the end is not known
    f.services.progress(12);
    EXPECT_EQ(bar->message(), "Reading the disk: 12 entries");
    f.services.busy(false);
    EXPECT_FALSE(bar->progressBar()->isVisible());
    // The text that stood before the reading comes back, not the last count of entries.
    EXPECT_EQ(bar->message(), "Saved main.box");

    // Save says so.
    frame->documentArea()->setActiveSubWindow(main);
    frame->command(cmd::Save);
    EXPECT_EQ(bar->message(), "Saved main.box");
    shoot(frame, "frame-status");
}

TEST(ChangeListDialog, RowsInFourColumnsAndCopy) {
    ChangeListRequest r;
    r.caption = "Changes to Games";
    r.summary = "1 added, 0 removed, 0 changed; 0 comments carried over, 1 left without a file";
    r.rows = {{"Added", "\\", "New.txt", "5 Bytes, Jan 1,1994 12:00 am"},
              {"Comment without a file", "\\Docs\\", "Gone.txt", "my note"}};
    // Copy hands over this text as it is and does not build it from the rows: the size and date of
    // New.txt are in the list but not in here.
    r.copyText = "+\t\\\tNew.txt\n!\t\\Docs\\\tGone.txt\tmy note\n";
    ChangeListDialog d(r);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Changes to Games");
    QTreeWidget* rows = d.rows();
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->headerItem()->text(3), "Details");
    EXPECT_EQ(rows->topLevelItem(1)->text(0), "Comment without a file");
    EXPECT_EQ(rows->topLevelItem(1)->text(3), "my note");
    EXPECT_EQ(rows->accessibleName(), "Changes");
    auto* copy = d.findChild<QPushButton*>("copy");
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(r.copyText));
    shoot(&d, "change-list");
}

// The Verify Dumps results: a row a disk in four columns, the sets, and the offered titles
// as check boxes whose ticks OK hands back; with nothing offered, only Close.
TEST(VerifyResultsDialog, RowsSetsAndTheOffersTicked) {
    VerifyResultsRequest r;
    r.caption = "Verify Dumps";
    r.summary = "1 disk of 2 disks read from images verified";
    r.rows = {{"Caf\u00e9", "verified", "Caf\u00e9 (1990)(Maker)(Disk 1 of 2)", ""},
              {"Two", "differs", "Files Of Two", "differ: README.TXT"}};
    r.sets = {"Set Caf\u00e9 (1990)(Maker): disks 1 of 2; missing: Caf\u00e9 (1990)(Maker)(Disk "
              "2 of 2)"};
    r.offers = {{"Caf\u00e9", "Caf\u00e9 (1/2)"}, {"Other", "Known"}};
    VerifyResultsDialog d(r);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Verify Dumps");
    ASSERT_EQ(d.rows()->topLevelItemCount(), 2);
    EXPECT_EQ(d.rows()->headerItem()->text(2), "DAT entry");
    // The request carries its texts as UTF-8; an accented title shows a conversion that takes them
    // for another character set.
    EXPECT_EQ(d.rows()->topLevelItem(0)->text(0), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(d.rows()->topLevelItem(1)->text(3), "differ: README.TXT");
    auto* sets = d.findChild<QListWidget*>("sets");
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->count(), 1);
    ASSERT_NE(d.offers(), nullptr);
    EXPECT_EQ(d.offers()->accessibleName(), "Titles the DATs offer");
    ASSERT_EQ(d.offers()->count(), 2);
    // Nothing is ticked at the start, so OK alone changes no title.
    EXPECT_TRUE(d.taken().empty());
    d.offers()->item(1)->setCheckState(Qt::Checked);
    // taken() gives positions in the request's offers, not titles: ticking the second row gives 1.
    EXPECT_EQ(d.taken(), std::vector<int>{1});
    shoot(&d, "verify-results");

    r.offers.clear();
    VerifyResultsDialog plain(r);
    // Without offers there is no list at all, so a caller has to test offers() for null.
    EXPECT_EQ(plain.offers(), nullptr);
    auto* buttons = plain.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Close);
}

TEST(ShelfDialogs, TheFolderDialogCarriesItsChoicesAndProgressCanBeCancelled) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("shelf"));
    // The two settings start out opposite, so that mixing them up would show.
    ImageFolderDialog d({.folder = dir.file("shelf"), .recursive = false, .titlesFromLabels = true},
                        nullptr);
    EXPECT_FALSE(d.subfolders()->isChecked());
    EXPECT_TRUE(d.fromLabels()->isChecked());
    d.subfolders()->setChecked(true);
    // Chooses the folder as a user would, so that answer() can be read without running the dialog.
    d.dialog().selectFile(QString::fromStdString(dir.file("shelf")));
    ImageFolderAnswer a = d.answer();
    EXPECT_EQ(a.folder, dir.file("shelf"));
    EXPECT_TRUE(a.recursive);
    EXPECT_TRUE(a.titlesFromLabels);
    d.dialog().show();
    shoot(&d.dialog(), "image-folder");
    d.dialog().reject();

    QtProgressDialog progress({"Add Images", "Reading the disk images...", 10}, nullptr);
    // step() returns whether to go on. Cancelling interrupts nothing by itself: the work learns of
    // it from the false that the next step() returns.
    EXPECT_TRUE(progress.step(3, 10, "sub/disk3.img"));
    EXPECT_EQ(progress.dialog()->value(), 3);
    EXPECT_NE(progress.dialog()->labelText().indexOf("sub/disk3.img"), -1);
    shoot(progress.dialog(), "progress");
    progress.dialog()->cancel();
    EXPECT_FALSE(progress.step(4, 10, "sub/disk4.img"));
}

} // namespace
} // namespace floppex
