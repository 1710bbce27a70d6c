// The windows that show a box's catalogue, headless: the disk window, File Information,
// Free Space and the search results, with their ids, captions and geometry, driven as a
// user drives them through the scripted port.
#include "catalogue/boxfile.h"
#include "catalogue/sidecar.h"
#include "labels/icons.h"
#include "render/qtsurface.h"
#include "shell/commandids.h"
#include "ui/diskwindow.h"
#include "ui/framestatusbar.h"
#include "ui/freespacedialog.h"
#include "ui/guifixture.h"
#include "ui/picturebuttons.h"
#include "ui/programwindows.h"
#include "ui/qtport.h"
#include "ui/searchwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::findControl;
using test::FrameFixture;
using test::shoot;
using test::topWindow;

// A box of two disks with files, directories and comments, saved where the frame opens it.
void saveSampleBox(const std::string& path, int extraFiles = 0) {
    StorageBox box;
    box.path = path;
    auto games = DiskRecord::create("Games", "/home");
    // Entries refer to directories and comments by index into the lists of their own disk, so both
    // have to be added before the files that use them. An index of -1 means none.
    int root = games->directoryIndexFor("\\");
    int c = games->addComment("Nice game");
    games->comment = "My games";
    games->freeSpace = 123456;
    games->entryDate = packDateTime(1994, 12, 21);
    games->updateDate = packDateTime(1995, 1, 2);
    games->files.append(
        FileEntry::make(0x20, packDateTime(1994, 3, 5, 9, 30), 1000, "README.TXT", 1, root, -1));
    // The order of the files matters to the tests: README, DOOM, AUTOEXEC is the catalogue order
    // that stepping follows, while the disk window sorts by name. The date 0 gives an entry
    // without a date.
    games->files.append(FileEntry::make(0x20, 0, 2000, "DOOM.EXE", 1, root, c));
    games->files.append(FileEntry::make(0x20, 0, 300, "AUTOEXEC.BAT", 1, root, -1));
    auto tools = DiskRecord::create("Tools", "/home");
    tools->files.append(FileEntry::make(0x20, 0, 50, "NOTES.TXT", 1, -1, -1));
    // The box takes over the records here, so games and tools must not be used after this point.
    box.disks.append(std::move(games));
    box.disks.append(std::move(tools));
    // The third disk exists only when asked for, so the other tests can count on two disks and
    // four files.
    if (extraFiles > 0) {
        auto many = DiskRecord::create("Many", "/home");
        for (int i = 0; i < extraFiles; ++i)
            many->files.append(
                FileEntry::make(0x20, 0, 1, "F" + std::to_string(i) + ".TXT", 1, -1, -1));
        box.disks.append(std::move(many));
    }
    // A failure here returns only from this function; the caller notices it when the box cannot be
    // opened.
    ASSERT_TRUE(saveBox(box).ok());
}

// Gives each test a fresh home with the sample box saved on disk and opened in a frame. The box
// file, the port's windows and the sort order are set up before the frame is asked for.
class DiskWindows : public ::testing::Test {
protected:
    void SetUp() override {
        saveSampleBox(f.home.file("boxes/main.box"), extraFiles());
        f.windows = programWindows(f.port);
        f.profile->writeString("Floppex", "Sort Order", "Name");
        frame = &f.frame();
        box = frame->openBox(f.model->openedBox(f.home.file("boxes/main.box")));
        ASSERT_NE(box, nullptr);
    }
    // Called from SetUp and not from a constructor, so the override of a derived fixture already
    // takes effect.
    virtual int extraFiles() const { return 0; }
    // Makes the title current and double-clicks it as a user would, then looks the window up by
    // its caption. The window is found, not created, here, so a second call can return the same
    // one.
    DiskWindow* doubleClickTitle(const QString& title) {
        QListWidget* list = box->titleList();
        auto items = list->findItems(title, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        list->setCurrentItem(items[0]);
        test::doubleClick(list, list->indexFromItem(items[0]));
        return topWindow<DiskWindow>(title);
    }
    FrameFixture f;
    FrameWindow* frame = nullptr;
    BoxWindow* box = nullptr;
};

TEST_F(DiskWindows, ADoubleClickedTitleOpensItsDiskWindowOnce) {
    DiskWindow* d = doubleClickTitle("Games");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), "TPopWindow");
    EXPECT_EQ(d->size(), QSize(300, 310));
    EXPECT_EQ(d->pos(), QPoint(100, 90));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d)->role(), QAccessible::Window);

    auto* comment = findControl<QLineEdit>(d, diskwinid::Comment);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->text(), "My games");
    EXPECT_EQ(comment->maxLength(), 40);
    auto* list = findControl<QListView>(d, diskwinid::FileList);
    ASSERT_NE(list, nullptr);
    QStringList lines;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        lines << list->model()->index(r, 0).data().toString();
    EXPECT_EQ(lines, (QStringList{"Autoexec.bat", "Doom.exe", "Readme.txt"})); // Sort Order Name
    // Opening a disk selects no file, so nothing can be dragged or copied by accident.
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    // The width is eleven of the widest characters but at most 210: 15 pixels a character give
    // 165, while 20 would give 220 and are cut to 210.
    EXPECT_EQ(list->geometry(),
              QRect(90, 95, std::min(11 * f.model->screen().maxCharWidth, 210), 185));
    auto* icon = findControl<IconButton>(d, diskwinid::IconButton);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->geometry(), QRect(65, 5, 32, 32));
    // none.ico, the default of a new disk: the floppy the program ships, put into the home.
    ASSERT_TRUE(icon->picture());
    EXPECT_EQ(icon->picture()->pixels, defaultIconPicture().pixels);
    EXPECT_TRUE(std::filesystem::exists(f.home.file("icons/none.ico")));

    // The texts over the picture, readable as they are painted.
    QStringList painted;
    for (QLabel* l : d->findChildren<QLabel*>())
        painted << l->text();
    // The free space counts a K as 1000 bytes: 123456 gives 123, where division by 1024 would give
    // 120. The two dates are the record's entry and update dates.
    EXPECT_EQ(painted, (QStringList{"Games", "123 K Bytes Free", "Added", "Dec 21,1994", "Updated",
                                    "Jan 2,1995", "Code &page:"}));
    EXPECT_EQ(d->findChild<QLabel*>("diskTitle")->pos(), QPoint(100, 5));

    // The second double-click must return the window already open, compared by address.
    EXPECT_EQ(doubleClickTitle("Games"), d);
    int windows = 0;
    // The caption alone would not reveal a second window of the same name, so the visible disk
    // windows are counted.
    for (QWidget* top : QApplication::topLevelWidgets())
        windows += qobject_cast<DiskWindow*>(top) && top->isVisible();
    EXPECT_EQ(windows, 1);
    shoot(d, "disk-window");
}

// A disk is opened without the mouse: Enter or Space on its title, or Disk | Open; its
// window takes F2 to F5 to its own box, and Escape closes it.
TEST_F(DiskWindows, AKeyboardUserOpensAndClosesDiskWindows) {
    QListWidget* list = box->titleList();
    box->bringToFront();
    list->setFocus();
    list->setCurrentRow(0); // Games
    QTest::keyClick(list, Qt::Key_Return);
    // A QPointer, because the window deletes itself when it closes and the test has to see that.
    QPointer<DiskWindow> games = topWindow<DiskWindow>("Games");
    ASSERT_FALSE(games.isNull());
    games->activateWindow();
    // The window must really be active before keys are sent, or its shortcuts may not fire.
    ASSERT_TRUE(QTest::qWaitForWindowActive(games));
    QTest::keyClick(games->fileList(), Qt::Key_Escape);
    test::settle();
    EXPECT_TRUE(games.isNull());

    list->setCurrentRow(1); // Tools
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_NE(topWindow<DiskWindow>("Tools"), nullptr);

    list->setCurrentRow(0);
    QAction* open = frame->action(cmd::OpenDisk);
    ASSERT_NE(open, nullptr);
    // Text after the tab is shown in the menu's shortcut column but binds no key; Enter is handled
    // by the title list.
    EXPECT_EQ(open->text(), "&Open\tEnter");
    EXPECT_TRUE(open->isEnabled());
    open->trigger();
    games = topWindow<DiskWindow>("Games");
    ASSERT_FALSE(games.isNull());

    // Another box is the frame's active one; F4 in the Tools window updates Tools of its box.
    frame->command(cmd::New);
    // A precondition for the next step: if the old box were still active, F4 would hit the right
    // box by chance.
    ASSERT_NE(f.model->activeBox(), &box->document());
    QPointer<DiskWindow> tools = topWindow<DiskWindow>("Tools");
    ASSERT_FALSE(tools.isNull());
    tools->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tools));
    f.port.shown.clear();
    // The update asks for its drive first. Cancel ends it there, so no disk is read.
    f.port.answers = {Answer::Cancel};
    QTest::keyClick(tools->fileList(), Qt::Key_F4);
    // The key makes the window's own box the active one and selects its disk there before the
    // command runs, so a command from a disk window does not land on the box the frame had active.
    EXPECT_EQ(f.model->activeBox(), &box->document());
    EXPECT_EQ(box->document().titles().selectedTitle(), "Tools");
    EXPECT_FALSE(f.port.shown.empty()); // the update asked for its drive

    // With no title selected, Disk | Open says so.
    box->document().titles().select(-1);
    // Earlier messages are cleared so that lastText can come only from this command.
    f.port.shown.clear();
    frame->command(cmd::OpenDisk);
    EXPECT_EQ(f.port.lastText(), "Please Select Disk");
}

TEST_F(DiskWindows, ClosingKeepsTheEditedCommentAndAnIconChangeMarksTheBox) {
    DiskWindow* d = doubleClickTitle("Games");
    ASSERT_NE(d, nullptr);
    auto* comment = findControl<QLineEdit>(d, diskwinid::Comment);
    // Selecting first makes the typed text replace "My games" instead of adding to it.
    comment->selectAll();
    QTest::keyClicks(comment, "Shareware games");
    // The file exists but holds plain text, so choosing it succeeds while reading a picture from
    // it fails.
    f.home.write("icons/star.ico", "not really an icon");
    f.port.fileAnswers = {f.home.file("icons/star.ico")};
    QTest::mouseClick(findControl<IconButton>(d, diskwinid::IconButton), Qt::LeftButton);
    ASSERT_EQ(f.port.fileRequests.size(), 1u);
    EXPECT_EQ(f.port.fileRequests[0].kind, FileKind::Icon);
    // The icon chooser starts in the icons directory of the home, with the closing slash.
    EXPECT_EQ(f.port.fileRequests[0].path, f.home.path() + "/icons/");
    EXPECT_FALSE(findControl<IconButton>(d, diskwinid::IconButton)->picture()); // unreadable
    d->close();
    // The window goes with its pending events, so d must not be used from here on; the results are
    // read from the box.
    test::settle();
    const DiskRecord& games = *box->document().box().findDiskExact("Games");
    EXPECT_EQ(games.comment.view(), "Shareware games");
    // The chosen path is kept even though the picture could not be read.
    EXPECT_EQ(games.iconFile.view(), f.home.file("icons/star.ico"));
    EXPECT_TRUE(box->document().box().hasUnsavedChanges());
}

TEST_F(DiskWindows, TheCodePageChooserRereadsTheNamesForAKeyboardUser) {
    DiskRecord& games = *box->document().box().findDiskExact("Games");
    // Added before the window opens, so that the list is filled with this name from the start.
    games.files.append(FileEntry::make(0x20, 0, 5, "\x94\x80\x89\x8B.TXT", 1, -1, -1)); // ФАЙЛ
    DiskWindow* d = doubleClickTitle("Games");
    ASSERT_NE(d, nullptr);
    QComboBox* chooser = d->codePageChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->accessibleName(), "Code page");
    // On Linux a closed list is read by its value; its label names it through the relation.
    const auto labels = d->findChildren<QLabel*>();
    // The label is tied to the chooser as its buddy, from which Qt derives the relation that
    // assistive software reads.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [chooser](QLabel* l) { return l->buddy() == chooser; }));
    EXPECT_EQ(chooser->currentText(), "1252 (Windows, Western)");
    // Reads the rows from the model on every call, so the same lambda shows the names before and
    // after the change.
    auto names = [d] {
        QStringList shown;
        for (int r = 0; r < d->fileList()->model()->rowCount(); ++r)
            shown << d->fileList()->model()->index(r, 0).data().toString();
        return shown;
    };
    // Read in code page 1252, the same four bytes are other characters, so the name is not there
    // yet.
    EXPECT_FALSE(names().contains(QString::fromUtf8("\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt")));
    chooser->setFocus();
    const int cyrillic = chooser->findText("866 (DOS, Cyrillic)");
    ASSERT_GE(cyrillic, 0);
    // Steps with the arrow keys towards the wanted entry, as somebody without a mouse has to, so
    // the change reaches the window through the chooser's own key handling.
    while (chooser->currentIndex() != cyrillic)
        QTest::keyClick(chooser, chooser->currentIndex() < cyrillic ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_TRUE(names().contains(QString::fromUtf8("\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt")))
        << names().join(", ").toStdString();
    // The choice is stored for the disk and not only applied to the view, so other windows decode
    // its names the same way.
    EXPECT_EQ(codePageOf(box->document().box(), games), 866);
    shoot(d, "disk-window-code-page");

    // File Information reads the name in the same code page.
    std::string shownName;
    // Set before the double-click, since the hook runs while the dialog is shown; it has to press
    // OK itself, as nobody else will.
    d->setOnFileInfoShown([&](QDialog& dialog) {
        shownName = findControl<QLineEdit>(&dialog, fileinfoid::Name)->text().toStdString();
        QTest::mouseClick(findControl<QPushButton>(&dialog, fileinfoid::Ok), Qt::LeftButton);
    });
    // The row is looked up by name because the reread names may have changed the order of the
    // list.
    const int row = static_cast<int>(
        names().indexOf(QString::fromUtf8("\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt")));
    ASSERT_GE(row, 0);
    test::doubleClick(d->fileList(), d->fileList()->model()->index(row, 0));
    test::settle();
    // Only the extension is in lower case. The change of case for display works on A to Z and
    // leaves the Cyrillic capitals alone.
    EXPECT_EQ(shownName, "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.txt");
}

TEST_F(DiskWindows, DeleteClosesTheWindowOfTheRecordEvenWhenRetitled) {
    QPointer<DiskWindow> d = doubleClickTitle("Tools");
    ASSERT_FALSE(d.isNull());
    // The double-click has selected Tools, so the command retitles that disk.
    f.port.textAnswers = {"Utilities"};
    frame->command(cmd::ChangeTitle);
    EXPECT_FALSE(d.isNull()); // retitling leaves the window open
    QListWidget* list = box->titleList();
    // The list is searched again for the new title. If it were not there, value(0) would give null
    // instead of reading past the end.
    list->setCurrentItem(list->findItems("Utilities", Qt::MatchExactly).value(0));
    f.port.answers = {Answer::Ok};
    frame->command(cmd::Delete);
    test::settle();
    // The window was opened under the old title and closes all the same, so it is tied to the
    // record and not to the name.
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(f.port.lastText(), "Utilities will be deleted");
}

TEST_F(DiskWindows, FileInformationShowsStepsAndKeepsComments) {
    DiskWindow* d = doubleClickTitle("Games");
    ASSERT_NE(d, nullptr);
    DiskRecord& games = *d->model().disk();
    // The entry is stored as DOOM.EXE and asked for in lower case: the lookup ignores case.
    FileInfoModel model(games, "doom.exe", DateOrder::MonthFirst);
    FileInfoDialog dialog(model, d);
    EXPECT_EQ(dialog.objectName(), "FileInfo");
    EXPECT_EQ(dialog.windowTitle(), "File Information");
    // Only the comment can be edited. The entry has no date, which shows as a single blank, and
    // its time then reads as midnight.
    struct Field {
        int id;
        const char* text;
        bool readOnly;
    } fields[] = {{fileinfoid::Comment, "Nice game", false},
                  {fileinfoid::Name, "Doom.exe", true},
                  {fileinfoid::Subdirectory, "\\", true},
                  {fileinfoid::Size, "2000 Bytes", true},
                  {fileinfoid::Date, " ", true},
                  {fileinfoid::Time, "12:00 am", true}};
    for (const auto& c : fields) {
        SCOPED_TRACE(c.id);
        QLineEdit* e = dialog.field(c.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->property("controlId").toInt(), c.id);
        EXPECT_EQ(e->text(), c.text);
        EXPECT_EQ(e->isReadOnly(), c.readOnly);
    }
    dialog.show();
    shoot(&dialog, "file-information");
    QLineEdit* comment = dialog.field(fileinfoid::Comment);
    comment->selectAll();
    QTest::keyClicks(comment, "Best game");
    // Next first writes the comment back and then moves on in catalogue order: from files[1],
    // Doom.exe, to files[2], Autoexec.bat, although the sorted list shows Autoexec.bat first.
    QTest::mouseClick(findControl<QPushButton>(&dialog, fileinfoid::Next), Qt::LeftButton);
    EXPECT_EQ(games.commentOf(games.files[1]), "Best game");
    EXPECT_EQ(dialog.field(fileinfoid::Name)->text(), "Autoexec.bat");
    // The new entry has no comment, so the field has been emptied and the text of the previous
    // file is not carried over.
    EXPECT_EQ(comment->text(), "");
    QTest::keyClicks(comment, "Starts it all");
    QTest::mouseClick(findControl<QPushButton>(&dialog, fileinfoid::Next), Qt::LeftButton);
    // The last entry's comment is stored as well before the dialog closes, so stepping off the end
    // loses nothing.
    EXPECT_EQ(dialog.result(), QDialog::Accepted); // past the last entry: closed
    EXPECT_EQ(games.commentOf(games.files[2]), "Starts it all");
}

// A double-click on a file opens File Information once, and so does Enter; leaving it with
// OK, or with <<< before the first entry and >>> past the last, opens nothing more.
TEST_F(DiskWindows, OneDoubleClickOrEnterOpensFileInformationOnce) {
    DiskWindow* d = doubleClickTitle("Games");
    ASSERT_NE(d, nullptr);
    QListView* list = d->fileList();
    std::vector<std::string> opened;
    // The hook holds this by reference: changing it between double-clicks changes the button the
    // next dialog is left by.
    int leaveBy = fileinfoid::Ok;
    d->setOnFileInfoShown([&](QDialog& dialog) {
        // Recorded once for each dialog shown and not for each entry stepped to, so the length of
        // the list counts the dialogs.
        opened.push_back(findControl<QLineEdit>(&dialog, fileinfoid::Name)->text().toStdString());
        // Step until the dialog closes itself (OK closes at once).
        for (int i = 0; i < 10 && dialog.isVisible(); ++i)
            QTest::mouseClick(findControl<QPushButton>(&dialog, leaveBy), Qt::LeftButton);
    });
    // Pending events are run after each double-click, so a second dialog caused by the same click
    // would be recorded before the next check.
    auto doubleClick = [&](int row) {
        test::doubleClick(list, list->model()->index(row, 0));
        test::settle();
    };
    doubleClick(1); // Doom.exe
    EXPECT_EQ(opened, std::vector<std::string>{"Doom.exe"});
    // Readme.txt is the first entry in the catalogue, so three clicks on Next are needed: to
    // Doom.exe, to Autoexec.bat and past the end.
    leaveBy = fileinfoid::Next;
    doubleClick(2); // Readme.txt: >>> steps through the catalogue and past its last entry
    // Autoexec.bat is the last entry, so Previous also takes three clicks to leave before the
    // first one.
    leaveBy = fileinfoid::Previous;
    doubleClick(0); // Autoexec.bat: <<< steps back past the first entry
    EXPECT_EQ(opened, (std::vector<std::string>{"Doom.exe", "Readme.txt", "Autoexec.bat"}));
    leaveBy = fileinfoid::Ok;
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    test::settle();
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened.back(), "Doom.exe");
}

// A damaged entry: File Information opened from the disk window says what the damage does,
// and the search results gain a Damage column with the hit's row in dark red.
TEST_F(DiskWindows, DamageReachesFileInformationAndTheSearchResults) {
    ASSERT_EQ(frame->model().openBoxes().size(), 1u);
    StorageBox& sample = frame->model().openBoxes()[0]->box();
    // The damage is recorded before the disk window and the search are opened, so both find it in
    // the box.
    DiskFacts& facts = changeFacts(sample, *sample.findDiskExact("Games"));
    facts.damageKnown = true;
    facts.damage = {{DamageArea::File, "\\README.TXT", DamageCause::Fill, 2}};
    DiskWindow* d = doubleClickTitle("Games");
    ASSERT_NE(d, nullptr);
    std::vector<QString> damage;
    // Runs once for the dialog but records two values: the damage of the entry opened and, after
    // Next, that of the entry behind it.
    d->setOnFileInfoShown([&](QDialog& dialog) {
        QLineEdit* field = findControl<QLineEdit>(&dialog, fileinfoid::Damage);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isReadOnly());
        damage.push_back(field->text());
        if (damage.size() == 1) {
            // The text colour is checked for the damaged entry only; the size test makes sure of
            // that.
            EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::darkRed));
            shoot(&dialog, "file-information-damaged");
        }
        QTest::mouseClick(findControl<QPushButton>(&dialog, fileinfoid::Next), Qt::LeftButton);
        // The same field is read again after the step. Doom.exe is undamaged, so the text of
        // Readme.txt must be gone.
        damage.push_back(field->text());
        QTest::mouseClick(findControl<QPushButton>(&dialog, fileinfoid::Ok), Qt::LeftButton);
    });
    test::doubleClick(d->fileList(), d->fileList()->model()->index(2, 0)); // Readme.txt
    test::settle();
    EXPECT_EQ(damage, (std::vector<QString>{"2 sectors holding a dumper's bad-sector fill", ""}));

    f.port.textAnswers = {"*.*"};
    frame->command(cmd::Search);
    SearchWindow* s = topWindow<SearchWindow>();
    ASSERT_NE(s, nullptr);
    QAbstractItemModel* hits = s->view()->model();
    // One more than the seven columns of a search without damage; the new one is added at the end
    // as number 7, so the numbers of the others stay the same.
    ASSERT_EQ(hits->columnCount(), 8);
    EXPECT_EQ(hits->headerData(7, Qt::Horizontal).toString(), "Damage");
    int marked = 0;
    for (int row = 0; row < hits->rowCount(); ++row) {
        const bool readme = hits->index(row, 1).data().toString() == "Readme.txt";
        SCOPED_TRACE(hits->index(row, 1).data().toString().toStdString());
        EXPECT_EQ(hits->index(row, 7).data().toString(), readme ? "damaged" : "");
        // Other rows return no colour at all, not black, so they keep the colour of the view's own
        // palette.
        EXPECT_EQ(hits->index(row, 1).data(Qt::ForegroundRole).isValid(), readme);
        marked += readme;
    }
    // Guards the loop: without a row for Readme.txt the checks above would hold for no damaged
    // file at all.
    EXPECT_EQ(marked, 1);
    // Shown before the comments, which run on to the right.
    EXPECT_EQ(s->view()->header()->visualIndex(7), 6);
    shoot(s, "search-results-damaged");
}

TEST_F(DiskWindows, FreeSpaceListsTheDisksLargestFirst) {
    frame->command(cmd::FreeSpace);
    ASSERT_EQ(f.port.freeSpaceRequests.size(), 1u);
    // Tools was never given a free space and counts as 0, which puts it last.
    EXPECT_EQ(f.port.freeSpaceRequests[0].lines,
              (std::vector<std::string>{"Games\t123456 Bytes", "Tools\t0 Bytes"}));
    // The scripted port only records the request, so the real dialog is built here from the same
    // data.
    FreeSpaceDialog dialog(f.port.freeSpaceRequests[0]);
    EXPECT_EQ(dialog.objectName(), "Free_Dialog");
    EXPECT_EQ(dialog.windowTitle(), "Free Space");
    auto* list = findControl<QListView>(&dialog, 101);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 2);
    // The tab between title and size stays in the model's text.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Games\t123456 Bytes");
    EXPECT_NE(findControl<QPushButton>(&dialog, 1), nullptr);
    dialog.show();
    shoot(&dialog, "free-space");
}

TEST_F(DiskWindows, SearchForFileFindsANameTypedInItsDisksCodePage) {
    StorageBox& stored = box->document().box();
    DiskRecord& games = *stored.findDiskExact("Games");
    games.files.append(FileEntry::make(0x20, 0, 5, "\x84\x8E\x91.TXT", 1, -1, -1)); // ДОС.TXT
    // Set on the disk directly, as if the user had already chosen the code page.
    changeFacts(stored, games).codePage = 866;
    const QString typedName = QString::fromUtf8("\xD0\xB4\xD0\xBE\xD1\x81*.txt"); // дос*.txt
    // The name typed into the dialog itself, in lower case.
    QtPort qt;
    // inputText does not return while its dialog is open, so the typing has to happen from inside
    // the event loop. Each queued call looks for a modal widget and, if there is none yet, queues
    // another try until the count runs out. The function calls itself through a reference, so it
    // has to outlive the calls it has queued.
    std::function<void(int)> typeWhenShown = [&](int tries) {
        QMetaObject::invokeMethod(
            qApp,
            [&, tries] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w) {
                    if (tries > 0) typeWhenShown(tries - 1);
                    return;
                }
                auto* edit = w->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                // What the field already holds is selected, so the first key replaces it.
                edit->selectAll();
                // Key presses that carry the characters, as a Cyrillic keyboard sends them.
                for (QChar c : typedName) {
                    // The field inserts the text an event carries, so the key code may be unknown;
                    // no virtual key exists here for a Cyrillic letter.
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(edit, &press);
                }
                // Return accepts the dialog, which lets inputText come back with the text.
                QTest::keyClick(edit, Qt::Key_Return);
            },
            Qt::QueuedConnection);
    };
    // Must be queued before the call below, which blocks until the dialog closes.
    typeWhenShown(1000);
    const std::optional<std::string> typed = qt.inputText(searchTextRequest());
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(QString::fromStdString(*typed), typedName);

    SearchWindow* s = SearchWindow::open(*frame, *typed, f.port);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), typedName);
    // The text was typed in lower case and the name is stored in capitals, so one hit shows that
    // case is ignored for Cyrillic letters too.
    ASSERT_EQ(s->view()->model()->rowCount(), 1);
    EXPECT_TRUE(s->view()->model()->index(0, 1).data().toString().startsWith(
        QString::fromUtf8("\xD0\x94\xD0\x9E\xD0\xA1"))); // ДОС
    EXPECT_EQ(s->view()->model()->index(0, 5).data().toString(), "Games");
    shoot(s, "search-results-code-page");
    s->close();

    // Read in 1252 the same bytes are other letters, which the Cyrillic text does not find.
    changeFacts(stored, games).codePage = 1252;
    // The first results window keeps what it found, so a new search is opened to see the effect of
    // the changed code page.
    SearchWindow* again = SearchWindow::open(*frame, *typed, f.port);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->view()->model()->rowCount(), 0);
    again->close();
}

TEST_F(DiskWindows, SearchShowsEveryHitAndLeadsBackToItsDisk) {
    f.port.textAnswers = {"*.txt"};
    frame->command(cmd::Search);
    ASSERT_EQ(f.port.inputs.size(), 1u);
    EXPECT_EQ(f.port.inputs[0].prompt, "File Name (Wildcards OK) or Comments");
    SearchWindow* s = topWindow<SearchWindow>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->objectName(), "TSearchWindow");
    EXPECT_EQ(s->windowTitle(), "*.txt");
    EXPECT_EQ(s->size(), QSize(600 - 15, 400 - 75));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(s)->role(), QAccessible::Window);
    QTreeView* view = s->view();
    // Readme.txt and Notes.txt match although they are stored in capitals. They lie on two disks,
    // so the search covers the whole box.
    ASSERT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->model()->columnCount(), 7);
    QStringList first;
    for (int c = 0; c < 7; ++c)
        first << view->model()->index(0, c).data().toString();
    // The columns are box, name, size, date, time, disk and comment; the copied text below has the
    // same order.
    EXPECT_EQ(first, (QStringList{"main.box", "Readme.txt", "1000 Bytes", "Mar 5,1994", "9:30 am",
                                  "Games", ""}));
    // A column is as wide as the gap between its position and the next one. The comment column has
    // no next position, so the loop stops before it.
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(view->header()->sectionSize(c),
                  s->layout().positions[c + 1] - s->layout().positions[c]);
    shoot(s, "search-results");

    // Copying the selected hits, and opening the second one's disk with its file selected.
    view->selectAll();
    // Emptied first, so the text found afterwards can only come from this copy.
    QApplication::clipboard()->clear();
    QTest::keySequence(view, QKeySequence::Copy);
    // One line for each hit, with tabs between the fields. Both comments are empty, which leaves a
    // tab at the end of each line, and the missing date of Notes.txt is a single blank.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "main.box\tReadme.txt\t1000 Bytes\tMar 5,1994\t9:30 am\tGames\t\n"
              "main.box\tNotes.txt\t50 Bytes\t \t12:00 am\tTools\t\n");
    ASSERT_TRUE(s->openHit(1));
    DiskWindow* tools = topWindow<DiskWindow>("Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->fileList()->currentIndex().data().toString(), "Notes.txt");
    EXPECT_TRUE(s->openHit(1));
    // Opening the hit again returns the window that is already there, as a double-click on the
    // title does.
    EXPECT_EQ(topWindow<DiskWindow>("Tools"), tools); // one window a disk
}

// Files dragged out of a disk window or the search results carry their paths as plain text,
// as the view's drag takes them from its selection; nothing is dropped on either.
TEST_F(DiskWindows, DraggedFilesCarryTheirPathsAsText) {
    // Asks the model for the data the view would hand to a drag, because a real drag would run its
    // own event loop.
    auto dragged = [](QAbstractItemView* view) {
        EXPECT_TRUE(view->dragEnabled());
        EXPECT_EQ(view->dragDropMode(), QAbstractItemView::DragOnly);
        QModelIndexList selected = view->selectionModel()->selectedIndexes();
        for (const QModelIndex& i : selected)
            EXPECT_TRUE(view->model()->flags(i) & Qt::ItemIsDragEnabled);
        // The caller owns what mimeData returns, so the unique_ptr frees it when the lambda ends.
        std::unique_ptr<QMimeData> data(view->model()->mimeData(selected));
        EXPECT_TRUE(data && data->formats().contains("text/plain"));
        return data ? data->text() : QString();
    };
    DiskWindow* games = doubleClickTitle("Games");
    ASSERT_NE(games, nullptr);
    games->fileList()->setCurrentIndex(games->fileList()->model()->index(1, 0));
    // The path is made of the disk's title, a colon and the directory with the name, as the
    // catalogue knows it, and not of the place the disk was read from.
    EXPECT_EQ(dragged(games->fileList()), "Games:\\Doom.exe");

    f.port.textAnswers = {"*.txt"};
    frame->command(cmd::Search);
    SearchWindow* s = topWindow<SearchWindow>();
    ASSERT_NE(s, nullptr);
    s->view()->selectAll();
    // With everything selected, each row contributes one index for each column, yet its path
    // appears only once. Notes.txt has no directory index and is given the root.
    EXPECT_EQ(dragged(s->view()), "Games:\\Readme.txt\nTools:\\Notes.txt");
    s->close();
}

// A search says how many files it found: in the frame's status bar and to a screen
// reader, and in the window itself when nothing matched; comments are shown whole.
TEST_F(DiskWindows, SearchSaysWhatItFoundAndShowsCommentsWhole) {
    f.port.textAnswers = {"*.xyz"};
    frame->command(cmd::Search);
    SearchWindow* none = topWindow<SearchWindow>();
    ASSERT_NE(none, nullptr);
    // The same sentence is used in three places; only the note in the window ends it with a full
    // stop.
    const QString nothing = "No file matches \"*.xyz\" in the open storage boxes";
    EXPECT_TRUE(none->emptyNote()->isVisible());
    EXPECT_EQ(none->emptyNote()->text(), nothing + ".");
    // The note takes the place of the empty list, so the two are not shown together.
    EXPECT_FALSE(none->view()->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(none)->text(QAccessible::Description), nothing);
    EXPECT_EQ(frame->frameStatusBar()->message(), nothing);
    shoot(none, "search-nothing");
    // Escape closes a results window as it closes a dialog.
    QPointer<SearchWindow> gone = none;
    none->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(none));
    // Sent to the note because the list is hidden and could not take the key.
    QTest::keyClick(none->emptyNote(), Qt::Key_Escape);
    test::settle();
    EXPECT_TRUE(gone.isNull());

    DiskRecord& games = *box->document().box().findDiskExact("Games");
    // Forty characters, the most the disk window's comment field takes, so the column is tested
    // with a long text.
    const std::string longComment = "The whole game with every level, forty c";
    // Only Doom.exe has a comment index; the other entries have -1, which must not be used to
    // reach into the list.
    games.comments[games.files[1].commentIndex].text = CommentText(longComment);
    // Without a wildcard the text is looked for in comments too. Neither the title Games nor the
    // disk's own comment, "My games", makes a hit for the other files of that disk.
    f.port.textAnswers = {"game"};
    frame->command(cmd::Search);
    SearchWindow* s = topWindow<SearchWindow>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->emptyNote()->isVisible());
    // A single hit is written in the singular, "1 file".
    EXPECT_EQ(frame->frameStatusBar()->message(), "1 file found for \"game\"");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(s)->text(QAccessible::Description),
              "1 file found for \"game\"");
    QTreeView* view = s->view();
    ASSERT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(view->model()->index(0, 6).data().toString().toStdString(), longComment);
    EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
    // Eliding is off, so the column itself has to be as wide as the text or the end of the comment
    // would be cut off.
    EXPECT_GE(view->header()->sectionSize(6),
              view->fontMetrics().horizontalAdvance(QString::fromStdString(longComment)));
    s->close();
    test::settle();
}

// Adds a disk with as many files as a list may hold. Together with Readme.txt and Notes.txt the
// pattern matches two more than that, so the search has to stop at the limit.
class ManyHits : public DiskWindows {
    int extraFiles() const override { return kMaxListItems; }
};

TEST_F(ManyHits, AFullResultListIsShownWholeWithTheLimitMessage) {
    f.port.textAnswers = {"*.TXT"};
    frame->command(cmd::Search);
    EXPECT_EQ(f.port.lastText(), "Partial Search Complete");
    EXPECT_EQ(f.port.lastCaption(), "File Limit Exceeded (16,340 files)");
    SearchWindow* s = topWindow<SearchWindow>();
    ASSERT_NE(s, nullptr);
    // The list is filled right up to the limit: hits beyond it are dropped, but the ones already
    // found are still shown.
    EXPECT_EQ(s->view()->model()->rowCount(), kMaxListItems);
    // Scrolling to the last line keeps the window open and shows it.
    s->view()->scrollToBottom();
    QModelIndex last = s->view()->model()->index(kMaxListItems - 1, 1);
    s->view()->setCurrentIndex(last);
    // Lets the scrolling and painting for the last row take place before the window is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->view()->visualRect(last).isValid());
}

TEST(PictureButtonWidgets, ToolButtonsTakeTheirPicturesSizeAndSayWhatTheyAre) {
    ToolButton ok(100, "OK", "OK", nullptr);
    Bitmap normal = pictureResource("OK_U");
    ASSERT_TRUE(normal.valid());
    // No size is given to the button; it takes that of its normal picture.
    EXPECT_EQ(ok.size(), QSize(normal.width, normal.height));
    EXPECT_EQ(ok.accessibleName(), "OK");
    EXPECT_EQ(ok.property("controlId").toInt(), 100);
    // Disabled and not pushed, the button shows its pressed picture.
    Bitmap pressed = pictureResource("OK_S");
    // Draws the button into an image and converts it to the pictures' own format, so that the
    // pixels can be compared exactly.
    auto faceOf = [](QWidget& w) { return bitmapFromImage(w.grab().toImage()); };
    // If the two pictures were equal, the comparisons below would prove nothing.
    ASSERT_NE(normal.pixels, pressed.pixels);
    EXPECT_EQ(faceOf(ok).pixels, normal.pixels);
    ok.setEnabled(false);
    EXPECT_EQ(faceOf(ok).pixels, pressed.pixels);
}

} // namespace
} // namespace floppex
