// The program's dialogs: controls found by id, what OK and Cancel take and write.
#include "platform/logfont.h"
#include "printing/printsettings.h"
#include "support/printhome.h"
#include "support/tempdir.h"
#include "ui/aboutbox.h"
#include "ui/adddiskdialog.h"
#include "ui/defdrivedialog.h"
#include "ui/guifixture.h"
#include "ui/helpwindow.h"
#include "ui/qtport.h"
#include "ui/reportconfigdialog.h"
#include "ui/reportdialog.h"
#include "ui/sheetdesigndialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <fstream>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::findControl;
using test::FrameFixture;

// Builds the dialogs directly, without running them modally, sets their controls by numeric id and
// calls accept or reject as the buttons would. What a dialog takes is then read back from its
// answer, the model, the profile or the files in the home directory, while font choices come from
// a scripted port. Further tests load the pictures from the resources, run Qt's own font and file
// dialogs through the program's port and helpers, and measure whether captions, labels and columns
// fit. Two of the tests also save pictures for a person to look at.
TEST(AddDiskDialog, ControlsByIdAndWhatOkTakes) {
    // The three flags are autoInc, writeToDisk and archCat in that order, as the checks of the
    // controls below show.
    AddDiskRequest r{"Disk 10", false, true, false, {"readme.txt", "[games]"}};
    AddDiskDialog dlg(r);
    EXPECT_EQ(dlg.windowTitle(), "Add Disk to Storage Box");
    auto* title = findControl<QLineEdit>(&dlg, 101);
    auto* files = findControl<QListWidget>(&dlg, 103);
    auto* autoInc = findControl<QRadioButton>(&dlg, 201);
    auto* label = findControl<QRadioButton>(&dlg, 202);
    auto* write = findControl<QCheckBox>(&dlg, 203);
    auto* arch = findControl<QCheckBox>(&dlg, 204);
    ASSERT_TRUE(title && files && autoInc && label && write && arch);
    for (int id : {1, 2, 998})
        EXPECT_NE(findControl<QPushButton>(&dlg, id), nullptr) << id;
    EXPECT_EQ(title->text(), "Disk 10");
    EXPECT_EQ(title->maxLength(), 21);
    EXPECT_EQ(files->count(), 2);
    EXPECT_TRUE(label->isChecked());
    EXPECT_TRUE(write->isChecked());
    EXPECT_FALSE(arch->isChecked());

    int helped = 0;
    dlg.setHelp([&](int context) { helped = context; });
    findControl<QPushButton>(&dlg, 998)->click();
    // The Help button, 998, hands the dialog's own context to the callback and leaves the dialog
    // open for the rest of the test.
    EXPECT_EQ(helped, 105);

    // Exactly 21 characters, the most the field accepts. The answer keeps 20 of them, so the final
    // e is dropped.
    title->setText("A title of twenty-one");
    // Checking one radio of the pair unchecks the other, so the title is now numbered
    // automatically.
    autoInc->setChecked(true);
    arch->setChecked(true);
    AddDiskAnswer a = dlg.answer();
    EXPECT_EQ(a.title, "A title of twenty-on");
    EXPECT_TRUE(a.autoInc);
    // Nobody touched this box, so it still has the value the request gave it.
    EXPECT_TRUE(a.writeToDisk);
    EXPECT_TRUE(a.archCat);
}

TEST(DefaultDriveDialog, ListsTheDrivesAndCancelKeepsTheDrive) {
    FrameFixture f;
    f.frame();
    {
        // The transfer text carries the drive letter as its third character, and the list writes
        // the same drives in lower case as "[-a-]". The row of the current drive is matched all
        // the same, which makes row 0 current.
        DefaultDriveDialog dlg("[-A", {'A', 'B', 'C'});
        EXPECT_EQ(dlg.windowTitle(), "Please Select Default Drive");
        QListWidget* list = findControl<QListWidget>(&dlg, 103);
        ASSERT_EQ(list, dlg.driveList());
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), "[-a-]");
        EXPECT_EQ(list->item(2)->text(), "[-c-]");
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(2);
        dlg.reject();
        // Row 2 was current when the dialog was rejected, yet the transfer text is the one passed
        // in: only accept copies the selection into it.
        EXPECT_EQ(dlg.transfer(), "[-A");
        // With false as its last argument the call changes neither the setting nor the profile, so
        // the profile still has no entry at all.
        applyDefaultDrive(*f.model, dlg.transfer(), false);
        EXPECT_EQ(f.model->settings().defaultDrive, 'A');
        EXPECT_FALSE(f.profile->value("Floppex", "Default_Drive"));
    }
    {
        DefaultDriveDialog dlg("[-A", {'A', 'B', 'C'});
        dlg.driveList()->setCurrentRow(2);
        dlg.accept();
        applyDefaultDrive(*f.model, dlg.transfer(), true);
        // The letter comes from the list line "[-c-]", so the drive is stored in lower case, in
        // the model and in the profile alike.
        EXPECT_EQ(f.model->settings().defaultDrive, 'c');
        EXPECT_EQ(f.profile->value("Floppex", "Default_Drive"), "c");
    }
}

TEST(ReportConfigureDialog, WritesCatalogFntAndTheHeader) {
    FrameFixture f;
    f.frame();
    ReportConfigureDialog dlg(*f.model, f.port);
    EXPECT_EQ(dlg.windowTitle(), "Report Configure");
    // Ids pair up in this dialog: 112 and 212 show the face and size of the title font that button
    // 13 changes, and 213 shows the size of the body font behind button 14.
    auto* header = qobject_cast<QLineEdit*>(dlg.control(103));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), "Floppex Catalog");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(112))->text(), "Courier");
    // The default fonts at the sizes they print at, whatever the printer's resolution.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(212))->text(), "16");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(213))->text(), "10");
    // The size field only displays the chosen font; it changes through the font button and cannot
    // be typed in.
    EXPECT_FALSE(dlg.control(212)->isEnabled());

    FontAnswer twelve;
    twelve.faceName = "Times New Roman";
    twelve.pointTenths = 120;
    f.port.fontAnswers = {twelve};
    qobject_cast<QPushButton*>(dlg.control(13))->click();
    ASSERT_EQ(f.port.fontRequests.size(), 1u);
    EXPECT_EQ(f.port.fontRequests[0].flags, fontflag::PrinterFonts);
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(112))->text(), "Times New Roman");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(212))->text(), "12");
    // The height is kept in units of 1/300 inch: 12 points are 12/72 inch, and 12 x 300 / 72 = 50.
    EXPECT_EQ(f.model->printSettings().titleFont().height, 50);

    header->setText("A report heading of 35 characters..");
    dlg.accept();
    // Of the 35 characters set, the first 29 are kept, and the profile and the model must hold the
    // same shortened text.
    EXPECT_EQ(f.profile->value("Floppex", "Catalog Header"), "A report heading of 35 charac");
    EXPECT_EQ(f.model->settings().catalogHeader.view(), "A report heading of 35 charac");
    // Read back from the file in the home directory, so this checks what accept wrote and not what
    // the model still has in memory.
    PrintSettings stored = readPrintSettings(f.home.path());
    EXPECT_EQ(stored.titleFont().face(), "Times New Roman");
    EXPECT_EQ(stored.titleFont().height, 50);
    EXPECT_EQ(std::filesystem::file_size(f.home.file("catalog.fnt")), 100u);
}

TEST(ReportConfigureDialog, CancelWritesNothingButKeepsAChosenFontInMemory) {
    FrameFixture f;
    f.frame();
    ReportConfigureDialog dlg(*f.model, f.port);
    FontAnswer body;
    body.faceName = "Liberation Sans";
    body.pointTenths = 105;
    // The answers are used up in order: the click on 14 gets the body font, and the click on 13
    // gets nullopt, which stands for a cancelled font dialog.
    f.port.fontAnswers = {body, std::nullopt};
    qobject_cast<QPushButton*>(dlg.control(14))->click();
    qobject_cast<QPushButton*>(dlg.control(13))->click(); // cancelled: title unchanged
    // The 105 tenths are 10.5 points, and the field shows whole points with the fraction cut off.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(213))->text(), "10");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(112))->text(), "Courier");
    dlg.reject();
    EXPECT_FALSE(std::filesystem::exists(f.home.file("catalog.fnt")));
    EXPECT_FALSE(f.profile->value("Floppex", "Catalog Header"));
    // The font button writes to the model's print settings at once. Rejecting the dialog skips the
    // file and the profile but does not put the old font back.
    EXPECT_EQ(f.model->printSettings().bodyFont().face(), "Liberation Sans");
}

TEST(HelpAndAbout, PagesPerContextAndTheVersion) {
    HelpWindow help;
    for (int context : {100, 101, 102, 103, 104, 105, 107}) {
        help.showContext(context);
        // The page is named after the context number, so context 105 must load 105.html. A page
        // that failed to load would leave the text checked next empty.
        EXPECT_TRUE(help.browser()->source().toString().endsWith(QString("%1.html").arg(context)));
        EXPECT_FALSE(help.browser()->toPlainText().isEmpty()) << context;
    }
    help.showPage(helpIndexPage());
    EXPECT_TRUE(help.browser()->toPlainText().contains("storage box"));
    help.showPage(helpOnHelpPage());
    EXPECT_TRUE(help.browser()->toPlainText().startsWith("Using Help"));

    AboutBox about;
    EXPECT_EQ(about.windowTitle(), "About Floppex");
    auto* text = about.findChild<QLabel*>("aboutText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains("Version 3.0b"));
    auto* notice = about.findChild<QLabel*>("aboutNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith("Copyright (C) 2026 "));
    // The label holds rich text and text() returns its source, so the line break appears as a tag
    // in the expected string.
    EXPECT_TRUE(notice->text().contains("GNU General Public License,<br>version 3 or later"));
    EXPECT_NE(findControl<QPushButton>(&about, 1), nullptr);
}

TEST(Resources, EveryNamedPictureLoadsAtItsSize) {
    struct Case {
        const char* name;
        int w, h;
    } cases[] = {
        {"A_Button", 48, 20}, {"B_Button", 48, 20},     {"C_Button", 48, 20}, {"D_Button", 48, 20},
        {"Floppex1", 32, 32}, {"File", 32, 32},         {"Disk", 32, 32},     {"Found", 32, 32},
        {"Diskrpt", 32, 32},  {"Design", 32, 32},       {"OK_U", 63, 39},     {"OK_S", 63, 39},
        {"Select_U", 26, 26}, {"Help_S", 26, 26},       {"998", 8, 8},        {"1180", 32, 16},
        {"1405", 32, 16},     {"FLOPPEXPIC", 320, 200},
    };
    // The contact sheet is 840 by 420 pixels.
    QImage sheet(12 * 70, 2 * 210, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 4, y = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPixmap pic(QString(":/pictures/") + c.name);
        ASSERT_FALSE(pic.isNull());
        EXPECT_EQ(pic.size(), QSize(c.w, c.h));
        // Pictures run from left to right with 8 pixels between them, and a new row starts when
        // the next one would cross the edge. The small ones bring x to 774; 774 + 320 exceeds 840,
        // so the last picture goes to x = 4, y = 74 and ends at y = 274, inside the sheet.
        if (x + pic.width() > sheet.width()) {
            x = 4;
            y += 70;
        }
        painter.drawPixmap(x, y, pic);
        x += pic.width() + 8;
    }
    // The painter has to let go of the image before the image is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(QString(FLOPPEX_SCREENSHOT_DIR) + "/pictures.png"));
}

// The font dialog starts on the current font (the family it is drawn with, its style and
// size), shows a sample, and a change of the size alone keeps the record's face name.
TEST(FontDialog, StartsOnTheCurrentFontAndASizeChangeKeepsTheFace) {
    // The port that shows real Qt dialogs is used here, not the scripted one.
    QtPort port;
    struct Case {
        const char* face;
        const char* family;
        int weight;
        bool italic;
    } cases[] = {{"Tms Rmn", "Liberation Serif", 400, false},
                 {"Courier", "Liberation Mono", 700, false},
                 {"helv", "Liberation Sans", 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        FontRequest r;
        r.flags = fontflag::PrinterFonts;
        r.faceName = c.face;
        r.pointTenths = 120;
        r.weight = c.weight;
        r.italic = c.italic;
        QString shownFamily, sample;
        int shownSize = 0, shownWeight = 0;
        bool shownItalic = false;
        // The hook has to be set before chooseFont, which returns only when the dialog is done. It
        // writes to locals of this round by reference and is therefore set again for each case.
        // Returning true accepts the dialog.
        port.setFontDialogForTests([&](QFontDialog& d) {
            test::settle();
            shownFamily = d.currentFont().family();
            shownSize = d.currentFont().pointSize();
            shownWeight = d.currentFont().weight();
            shownItalic = d.currentFont().italic();
            // This is the object name Qt itself gives the sample field. If it is not found, sample
            // stays empty and the check below fails.
            if (auto* edit = d.findChild<QLineEdit*>("qt_fontDialog_sampleEdit"))
                sample = edit->text();
            // A copy of the current font keeps family, weight and slant, so size is the one thing
            // that differs from the request.
            QFont bigger = d.currentFont();
            bigger.setPointSize(14);
            d.setCurrentFont(bigger);
            return true;
        });
        auto answer = port.chooseFont(r);
        EXPECT_EQ(shownFamily, c.family);
        EXPECT_EQ(shownSize, 12);
        EXPECT_EQ(shownWeight, c.weight);
        EXPECT_EQ(shownItalic, c.italic);
        EXPECT_FALSE(sample.isEmpty());
        ASSERT_TRUE(answer);
        // The dialog knew the font by its drawn family, such as Liberation Serif, but the answer
        // has the record's name, Tms Rmn. Otherwise a mere change of size would rewrite the face
        // stored with the record.
        EXPECT_EQ(answer->faceName, c.face);
        EXPECT_EQ(answer->pointTenths, 140);
        EXPECT_EQ(answer->weight, c.weight);
    }
    // Another family chosen is the new face.
    EXPECT_EQ(faceNameFromDialog("Tms Rmn", "Liberation Sans"), "Liberation Sans");
    // Liberation Serif is the family Tms Rmn is drawn with, so the old name is kept, and letter
    // case does not count in the comparison.
    EXPECT_EQ(faceNameFromDialog("Tms Rmn", "liberation serif"), "Tms Rmn");
}

// Fixed-size dialogs ask the window manager for no minimise or maximise button, keep their
// size, and are wide enough for a title bar to show their caption whole.
TEST(FixedDialogs, NoMinimiseOrMaximiseAndRoomForTheCaption) {
    FrameFixture f;
    f.frame();
    AboutBox about;
    ReportDialog report(ReportDialogChoice{101, 106});
    DefaultDriveDialog drive("[-A", {'A', 'B'});
    ReportConfigureDialog configure(*f.model, f.port);
    AddDiskDialog add({"Disk 1", true, false, true, {}});
    LabelType type = test::sheetType();
    SheetDesign sheetModel(type, Measure::Metric, f.port);
    SheetDesignDialog sheet(sheetModel, {});
    // The dialogs have different types, so they are listed through their common base to get the
    // same checks.
    for (QDialog* d :
         std::initializer_list<QDialog*>{&about, &report, &drive, &configure, &add, &sheet}) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        const Qt::WindowFlags flags = d->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
        QFont bold = d->font();
        bold.setBold(true);
        // The caption is measured in bold, which is usually the wider form, and 60 more pixels are
        // left for what else a title bar holds.
        EXPECT_GT(d->width(), QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + 60);
        // Every label whole, the longest of Sheet Design ("... to Right (ll)") too.
        d->show();
        for (QLabel* label : d->findChildren<QLabel*>()) {
            // isVisible is true only for children of a shown window, which is why the dialog is
            // shown before this loop. Hidden and empty labels have no text to cut off.
            if (label->text().isEmpty() || !label->isVisible()) continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
        d->hide();
    }
}

// The file dialogs show every column whole: "12.0 MiB", not "12....MiB".
TEST(FileDialogs, ColumnsAreWideEnoughForTheirTexts) {
    test::TempDir dir;
    {
        std::ofstream big(dir.file("a-rather-long-box-name-for-the-list.box"), std::ios::binary);
        // Seeking 12 MiB ahead and writing a single byte gives the file its size without writing
        // the data in between. The enclosing block closes the file before the dialog reads its
        // size.
        big.seekp(std::streamoff{12} * 1024 * 1024);
        big.put('\0');
    }
    QFileDialog dialog(nullptr, "Open File", QString::fromStdString(dir.path()));
    // The tree view looked up below exists only in Qt's own dialog, not in one the desktop
    // provides.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    fitFileDialogColumns(dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    // Qt reads the directory in the background, so the row for the file appears only after a
    // while; the test waits up to five seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) == 1, 5000);
    test::settle();
    QModelIndex row = view->model()->index(0, 0, view->rootIndex());
    // Column 0, the file name, is left out: only the columns after it must show their text whole.
    for (int c = 1; c < view->header()->count(); ++c) {
        if (view->header()->isSectionHidden(c)) continue;
        const QString text = row.siblingAtColumn(c).data().toString();
        SCOPED_TRACE(text.toStdString());
        EXPECT_GE(view->header()->sectionSize(c), view->fontMetrics().horizontalAdvance(text) + 2);
    }
    EXPECT_GE(dialog.width(), 760);
}

TEST(DialogScreenshots, AddDiskAndConfigurationDialogs) {
    FrameFixture f;
    f.frame();
    AddDiskDialog add({"Disk 10", true, false, true, {"readme.txt", "bank.txt", "[games]"}});
    DefaultDriveDialog drive("[-A", {'A', 'B', 'C', 'D'});
    ReportConfigureDialog report(*f.model, f.port);
    AboutBox about;
    const std::pair<QWidget*, const char*> shots[] = {{&add, "add-disk"},
                                                      {&drive, "default-drive"},
                                                      {&report, "report-configure"},
                                                      {&about, "about"}};
    for (auto [dialog, name] : shots) {
        dialog->show();
        // grab renders the widget into a picture by itself, so the shot does not depend on what
        // else is on the screen.
        QImage shot = dialog->grab().toImage();
        ASSERT_FALSE(shot.isNull()) << name;
        EXPECT_TRUE(shot.save(QString(FLOPPEX_SCREENSHOT_DIR) + "/" + name + ".png")) << name;
    }
}

} // namespace
} // namespace floppex
