// The find bar in the frame, headless: Ctrl+F and Edit | Find open it, results come as the
// query is typed, headers sort, Refine narrows, Enter opens the disk at the file, Copy and
// Export CSV give the rows, and a screen reader finds its field, count and rows.
#include "ui/findbar.h"

#include "catalogue/boxfile.h"
#include "guifixture.h"
#include "shell/commandids.h"
#include "ui/diskwindow.h"
#include "ui/helpwindow.h"
#include "ui/programwindows.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeView>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::FrameFixture;

void saveBoxes(const std::string& path, int disks) {
    StorageBox box;
    box.path = path;
    for (int d = 0; d < disks; ++d) {
        auto disk = DiskRecord::create("Disk " + std::to_string(d + 1), "/h");
        disk->directoryIndexFor("\\");
        disk->directoryIndexFor("\\GAMES\\");
        const int nice = disk->addComment("Nice game, disk " + std::to_string(d + 1));
        disk->files.append(FileEntry::make(0x20, packDateTime(1994, 12, 21, 14, 5), 2048 + d,
                                           "DOOM.EXE", 1, 1, nice));
        disk->files.append(FileEntry::make(0x20, packDateTime(1993, 3, 5, 9, 30), 300 * (d + 1),
                                           "README.TXT", 1, 0, -1));
        disk->files.append(FileEntry::make(0x20, packDateTime(1995, 1, 2, 0, 7), 40000 - d,
                                           "PKZIP.ZIP", 1, 0, -1));
        disk->files.append(
            FileEntry::make(0x60, packDateTime(1995, 1, 2, 0, 7), 12, "FILE_ID.DIZ", 1, 0, -1));
        box.disks.append(std::move(disk));
    }
    ASSERT_TRUE(saveBox(box).ok());
}

class FindBarWindow : public ::testing::Test {
protected:
    void SetUp() override {
        saveBoxes(f.home.file("boxes/main.box"), 3);
        f.windows = programWindows(f.port);
        frame = &f.frame();
        frame->resize(900, 700);
        ASSERT_NE(frame->openBox(f.model->openedBox(f.home.file("boxes/main.box"))), nullptr);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    FindBar* bar() { return frame->findChild<FindBar*>("FindBar"); }
    QStringList column(int c) {
        QStringList v;
        QAbstractItemModel* m = bar()->view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            v << m->index(r, c).data().toString();
        return v;
    }
    void type(const QString& text) {
        QLineEdit* q = bar()->queryField();
        q->clear();
        QTest::keyClicks(q, text);
    }
    FrameFixture f;
    FrameWindow* frame = nullptr;
};

TEST_F(FindBarWindow, CtrlFOpensItAndResultsComeAsTyped) {
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(frame->action(cmd::Find)->text(), "&Find...\tCtrl+F");
    QTest::keyClick(frame, Qt::Key_F, Qt::ControlModifier);
    FindBar* b = bar();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->queryField()->hasFocus());
    EXPECT_EQ(b->view()->model()->rowCount(), 0);
    EXPECT_EQ(b->countLabel()->text(), "");

    type("*.TXT");
    EXPECT_EQ(b->countLabel()->text(), "3 files");
    EXPECT_EQ(column(1), (QStringList{"Readme.txt", "Readme.txt", "Readme.txt"}));
    EXPECT_EQ(column(5), (QStringList{"Disk 1", "Disk 2", "Disk 3"}));
    // Each key runs the query again; a query cut short says what stops it, the rows stay.
    type("*.TXT | game siz");
    EXPECT_EQ(b->view()->model()->rowCount(), 0); // siz is a name pattern no file matches
    type("*.TXT | game");
    ASSERT_EQ(b->view()->model()->rowCount(), 6);
    b->queryField()->setText("*.TXT | game size:"); // as a paste gives it
    EXPECT_EQ(b->countLabel()->text(), "a value is missing after size: (at character 14)");
    EXPECT_EQ(b->view()->model()->rowCount(), 6);
    QTest::keyClicks(b->queryField(), ">2049");
    EXPECT_EQ(b->countLabel()->text(), "1 file");
    EXPECT_EQ(column(1), (QStringList{"Doom.exe"}));
    EXPECT_EQ(column(6), (QStringList{"\\GAMES\\"}));
    EXPECT_EQ(column(7), (QStringList{"Nice game, disk 3"}));

    // Edit | Find again brings back the same bar with the query selected for a new one.
    frame->command(cmd::Find);
    EXPECT_EQ(frame->findChildren<FindBar*>().size(), 1);
    EXPECT_EQ(b->queryField()->selectedText(), "*.TXT | game size:>2049");
    // Search For File keeps its own window, now on Ctrl+Shift+F.
    EXPECT_EQ(frame->action(cmd::Search)->text(), "Search For &File...\tCtrl+Shift+F");
}

TEST_F(FindBarWindow, HeadersSortAndRefineNarrows) {
    FindBar* b = FindBar::open(*frame);
    type("*.*");
    ASSERT_EQ(b->view()->model()->rowCount(), 12);
    QHeaderView* header = b->view()->header();
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(b->view()->model()->headerData(2, Qt::Horizontal).toString(), "Size");
    b->view()->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(column(2).mid(0, 3), (QStringList{"40000 Bytes", "39999 Bytes", "39998 Bytes"}));
    b->view()->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(column(1).first(), "Doom.exe");
    EXPECT_EQ(column(1).last(), "Readme.txt");

    // Refine: the next query looks within these rows only.
    type("-ext:diz");
    ASSERT_EQ(b->view()->model()->rowCount(), 9);
    QTest::mouseClick(b->refineButton(), Qt::LeftButton);
    EXPECT_EQ(b->queryField()->text(), "");
    EXPECT_TRUE(b->withinLabel()->isVisible());
    EXPECT_EQ(b->withinLabel()->text(), "Within the results of: -ext:diz");
    type("disk:2 | disk:3");
    EXPECT_EQ(b->countLabel()->text(), "6 files");
    type("in:archives"); // the archive members were refined away
    EXPECT_EQ(b->countLabel()->text(), "No files");
    auto* showAll = b->findChild<QPushButton*>("showAll");
    ASSERT_NE(showAll, nullptr);
    QTest::mouseClick(showAll, Qt::LeftButton);
    EXPECT_FALSE(b->withinLabel()->isVisible());
    EXPECT_EQ(b->countLabel()->text(), "3 files");
}

TEST_F(FindBarWindow, EnterOpensTheDiskAtTheFileAndRowsCopyAndExport) {
    FindBar* b = FindBar::open(*frame);
    type("pkzip.zip");
    ASSERT_EQ(b->view()->model()->rowCount(), 3);
    // Down goes from the query to the rows, Enter opens the disk with its file selected.
    QTest::keyClick(b->queryField(), Qt::Key_Down);
    EXPECT_TRUE(b->view()->hasFocus());
    QTest::keyClick(b->view(), Qt::Key_Down);
    QTest::keyClick(b->view(), Qt::Key_Return);
    DiskWindow* disk = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DiskWindow*>(top); d && d->isVisible()) disk = d;
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->windowTitle(), "Disk 2");
    EXPECT_EQ(disk->fileList()->currentIndex().data().toString(), "Pkzip.zip");
    // A double-click on a row does the same for its disk.
    disk->close();
    const QModelIndex third = b->view()->model()->index(2, 1);
    const QPoint at = b->view()->visualRect(third).center();
    QTest::mouseClick(b->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(b->view()->viewport(), Qt::LeftButton, {}, at);
    disk = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DiskWindow*>(top); d && d->isVisible()) disk = d;
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->windowTitle(), "Disk 3");

    b->view()->selectAll();
    QApplication::clipboard()->clear();
    QTest::keySequence(b->view(), QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "main.box\tPkzip.zip\t40000 Bytes\tJan 2,1995\t12:07 am\tDisk 1\t\\\t");
    // One row chosen copies that row; with none chosen, Copy takes every row, as Print and
    // Export CSV do.
    b->view()->clearSelection();
    b->view()->selectionModel()->select(b->view()->model()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::clipboard()->clear();
    QTest::mouseClick(b->findChild<QPushButton*>("copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 1);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Disk 3"));
    b->view()->clearSelection();
    QApplication::clipboard()->clear();
    QTest::mouseClick(b->findChild<QPushButton*>("copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text().split('\n'), lines);

    const std::string csv = f.home.file("found.csv");
    f.port.fileAnswers = {csv};
    b->exportCsv();
    ASSERT_EQ(f.port.fileRequests.size(), 1u);
    EXPECT_EQ(f.port.fileRequests[0].kind, FileKind::Csv);
    const auto bytes = test::TempDir::read(csv);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, text.find('\n')), "box,disk,folder,name,size,date,time,comment");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);

    // A disk deleted while the bar is open: the hits follow the box.
    frame->activeBoxWindow()->document().box().disks.removeAt(0);
    frame->activeBoxWindow()->document().rebuildTitles();
    QTest::qWait(1200);
    EXPECT_EQ(b->countLabel()->text(), "2 files");
}

TEST_F(FindBarWindow, AScreenReaderFindsTheFieldTheCountAndTheRows) {
    FindBar* b = FindBar::open(*frame);
    type("readme.txt");
    test::settle(); // the rows are laid out, as before a screen reader reads them
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(b->queryField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), "Find query");
    QAccessibleInterface* count = QAccessible::queryAccessibleInterface(b->countLabel());
    EXPECT_EQ(count->text(QAccessible::Name), "3 files");
    EXPECT_EQ(count->text(QAccessible::Description), "Files found");
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(b->view());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->text(QAccessible::Name), "Find results");
    QAccessibleTableInterface* table = rows->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 8);
    EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name), "Readme.txt");
    EXPECT_EQ(table->columnDescription(5), "Disk");

    // F1 in the bar opens the page on its queries.
    QTest::keyClick(b->queryField(), Qt::Key_F1);
    EXPECT_TRUE(frame->helpWindow()->browser()->source().toString().endsWith("find.html"));
    EXPECT_NE(frame->helpWindow()->browser()->toPlainText().indexOf("size:10K..2M"), -1);

    type("*.*");
    test::settle();
    frame->grab().save(QString(FLOPPEX_SCREENSHOT_DIR) + "/find-bar.png");
    EXPECT_FALSE(frame->grab().toImage().isNull());
}

} // namespace
} // namespace floppex
