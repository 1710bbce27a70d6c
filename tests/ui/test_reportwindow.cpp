// The Report command from the desktop program, headless: the dialog, the report window
// and printing through the Qt port's printer into a PDF, read back with poppler's tools.
#include "catalogue/boxfile.h"
#include "shell/commandids.h"
#include "support/recordingprintdevice.h"
#include "ui/guifixture.h"
#include "ui/programwindows.h"
#include "ui/qtport.h"
#include "ui/reportdialog.h"
#include "ui/reportwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QListWidget>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::findControl;
using test::FrameFixture;
using test::topWindow;

// Gives what cmd writes to its standard output. The exit status is dropped and a failed popen
// gives an empty string too, so callers judge by the text: "command -v" prints nothing for a tool
// that is not installed.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        // A short read still counts: n bytes are appended, not the whole buffer, and a read of 0
        // ends the loop.
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Writes a box with one disk, "Games", whose two files differ in name order, size and date, so
// that the sort orders can be told apart. It returns void because ASSERT_TRUE leaves the function
// with a plain return.
void saveReportBox(const std::string& path) {
    StorageBox box;
    box.path = path;
    auto a = DiskRecord::create("Games", "/home");
    // The number addComment gives ties the comment to a file: DOOM.EXE carries it as its last
    // argument, while README.TXT has -1 there and is reported without a comment.
    int c = a->addComment("Nice game");
    a->files.append(
        FileEntry::make(0x20, packDateTime(1994, 12, 21, 14, 5), 2000, "DOOM.EXE", 1, -1, c));
    a->files.append(
        FileEntry::make(0x20, packDateTime(1993, 1, 2, 9, 0), 300, "README.TXT", 1, -1, -1));
    box.disks.append(std::move(a));
    ASSERT_TRUE(saveBox(box).ok());
}

// Each test starts from a fresh saved box, opened in the frame. The box is written before
// openedBox reads it.
class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        saveReportBox(f.home.file("boxes/main.box"));
        f.windows = programWindows(f.port);
        frame = &f.frame();
        box = frame->openBox(f.model->openedBox(f.home.file("boxes/main.box")));
        ASSERT_NE(box, nullptr);
    }
    // Declared before the two pointers, which only refer to windows reached through the fixture
    // and own nothing.
    FrameFixture f;
    FrameWindow* frame = nullptr;
    BoxWindow* box = nullptr;
};

TEST_F(Reports, TheDialogShowsTheChoicesAndGivesWhatIsChecked) {
    ReportDialog dialog({104, 108});
    EXPECT_EQ(dialog.objectName(), "Report");
    EXPECT_EQ(dialog.windowTitle(), "Storage Box Reports");
    for (int id = 101; id <= 108; ++id) {
        auto* radio = findControl<QRadioButton>(&dialog, id);
        ASSERT_NE(radio, nullptr) << id;
        // Two buttons are checked at once, 104 and 108, one for each half of the choice. The
        // clicks below move both, so 102 replaces 104 and 106 replaces 108.
        EXPECT_EQ(radio->isChecked(), id == 104 || id == 108) << id;
    }
    findControl<QRadioButton>(&dialog, 102)->click();
    findControl<QRadioButton>(&dialog, 106)->click();
    EXPECT_EQ(dialog.choice(), (ReportDialogChoice{102, 106}));
}

TEST_F(Reports, ScreenReportWindowClosedWhenTheBoxChanges) {
    // 102 lists Doom.exe before Readme.txt, and 106 sends the report to a window.
    f.port.reportAnswers = {ReportDialogChoice{102, 106}};
    frame->command(cmd::Report);
    ReportWindow* r = topWindow<ReportWindow>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->objectName(), "TReportWindow");
    EXPECT_EQ(r->windowTitle(), QString::fromStdString(f.home.file("boxes/main.box")));
    const ScreenMetrics& screen = f.model->screen();
    EXPECT_EQ(r->pos(), QPoint(0, 10));
    // The window is as wide as the screen and three quarters as high, in whole pixels: a height of
    // 600 gives 600 * 3 / 4 = 450.
    EXPECT_EQ(r->size(), QSize(screen.screenWidth, screen.screenHeight * 3 / 4));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(r)->role(), QAccessible::Window);
    QTreeView* view = r->view();
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    ASSERT_EQ(view->model()->rowCount(), 2);
    QStringList first;
    // The cells show the stored values formatted: DOOM.EXE becomes "Doom.exe" and 14:05 becomes
    // "2:05 pm".
    for (int c = 0; c < 6; ++c)
        first << view->model()->index(0, c).data().toString();
    EXPECT_EQ(first, (QStringList{"Doom.exe", "2000 Bytes", "Dec 21,1994", "2:05 pm", "Games",
                                  "Nice game"}));
    // A column is as wide as the distance from its own position to the next one. The loop ends at
    // the fifth column, which already uses positions[5], so the last column's width is not
    // compared.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(view->header()->sectionSize(c),
                  r->model().layout().positions[c + 1] - r->model().layout().positions[c]);
    EXPECT_TRUE(r->grab().toImage().save(QString(FLOPPEX_SCREENSHOT_DIR) + "/report-window.png"));

    // The copied text has seven fields against the view's six columns: an empty one stands between
    // the time and the disk title. Each row ends in CR LF, and a missing comment leaves its field
    // empty without quotes.
    r->copySelection(); // nothing selected: every row
    EXPECT_EQ(QApplication::clipboard()->text(),
              "\"Doom.exe\",\"2000 Bytes\",\"Dec 21,1994\",\"2:05 pm\",,\"Games\",\"Nice game\"\r\n"
              "\"Readme.txt\",\"300 Bytes\",\"Jan 2,1993\",\"9:00 am\",,\"Games\",\r\n");

    // Printing from the window goes through the print dialog as the Printer destination.
    auto device = std::make_shared<RecordingPrintDevice>();
    // The test keeps its own share of the device, so the recorded steps can be read after the
    // print is over.
    f.port.printDevices = {device};
    r->print();
    ASSERT_FALSE(device->steps().empty());
    EXPECT_EQ(device->steps().front(), "start:Floppex Report");

    // QPointer becomes null when the window is destroyed, whereas r would be left dangling and
    // could not be tested.
    QPointer<ReportWindow> open = r;
    box->titleList()->setCurrentRow(0);
    // Deleting the selected disk asks first, so the Ok has to be queued before the command runs.
    f.port.answers = {Answer::Ok};
    frame->command(cmd::Delete);
    test::settle();
    EXPECT_TRUE(open.isNull());
}

TEST_F(Reports, TheFileDestinationAsksForTheFile) {
    // 105 puts Readme.txt (300 bytes, 1993) before Doom.exe (2000 bytes, 1994), the reverse of the
    // order by name. 108 writes to a file, in the same line format the clipboard gets.
    f.port.reportAnswers = {ReportDialogChoice{105, 108}};
    f.port.fileAnswers = {f.home.file("r.asc")};
    frame->command(cmd::Report);
    // Asserted rather than expected, since the next line reads element 0.
    ASSERT_EQ(f.port.fileRequests.size(), 1u);
    EXPECT_EQ(f.port.fileRequests[0].kind, FileKind::Report);
    auto bytes = test::TempDir::read(f.home.file("r.asc"));
    EXPECT_EQ(
        std::string(bytes.begin(), bytes.end()),
        "\"Readme.txt\",\"300 Bytes\",\"Jan 2,1993\",\"9:00 am\",,\"Games\",\r\n"
        "\"Doom.exe\",\"2000 Bytes\",\"Dec 21,1994\",\"2:05 pm\",,\"Games\",\"Nice game\"\r\n");
}

// The printer destination through the Qt port: the print dialog's printer (here its PDF
// output, as "Print to File" gives it) prints the report; the PDF holds its lines.
TEST_F(Reports, PrintedByTheQtPortIntoAPdf) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "poppler-utils are not installed";
    const std::string pdf = f.home.file("report.pdf");
    QtPort port;
    int dialogs = 0;
    // Stands in for the print dialog: true lets the job go ahead with the printer as changed here,
    // and false cancels it, which makes printBoxReport return false.
    port.setPrintDialogForTests([&](QPrinter& printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    ASSERT_TRUE(printBoxReport(box->document().box(), ReportSort::Name, *f.model, port));
    // The final "-" sends the text to standard output, where run() collects it.
    std::string text = run("pdftotext -layout '" + pdf + "' -");
    // The strings are looked for one by one, so the spacing between the columns does not matter.
    for (const char* want : {"Floppex Catalog", "Page 1", "main.box", "Doom.exe", "2000 Bytes",
                             "Dec 21,1994", "Readme.txt", "Nice game"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_LT(text.find("Doom.exe"), text.find("Readme.txt")); // by name

    // The next dialog starts with the printer chosen last: its file.
    QString offered;
    // Replaces the first callback, so this second dialog does not raise the count and dialogs
    // stays at 1.
    port.setPrintDialogForTests([&](QPrinter& printer) {
        offered = printer.outputFileName();
        return false;
    });
    EXPECT_FALSE(printBoxReport(box->document().box(), ReportSort::Name, *f.model, port));
    EXPECT_EQ(offered, QString::fromStdString(pdf));
    EXPECT_EQ(dialogs, 1);
}

// Without a print queue, whose own paper Qt would offer, the first print dialog offers the
// system's paper (libpaper's file here), as floppex-cli prints on it; the dialog's choice
// stays for the next job.
TEST_F(Reports, WithoutAQueueTheDialogOffersTheSystemsPaper) {
    if (run("command -v pdfinfo").empty()) GTEST_SKIP() << "poppler-utils are not installed";
    if (!QPrinterInfo::defaultPrinterName().isEmpty())
        GTEST_SKIP() << "a default print queue offers its own paper";
    // Copied into a string because the setenv calls below may invalidate the pointer getenv
    // returned.
    const std::string conf = std::getenv("PAPERCONF");
    for (const char* paper : {"letter", "a4"}) {
        SCOPED_TRACE(paper);
        const std::string paperConf =
            f.home.write(std::string("papersize-") + paper, std::string(paper) + "\n");
        ::setenv("PAPERCONF", paperConf.c_str(), 1);
        const std::string pdf = f.home.file(std::string("report-") + paper + ".pdf");
        // A new port for each paper, so the choice remembered from the letter round cannot reach
        // the a4 round.
        QtPort port;
        // Custom matches neither paper, so the check fails if the dialog is never reached.
        QPageSize::PageSizeId offered = QPageSize::Custom;
        port.setPrintDialogForTests([&](QPrinter& printer) {
            // Read first, before the callback changes the printer to PDF output.
            offered = printer.pageLayout().pageSize().id();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
        ASSERT_TRUE(printBoxReport(box->document().box(), ReportSort::Name, *f.model, port));
        const bool letter = std::string(paper) == "letter";
        EXPECT_EQ(offered, letter ? QPageSize::Letter : QPageSize::A4);
        // The PDF page size is in points, 72 to the inch: letter is 8.5 x 11 inches, so 612 x 792,
        // and A4 is 210 x 297 mm, about 595 x 842.
        EXPECT_NE(run("pdfinfo '" + pdf + "'").find(letter ? "612 x 792" : "595 x 842"),
                  std::string::npos);
        // A system paper changed meanwhile does not undo the dialog's choice.
        ::setenv("PAPERCONF", conf.c_str(), 1);
        // Only looks at the offered paper and cancels. It must be the same port as before, since
        // that is what holds the earlier choice.
        port.setPrintDialogForTests([&](QPrinter& printer) {
            offered = printer.pageLayout().pageSize().id();
            return false;
        });
        EXPECT_FALSE(printBoxReport(box->document().box(), ReportSort::Name, *f.model, port));
        EXPECT_EQ(offered, letter ? QPageSize::Letter : QPageSize::A4);
    }
}

} // namespace
} // namespace floppex
