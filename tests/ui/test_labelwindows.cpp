// The label windows headless: the label centre of Print Labels with its ids, lists, grid
// and copies, its previews, Sheet Design read in millimetres and inches, closing with the
// box window, search hits as the chosen disks, and a GUI print to PDF beside floppex-cli's.
#include "render/qtcharset.h"
#include "shell/commandids.h"
#include "shell/reportwindow.h"
#include "shell/searchwindow.h"
#include "support/poppler.h"
#include "support/printhome.h"
#include "support/printqueue.h"
#include "support/runcli.h"
#include "ui/arrowpair.h"
#include "ui/designdialogs.h"
#include "ui/designerwindow.h"
#include "ui/guifixture.h"
#include "ui/helpwindow.h"
#include "ui/labelcentredialog.h"
#include "ui/labelpreview.h"
#include "ui/picturebuttons.h"
#include "ui/programwindows.h"
#include "ui/qtport.h"
#include "ui/reportconfigdialog.h"
#include "ui/searchwindow.h"
#include "ui/sheetdesigndialog.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace floppex {
namespace {

using test::findControl;
using test::FrameFixture;
using test::settle;
using test::shoot;
using test::visibleTopLevels;

QString accessibleName(QObject* o) {
    return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
}

QStringList lines(const QListWidget* list, bool selectedOnly = false) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!selectedOnly || list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
}

/// The grid as text, a row at a time: X checked, o unchecked, - greyed (and disabled).
std::string gridText(const LabelCentreDialog& c) {
    std::string s;
    for (int id = centreid::FirstGridBox; id <= centreid::LastGridBox; ++id) {
        GridBox* b = c.gridBox(id);
        bool greyed = b->checkState() == Qt::PartiallyChecked;
        EXPECT_EQ(b->isEnabled(), !greyed) << id;
        s += b->checkState() == Qt::Checked ? 'X' : greyed ? '-' : 'o';
        if ((id - centreid::FirstGridBox) % 3 == 2 && id != centreid::LastGridBox) s += ' ';
    }
    return s;
}

/// Chooses a line as a click does: the current line of a single-selection list, one more
/// selected line of the disks.
void selectLine(QListWidget* list, const QString& text) {
    auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    if (list->selectionMode() == QAbstractItemView::SingleSelection)
        list->setCurrentItem(items[0]);
    else
        items[0]->setSelected(true);
}

void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

/// Acts on the modal dialog that the next call opens, once its event loop runs.
void onModal(const std::function<void(QWidget*)>& act, int tries = 1000) {
    QMetaObject::invokeMethod(
        qApp,
        [act, tries] {
            if (QWidget* w = QApplication::activeModalWidget())
                act(w);
            else if (tries > 0)
                onModal(act, tries - 1);
        },
        Qt::QueuedConnection);
}

class LabelWindows : public ::testing::Test {
protected:
    void SetUp() override {
        boxPath = test::writePrintHome(f.home);
        // The CLI tests' sheet, a sheet two across (column 3 off the sheet) and one of a
        // single page of six (rows 3 to 6 off it); the design "Standard" fits all three.
        LabelTypeList types;
        for (auto [name, across, count] :
             {std::tuple{"Sheet 3x6", 3, 18}, std::tuple{"Two across", 2, 12},
              std::tuple{"Six", 3, 6}}) {
            auto t = std::make_unique<LabelType>(test::sheetType());
            t->name = name;
            t->across = static_cast<std::uint8_t>(across);
            t->count = static_cast<std::uint8_t>(count);
            fillPositionMap(*t);
            types.insert(t);
        }
        typeBytes = encodeLabelTypes(types);
        f.home.write("label.typ", typeBytes);
        f.windows = programWindows(f.port);
        frame = &f.frame();
        box = frame->openBox(f.model->openedBox(boxPath));
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<LabelCentreDialog*>(w) || qobject_cast<SearchWindow*>(w)) w->close();
        settle();
    }
    /// Print Labels of the frame: the label centre it opened.
    LabelCentreDialog* printLabels() {
        auto before = visibleTopLevels<LabelCentreDialog>();
        frame->command(cmd::PrintLabels);
        auto open = visibleTopLevels<LabelCentreDialog>();
        EXPECT_EQ(open.size(), before.size() + 1);
        for (LabelCentreDialog* c : open)
            if (!before.contains(c)) return c;
        return nullptr;
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& m : f.port.shown)
            out.push_back(m.caption);
        return out;
    }

    FrameFixture f;
    std::string boxPath;
    std::vector<std::uint8_t> typeBytes;
    FrameWindow* frame = nullptr;
    BoxWindow* box = nullptr;
};

TEST_F(LabelWindows, PrintLabelsOpensAModelessLabelCentreWithItsControls) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->objectName(), "LabelDlgWindow");
    EXPECT_EQ(c->windowTitle(), "Label Center");
    EXPECT_FALSE(c->isModal());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c)->role(), QAccessible::Dialog);

    EXPECT_EQ(lines(c->diskList()), (QStringList{"Apps", "Games", "Work"}));
    EXPECT_EQ(c->diskList()->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_TRUE(lines(c->diskList(), true).isEmpty());
    EXPECT_EQ(lines(c->typeList()), (QStringList{"Sheet 3x6", "Six", "Two across"}));
    EXPECT_EQ(lines(c->typeList(), true), QStringList{"Sheet 3x6"});
    EXPECT_EQ(lines(c->designList()), QStringList{"Standard"}); // "Wide" does not fit
    EXPECT_EQ(lines(c->designList(), true), QStringList{"Standard"});
    EXPECT_EQ(gridText(*c), "Xoo ooo ooo ooo ooo ooo");
    EXPECT_EQ(c->copiesField()->text(), "1");
    EXPECT_TRUE(c->copiesField()->isReadOnly());

    for (int id : {centreid::Disks, centreid::Types, centreid::Designs, centreid::Copies,
                   centreid::CopiesArrows, centreid::Ok, centreid::Cancel, centreid::Help,
                   centreid::Preview, centreid::Print})
        EXPECT_NE(findControl(c, id), nullptr) << id;
    for (int id = centreid::FirstGridBox; id <= centreid::LastGridBox; ++id)
        EXPECT_EQ(findControl<GridBox>(c, id), c->gridBox(id)) << id;
    QStringList menus;
    for (QAction* m : c->menu()->actions())
        menus << m->text();
    EXPECT_EQ(menus, (QStringList{"Label &Type", "Label &Design"}));
    const std::pair<int, const char*> items[] = {{centreid::TypeNew, "&New"},
                                                 {centreid::TypeChange, "&Change"},
                                                 {centreid::TypeDelete, "&Delete"},
                                                 {centreid::DesignNew, "&New"},
                                                 {centreid::DesignChange, "&Change"},
                                                 {centreid::DesignDelete, "&Delete"},
                                                 {centreid::DesignDuplicate, "D&uplicate"}};
    for (auto [id, text] : items) {
        ASSERT_NE(c->action(id), nullptr) << id;
        EXPECT_EQ(c->action(id)->text(), text);
        EXPECT_EQ(c->action(id)->property("commandId").toInt(), id);
    }

    // What a screen reader reads: the lists by their groups, the grid by row and column.
    EXPECT_EQ(accessibleName(c->diskList()), "Disks");
    EXPECT_EQ(accessibleName(c->typeList()), "Label Type");
    EXPECT_EQ(accessibleName(c->designList()), "Label Design");
    EXPECT_EQ(accessibleName(c->gridBox(127)), "Row 2, column 3");
    EXPECT_EQ(accessibleName(c->copiesField()), "Copies");
    EXPECT_EQ(accessibleName(c->copiesArrows()->upButton()), "Increase Copies");

    click(findControl<QPushButton>(c, centreid::Help));
    EXPECT_EQ(frame->helpWindow()->browser()->documentTitle(), "Printing labels");

    // Each Print Labels opens a label centre of its own.
    LabelCentreDialog* second = printLabels();
    EXPECT_NE(second, c);
}

TEST_F(LabelWindows, TheGridGreysPositionsOffTheSheetAndKeepsOneBoxChecked) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    struct Case {
        const char* type;
        const char* grid;
    } cases[] = {{"Two across", "Xo- oo- oo- oo- oo- oo-"},
                 {"Six", "Xoo ooo --- --- --- ---"},
                 {"Sheet 3x6", "Xoo ooo ooo ooo ooo ooo"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        selectLine(c->typeList(), k.type);
        EXPECT_EQ(gridText(*c), k.grid);
        EXPECT_EQ(lines(c->designList(), true), QStringList{"Standard"});
    }

    selectLine(c->typeList(), "Six");
    click(c->gridBox(127)); // row 2, column 3
    EXPECT_EQ(gridText(*c), "ooo ooX --- --- --- ---");
    click(c->gridBox(131)); // off the sheet: nothing
    click(c->gridBox(127)); // already checked: nothing
    EXPECT_EQ(gridText(*c), "ooo ooX --- --- --- ---");
    // The keyboard checks a box as the mouse does.
    c->gridBox(123)->setFocus();
    QTest::keyClick(c->gridBox(123), Qt::Key_Space);
    EXPECT_EQ(gridText(*c), "oXo ooo --- --- --- ---");
    // Another type starts again at the first box.
    selectLine(c->typeList(), "Two across");
    EXPECT_EQ(gridText(*c), "Xo- oo- oo- oo- oo- oo-");
}

TEST_F(LabelWindows, CopiesStayBetweenOneAndNinetyNine) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    ArrowPair* arrows = c->copiesArrows();
    click(arrows->downButton());
    EXPECT_EQ(c->copiesField()->text(), "1");
    for (int i = 0; i < 100; ++i)
        click(arrows->upButton());
    EXPECT_EQ(c->copiesField()->text(), "99");
    QTest::keyClick(c->copiesField(), Qt::Key_Up);
    EXPECT_EQ(c->copiesField()->text(), "99");
    QTest::keyClick(c->copiesField(), Qt::Key_Down);
    EXPECT_EQ(c->copiesField()->text(), "98");
    EXPECT_EQ(c->model().centre().copies(), 98);
}

TEST_F(LabelWindows, PrintAndPreviewWithoutADiskSayWhatIsMissing) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    click(findControl<QPushButton>(c, centreid::Print));
    EXPECT_EQ(f.port.lastText(), "Please select Disk and Label Design");
    EXPECT_EQ(f.port.lastCaption(), "Error");
    click(findControl<QPushButton>(c, centreid::Preview));
    EXPECT_EQ(f.port.lastText(), "Please select disk and Label Design");
    EXPECT_EQ(f.port.lastCaption(), "Error");
    EXPECT_TRUE(f.port.printRequests.empty());
    EXPECT_TRUE(c->previews().isEmpty());
}

// The design Label Design | New made is the one chosen: Preview shows it at once.
TEST_F(LabelWindows, ANewDesignIsSelectedForPreviewAndPrint) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    selectLine(c->diskList(), "Work");
    f.port.textAnswers = {std::string("Fresh")};
    c->command(centreid::DesignNew);
    EXPECT_EQ(lines(c->designList(), true), QStringList{"Fresh"});
    EXPECT_EQ(c->designList()->currentItem()->text(), "Fresh");
    f.port.shown.clear();
    click(findControl<QPushButton>(c, centreid::Preview));
    EXPECT_TRUE(f.port.shown.empty()) << f.port.lastText();
    ASSERT_EQ(c->previews().size(), 1);
}

TEST_F(LabelWindows, ThreePreviewsStackAndEachClosesWithItsDisk) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    for (const char* t : {"Apps", "Games", "Work"})
        selectLine(c->diskList(), t);
    click(findControl<QPushButton>(c, centreid::Preview));
    QList<PreviewWindow*> previews = c->previews();
    ASSERT_EQ(previews.size(), 3);
    EXPECT_EQ(visibleTopLevels<PreviewWindow>().size(), 3);
    PreviewGeometry g = previewGeometry(64, 38, c->logicalDpiX(), c->logicalDpiY());
    QStringList disks;
    for (PreviewWindow* p : previews) {
        disks << toQt(p->disk()->title.view());
        EXPECT_EQ(p->objectName(), "TPreviewWindow");
        EXPECT_EQ(p->windowTitle(), "Label Preview");
        EXPECT_EQ(p->pos(), QPoint(80, 90));
        EXPECT_EQ(p->size(), QSize(g.width, g.height));
        EXPECT_EQ(p->okButton()->id(), 100);
        EXPECT_EQ(p->okButton()->pos(), QPoint(g.okButton.x, g.okButton.y));
        EXPECT_EQ(p->okButton()->size(), QSize(63, 39));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(p)->role(), QAccessible::Window);
        // The three share their caption; a screen reader tells them by their disk.
        EXPECT_EQ(accessibleName(p), "Label Preview of " + toQt(p->disk()->title.view()));
    }
    EXPECT_EQ(disks, (QStringList{"Apps", "Games", "Work"}));

    // The label stands on the dotted pattern: mostly white, with the design drawn on it.
    QImage shown = previews.last()->grab().toImage();
    shoot(previews.last(), "label-preview");
    int white = 0, ink = 0, all = 0;
    for (int y = g.label.top + 1; y < g.label.bottom - 1; ++y)
        for (int x = g.label.left + 1; x < g.label.right - 1; ++x, ++all) {
            QColor px = shown.pixelColor(x, y);
            white += px == QColor(Qt::white);
            ink += px.lightness() < 160;
        }
    EXPECT_GT(white, all / 2);
    EXPECT_GT(ink, all / 50);
    QImage pattern(":/pictures/998");
    EXPECT_EQ(shown.pixelColor(4, 4), pattern.pixelColor(4, 4));
    EXPECT_EQ(shown.pixelColor(5, 4), pattern.pixelColor(5, 4));
    EXPECT_NE(pattern.pixelColor(4, 4), pattern.pixelColor(5, 4));

    // Deleting Games from the box closes its preview only.
    QListWidget* titles = box->titleList();
    titles->setCurrentItem(titles->findItems("Games", Qt::MatchExactly).value(0));
    frame->command(cmd::Delete);
    settle();
    disks.clear();
    for (PreviewWindow* p : c->previews())
        disks << toQt(p->disk()->title.view());
    EXPECT_EQ(disks, (QStringList{"Apps", "Work"}));

    click(c->previews().first()->okButton());
    settle();
    ASSERT_EQ(c->previews().size(), 1);
    QTest::keyClick(c->previews().first(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(c->previews().isEmpty());

    // Deleting the design closes the previews that show it.
    click(findControl<QPushButton>(c, centreid::Preview)); // Apps, Games (passed over), Work
    EXPECT_EQ(c->previews().size(), 2);
    f.port.answers = {Answer::Yes};
    c->action(centreid::DesignDelete)->trigger();
    settle();
    EXPECT_TRUE(lines(c->designList()).isEmpty());
    EXPECT_TRUE(visibleTopLevels<PreviewWindow>().isEmpty());
}

TEST_F(LabelWindows, TheBoxWindowClosesItsLabelCentreWithoutSaving) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    f.port.answers = {Answer::Yes}; // "Delete This Label Type Permanently?"
    c->action(centreid::TypeDelete)->trigger();
    EXPECT_EQ(lines(c->typeList()), (QStringList{"Six", "Two across"}));
    selectLine(c->diskList(), "Work");
    click(findControl<QPushButton>(c, centreid::Preview));
    ASSERT_EQ(c->previews().size(), 1);
    f.port.shown.clear();

    box->close();
    settle();
    EXPECT_TRUE(visibleTopLevels<LabelCentreDialog>().isEmpty());
    EXPECT_TRUE(visibleTopLevels<PreviewWindow>().isEmpty());
    EXPECT_TRUE(f.port.shown.empty()); // no "Save Changes" question
    EXPECT_EQ(test::TempDir::read(f.home.file("label.typ")), typeBytes);

    // OK in another one asks, and Yes writes the change.
    box = frame->openBox(f.model->openedBox(boxPath));
    ASSERT_NE(box, nullptr);
    c = printLabels();
    ASSERT_NE(c, nullptr);
    f.port.answers = {Answer::Yes, Answer::Yes};
    c->action(centreid::TypeDelete)->trigger();
    selectLine(c->diskList(), "Work");
    click(findControl<QPushButton>(c, centreid::Preview));
    ASSERT_EQ(c->previews().size(), 1);
    click(findControl<QPushButton>(c, centreid::Ok));
    settle();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Are You Sure?", "Save Changes"}));
    EXPECT_TRUE(visibleTopLevels<LabelCentreDialog>().isEmpty());
    EXPECT_TRUE(visibleTopLevels<PreviewWindow>().isEmpty()); // it went with its centre
    LabelTypeList saved;
    ASSERT_TRUE(loadLabelTypes(f.home.path(), saved).ok());
    EXPECT_EQ(saved.size(), 2);
}

TEST_F(LabelWindows, SheetDesignShowsAndReadsMillimetresAndInches) {
    struct Case {
        Measure measure;
        const char* ts;   // TS 12.7 mm as shown
        const char* unit; // field 206
        const char* width;
        int widthMm;      // what the typed width stores
        const char* tsUp; // TS after the upper arrow
    } cases[] = {{Measure::Metric, "12.700", "Millimeters", "67", 67, "13.700"},
                 {Measure::Inches, "0.500", "Inches", "2.625", 67, "0.562"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.unit);
        LabelType type = test::sheetType();
        type.ts = 12.7;
        SheetDesign model(type, k.measure, f.port);
        SheetDesignDialog d(model, {});
        d.show();
        EXPECT_EQ(d.objectName(), "Sheet_Design");
        EXPECT_EQ(d.windowTitle(), "Sheet Design");
        EXPECT_EQ(d.field(sheetid::TopSheet)->text(), k.ts);
        EXPECT_EQ(d.field(sheetid::Unit)->text(), k.unit);
        EXPECT_TRUE(d.field(sheetid::Unit)->isReadOnly());
        EXPECT_EQ(d.field(sheetid::Name)->text(), "Sheet 3x6");
        EXPECT_EQ(d.field(sheetid::Count)->text(), "18");
        EXPECT_TRUE(d.radio(sheetid::A4)->isChecked());
        EXPECT_EQ(d.field(sheetid::Width)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        EXPECT_EQ(accessibleName(d.field(sheetid::LeftToLeft)),
                  "Left of Label to Left of Label to Right (ll)");

        click(d.arrows(sheetid::ArrowTopSheet)->upButton());
        EXPECT_EQ(d.field(sheetid::TopSheet)->text(), k.tsUp);
        d.field(sheetid::Width)->selectAll();
        QTest::keyClicks(d.field(sheetid::Width), k.width);
        d.field(sheetid::Name)->selectAll();
        QTest::keyClicks(d.field(sheetid::Name), "A name longer than twenty");
        click(d.radio(sheetid::Letter));
        click(findControl<QPushButton>(&d, sheetid::Ok));
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(type.w, k.widthMm);
        EXPECT_EQ(type.name.str(), "A name longer than t");
        EXPECT_EQ(type.sheetSize, 0);
        // In inches the field's three decimals are what OK reads back.
        const bool metric = k.measure == Measure::Metric;
        EXPECT_NEAR(type.ts, metric ? 13.7 : 12.7 + 1.5875, metric ? 1e-9 : 0.02);
        if (metric) shoot(&d, "sheet-design");
    }
    EXPECT_TRUE(f.port.shown.empty());
}

TEST_F(LabelWindows, LabelTypeChangeEditsTheSelectedTypeInSheetDesign) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    selectLine(c->typeList(), "Two across");
    QString shownName, helpTitle;
    onModal([&](QWidget* w) {
        auto* d = qobject_cast<SheetDesignDialog*>(w);
        ASSERT_NE(d, nullptr);
        shownName = d->field(sheetid::Name)->text();
        click(findControl<QPushButton>(d, sheetid::Help));
        helpTitle = frame->helpWindow()->browser()->documentTitle();
        d->field(sheetid::Name)->setText("Three across");
        d->field(sheetid::Across)->setText("3");
        d->field(sheetid::Count)->setText("9");
        click(findControl<QPushButton>(d, sheetid::Ok));
    });
    c->action(centreid::TypeChange)->trigger();
    EXPECT_EQ(shownName, "Two across");
    EXPECT_EQ(helpTitle, "Label sheet types");
    EXPECT_EQ(lines(c->typeList()), (QStringList{"Sheet 3x6", "Six", "Three across"}));
    EXPECT_EQ(lines(c->typeList(), true), QStringList{"Three across"});
    EXPECT_EQ(gridText(*c), "Xoo ooo ooo --- --- ---");
    EXPECT_TRUE(f.port.shown.empty());
}

TEST_F(LabelWindows, SearchHitsChooseTheDisksOfTheirLabelCentre) {
    SearchWindow* s = SearchWindow::open(*frame, "*.BIN", f.port);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->printLabelsAction()->isEnabled()); // the first hit is current
    s->view()->clearSelection();
    EXPECT_FALSE(s->printLabelsAction()->isEnabled());
    QItemSelection pick;
    for (int row = 0; row < s->results().rowCount(); ++row) {
        const std::string& disk = s->results().results()[static_cast<std::size_t>(row)].diskTitle;
        if (disk == "Work" || disk == "Apps")
            pick.select(s->results().index(row, 0), s->results().index(row, 6));
    }
    s->view()->selectionModel()->select(pick, QItemSelectionModel::Select);
    ASSERT_TRUE(s->printLabelsAction()->isEnabled());
    s->printLabelsAction()->trigger();
    auto centres = visibleTopLevels<LabelCentreDialog>();
    ASSERT_EQ(centres.size(), 1);
    EXPECT_EQ(lines(centres[0]->diskList(), true), (QStringList{"Apps", "Work"}));
    EXPECT_EQ(lines(centres[0]->diskList()), (QStringList{"Apps", "Games", "Work"}));
}

// What a screen reader hears: every control named for what it is, without mnemonic
// ampersands, dialogs without a caption named by their prompt, the help window a window,
// and the search results' context menu in the window's tree and run from the keyboard.
TEST_F(LabelWindows, WhatAScreenReaderHears) {
    FrameFixture withDrives;
    FrameWindow& drives = withDrives.frame({'A', 'B'});
    QStringList buttons;
    for (DriveButton* b : drives.driveBar()->buttons())
        buttons << accessibleName(b);
    EXPECT_EQ(buttons, (QStringList{"Drive A:", "Drive B:"}));
    EXPECT_EQ(accessibleName(box->titleList()), "Disk titles");

    ReportConfigureDialog configure(*f.model, f.port);
    QStringList fields;
    for (int id : {103, 112, 212, 113, 213})
        fields << accessibleName(configure.control(id));
    EXPECT_EQ(fields,
              (QStringList{"Report heading", "Report title font", "Report title size in points",
                           "Body text font", "Body text size in points"}));

    QtDesignerDialogs dialogs(frame, f.port, {});
    QStringList lists;
    dialogs.setOnShown([&](QWidget& d) {
        for (int id : {filerectid::Options, filerectid::Selections})
            lists << accessibleName(findControl<QListWidget>(&d, id));
        static_cast<QDialog&>(d).accept();
    });
    FileRectObject rect({140, 60}, {300, 160}, kBlack, 96);
    dialogs.editFileRect(rect);
    EXPECT_EQ(lists, (QStringList{"File Detail Options", "File Detail Selections"}));

    // The prompt dialogs and their fields: named by the prompt when there is no caption, by
    // the caption when there is no prompt.
    QtPort qt;
    QStringList promptNames;
    auto namesOfPrompt = [&](QWidget* w) {
        promptNames << accessibleName(w) << accessibleName(w->findChild<QLineEdit*>());
        static_cast<QDialog*>(w)->reject();
    };
    onModal(namesOfPrompt);
    qt.inputText(searchTextRequest());
    onModal(namesOfPrompt);
    qt.inputText({"Label Name", "", "Title 70x70"});
    EXPECT_EQ(promptNames,
              (QStringList{"File Name (Wildcards OK) or Comments",
                           "File Name (Wildcards OK) or Comments", "Label Name", "Label Name"}));

    frame->command(cmd::HelpIndex);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(frame->helpWindow())->role(),
              QAccessible::Window);
    frame->helpWindow()->close();

    SearchWindow* s = SearchWindow::open(*frame, "*.BIN", f.port);
    ASSERT_NE(s, nullptr);
    s->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));
    s->view()->setFocus();
    QTest::keyClick(s->view(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = s->contextMenu();
    ASSERT_TRUE(menu->isVisible());
    // A screen reader walking the window finds the open menu among its children.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(s);
    EXPECT_EQ(window->role(), QAccessible::Window);
    QAccessibleInterface* menuNode = QAccessible::queryAccessibleInterface(menu);
    const int at = window->indexOfChild(menuNode);
    ASSERT_GE(at, 0);
    EXPECT_EQ(window->child(at), menuNode);
    EXPECT_EQ(menuNode->child(0)->text(QAccessible::Name), "Print Labels...");
    EXPECT_EQ(menu->activeAction(), s->printLabelsAction());
    auto before = visibleTopLevels<LabelCentreDialog>().size();
    QTest::keyClick(menu, Qt::Key_Return);
    settle();
    EXPECT_EQ(visibleTopLevels<LabelCentreDialog>().size(), before + 1);
}

class LabelPrinting : public LabelWindows {
protected:
    /// The Qt port's print dialog, answered as a user who prints to a PDF file at 300 dpi
    /// on A4 paper without margins, gives the device the next job prints on.
    void printToPdf(const std::string& path, int dpi = 300) {
        qt.setPrintDialogForTests([path, dpi](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(path));
            p.setResolution(dpi);
            p.setPageSize(QPageSize(QPageSize::A4));
            p.setFullPage(true);
            return true;
        });
        f.port.printDevices.push_back(qt.choosePrinter({}));
    }
    /// The labels of disk Work and the report by name, as floppex-cli prints them.
    void printWithCli(const std::string& labels, const std::string& report) const {
        auto r = test::runCli(cliArgs("labels " + test::shellQuote(boxPath) +
                                      " --type 'Sheet 3x6' --design Standard --disk Work --pdf " +
                                      test::shellQuote(labels)));
        ASSERT_EQ(r.code, 0) << r.err;
        r = test::runCli(cliArgs("report " + test::shellQuote(boxPath) + " --sort name --pdf " +
                                 test::shellQuote(report)));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    std::string cliArgs(const std::string& command) const {
        return "--home " + test::shellQuote(f.home.path()) + " --profile " +
               test::shellQuote(f.home.file("cli.ini")) + " " + command + " --page a4 --dpi 300";
    }
    /// Pixels that differ between the first pages of two PDFs; -1 when the pages differ
    /// in size or cannot be read.
    int pixelsApart(const std::string& a, const std::string& b) {
        test::TempDir da, db;
        test::Grey ga = test::rasterise(a, da), gb = test::rasterise(b, db);
        if (ga.pixels.empty() || ga.width != gb.width || ga.height != gb.height) return -1;
        int apart = 0;
        for (std::size_t i = 0; i < ga.pixels.size(); ++i)
            apart += std::abs(ga.pixels[i] - gb.pixels[i]) > 64;
        return apart;
    }
    QtPort qt;
};

TEST_F(LabelPrinting, PrintToPdfGivesWhatFloppexCliGives) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    for (const char* t : {"Work", "Apps"})
        selectLine(c->diskList(), t);
    click(c->gridBox(123));
    click(c->copiesArrows()->upButton());
    shoot(c, "label-centre");
    std::string gui = f.home.file("gui.pdf");
    printToPdf(gui);
    click(findControl<QPushButton>(c, centreid::Print));
    EXPECT_TRUE(f.port.shown.empty());
    EXPECT_EQ(f.profile->getString("Floppex", "Default Type", ""), "0");

    std::string cli = f.home.file("cli.pdf");
    auto r = test::runCli(cliArgs("labels " + test::shellQuote(boxPath) +
                                  " --type 'Sheet 3x6' --design Standard --disk Work --disk Apps"
                                  " --first 2 --copies 2 --pdf " +
                                  test::shellQuote(cli)));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::pdfField(gui, "Title"), "Floppex Labels");
    EXPECT_EQ(test::pdfField(gui, "Pages"), test::pdfField(cli, "Pages"));
    std::string text = test::pdfText(gui);
    EXPECT_EQ(text, test::pdfText(cli));
    EXPECT_LT(text.find("Apps"), text.find("Work"));
    EXPECT_EQ(pixelsApart(gui, cli), 0);
    test::TempDir d;
    test::Grey page = test::rasterise(gui, d);
    ASSERT_EQ(page.width, 2480);
    EXPECT_TRUE(page.dark(909, 300));  // cell 2 starts at 77 mm, the border's left edge
    EXPECT_TRUE(page.white(106, 300)); // cell 1 stays empty

    // The next Print Labels of the run starts with the type, design and copies just used.
    LabelCentreDialog* next = printLabels();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(lines(next->typeList(), true), QStringList{"Sheet 3x6"});
    EXPECT_EQ(next->copiesField()->text(), "2");
}

/// Both PDFs hold the same words, of the same sizes (within 4 per cent) and at the same
/// places (within 1 per cent: the report rounds its columns to whole millimetres and its
/// lines to whole pixels, which drift apart by a pixel in a page), with a point of slack.
/// Without samePlaces only the words and their sizes count: a report printed on a printer
/// with margins begins at its printable area.
void expectSameWords(const std::string& printed, const std::string& cli, bool samePlaces = true) {
    auto got = test::pdfWords(printed), want = test::pdfWords(cli);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const test::PdfWord &g = got[i], &w = want[i];
        SCOPED_TRACE(w.text);
        EXPECT_EQ(g.text, w.text);
        EXPECT_NEAR(g.height(), w.height(), 0.04 * w.height() + 0.5);
        EXPECT_NEAR(g.width(), w.width(), 0.04 * w.width() + 0.5);
        if (!samePlaces) continue;
        EXPECT_NEAR(g.xMin, w.xMin, 0.01 * w.xMin + 1);
        EXPECT_NEAR(g.yMin, w.yMin, 0.01 * w.yMin + 1);
    }
}

// The desktop program prints at the printer's resolution, and its labels and reports have
// the sizes that floppex-cli prints at 300 dpi: fonts, gaps and places are lengths on the
// paper, not pixels of the device.
TEST_F(LabelPrinting, ReportsAndLabelsPrintAtTheirSizeAtEveryResolution) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    const std::string cliLabels = f.home.file("cli-labels.pdf");
    const std::string cliReport = f.home.file("cli-report.pdf");
    ASSERT_NO_FATAL_FAILURE(printWithCli(cliLabels, cliReport));
    for (int dpi : {300, 1200}) {
        SCOPED_TRACE(dpi);
        LabelCentreDialog* c = printLabels();
        ASSERT_NE(c, nullptr);
        selectLine(c->diskList(), "Work");
        const std::string labels = f.home.file("labels-" + std::to_string(dpi) + ".pdf");
        printToPdf(labels, dpi);
        click(findControl<QPushButton>(c, centreid::Print));
        c->reject();
        settle();
        expectSameWords(labels, cliLabels);

        const std::string report = f.home.file("report-" + std::to_string(dpi) + ".pdf");
        printToPdf(report, dpi);
        ASSERT_TRUE(printBoxReport(box->document().box(), ReportSort::Name, *f.model, f.port));
        expectSameWords(report, cliReport);
    }
    // The heading of the report is 16 points and its lines 10 (Courier's defaults).
    auto words = test::pdfWords(f.home.file("report-1200.pdf"));
    ASSERT_GE(words.size(), 10u);
    EXPECT_NEAR(words[0].height(), 16, 0.6) << words[0].text;
    EXPECT_NEAR(words.back().height(), 10, 0.4) << words.back().text;
}

// Print in the desktop program goes to the print system's default printer (the private
// server's queue, tests/install/cups_server.py) and the jobs hold the words that floppex-cli
// prints, at their sizes.
TEST_F(LabelPrinting, PrintsOnTheDefaultCupsQueue) {
    auto queue = test::testQueue();
    if (!queue) GTEST_SKIP() << "runs beside its own CUPS server (Linux.DesktopPrintsOnACupsQueue)";
    if (!test::havePoppler()) GTEST_SKIP() << "not installed: poppler-utils";
    const std::string cliLabels = f.home.file("cli-labels.pdf");
    const std::string cliReport = f.home.file("cli-report.pdf");
    ASSERT_NO_FATAL_FAILURE(printWithCli(cliLabels, cliReport));
    // The print dialog as the user leaves it: on the printer it offers first.
    std::string offered;
    auto asOffered = [&offered](QPrinter& p) {
        offered = p.printerName().toStdString();
        return true;
    };
    qt.setPrintDialogForTests(asOffered);
    f.port.printDevices.push_back(qt.choosePrinter({}));
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    selectLine(c->diskList(), "Work");
    click(findControl<QPushButton>(c, centreid::Print));
    c->reject();
    settle();
    EXPECT_EQ(offered, *queue);
    EXPECT_TRUE(f.port.shown.empty());
    f.port.printDevices.push_back(qt.choosePrinter({}));
    ASSERT_TRUE(printBoxReport(box->document().box(), ReportSort::Name, *f.model, f.port));
    f.port.printDevices.clear(); // the devices end their jobs: the queue gets them

    const std::string labels = test::spooledJob(1).document, report = test::spooledJob(2).document;
    ASSERT_FALSE(labels.empty());
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(test::pdfField(labels, "Title"), "Floppex Labels");
    EXPECT_EQ(test::pdfField(report, "Title"), "Floppex Report");
    // Labels stand where they stand on the sheet, whatever the printer's margins.
    expectSameWords(labels, cliLabels);
    expectSameWords(report, cliReport, false);
}

// The preview draws what prints: its label is the picture floppex-cli render makes at
// 300 dpi, pixel for pixel, file listing included, shown at the screen's size.
// A new home prints a sheet of labels with nothing drawn first: Print Labels offers the
// starter sheets and designs, and Print fills the chosen disk's label.
TEST(StarterLabelsOnScreen, ANewHomePrintsLabelsAtOnce) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    FrameFixture f;
    DiskList disks(100, 50);
    disks.append(test::sampleDisk("Holidays"));
    const std::string boxPath = f.home.write("boxes/new.box", encodeDiskList(disks));
    f.windows = programWindows(f.port);
    FrameWindow& frame = f.frame();
    ASSERT_NE(frame.openBox(f.model->openedBox(boxPath)), nullptr);
    frame.command(cmd::PrintLabels);
    auto centres = visibleTopLevels<LabelCentreDialog>();
    ASSERT_EQ(centres.size(), 1);
    LabelCentreDialog* c = centres[0];
    EXPECT_EQ(lines(c->typeList()).size(), 7);
    EXPECT_EQ(lines(c->typeList(), true), QStringList{"3.5in disk 70mm A4"});
    EXPECT_EQ(lines(c->designList()),
              (QStringList{"Title 70x70", "Title, date 70x70", "Title, files 70x70"}));
    selectLine(c->diskList(), "Holidays");
    selectLine(c->designList(), "Title, date 70x70");
    const std::string pdf = f.home.file("labels.pdf");
    QtPort qt;
    qt.setPrintDialogForTests([pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setFullPage(true);
        return true;
    });
    f.port.printDevices.push_back(qt.choosePrinter({}));
    click(findControl<QPushButton>(c, centreid::Print));
    EXPECT_TRUE(f.port.shown.empty()) << f.port.lastText();
    EXPECT_NE(test::pdfText(pdf).find("Holidays"), std::string::npos) << test::pdfText(pdf);
    c->reject();
    settle();
}

TEST_F(LabelPrinting, ThePreviewShowsWhatPrints) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    selectLine(c->diskList(), "Work");
    click(findControl<QPushButton>(c, centreid::Preview));
    ASSERT_EQ(c->previews().size(), 1);
    PreviewWindow* p = c->previews().first();
    const std::string png = f.home.file("work.png");
    auto r = test::runCli("--home " + test::shellQuote(f.home.path()) + " --profile " +
                          test::shellQuote(f.home.file("cli.ini")) + " render " +
                          test::shellQuote(boxPath) + " --design Standard --disk Work --png " +
                          test::shellQuote(png) + " --dpi 300");
    ASSERT_EQ(r.code, 0) << r.err;
    const QImage printed =
        QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    QImage shown = p->labelPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), printed.size());
    int apart = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            apart += shown.pixel(x, y) != printed.pixel(x, y);
    EXPECT_EQ(apart, 0);
    // The file box (4 to 60 mm across, 16.5 to 35.5 down) holds the listing on screen too.
    PreviewGeometry g = previewGeometry(64, 38, c->logicalDpiX(), c->logicalDpiY());
    QImage window = p->grab().toImage();
    int ink = 0;
    for (int y = g.label.top + static_cast<int>(17 * g.scaleY);
         y < g.label.top + static_cast<int>(35 * g.scaleY); ++y)
        for (int x = g.label.left + static_cast<int>(5 * g.scaleX);
             x < g.label.left + static_cast<int>(59 * g.scaleX); ++x)
            ink += window.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(ink, 100);
}

TEST_F(LabelPrinting, SheetDesignTestPrintsTheAlignmentSheetFloppexCliPrints) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    LabelType type = *c->model().centre().types().find("Six");
    SheetDesign model(type, Measure::Metric, f.port,
                      [c](const LabelType& t) { c->model().printAlignment(t); });
    SheetDesignDialog d(model, {}, c);
    d.show();
    std::string gui = f.home.file("align-gui.pdf");
    printToPdf(gui);
    click(findControl<QPushButton>(&d, sheetid::Test));
    EXPECT_TRUE(d.isVisible()); // Test leaves the dialog open
    std::string cli = f.home.file("align-cli.pdf");
    auto r = test::runCli(cliArgs("align --type Six --pdf " + test::shellQuote(cli)));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::pdfField(gui, "Title"), "Floppex Align Labels");
    EXPECT_EQ(pixelsApart(gui, cli), 0);
    test::TempDir dir;
    test::Grey page = test::rasterise(gui, dir);
    ASSERT_EQ(page.width, 2480);
    // Six outlines: two rows of three, the first at (9, 15) mm, 64 x 38 mm.
    EXPECT_TRUE(page.dark(106, 300));
    EXPECT_TRUE(page.dark(106, 300 + 472));
    EXPECT_TRUE(page.white(106, 300 + 2 * 472));
}

// A designer goes with its design and with its label centre; Change opens one as New does.
TEST_F(LabelWindows, ADesignerClosesWithItsDesignOrItsLabelCentre) {
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    f.port.textAnswers = {std::string("Gone")};
    c->command(centreid::DesignNew);
    ASSERT_EQ(visibleTopLevels<DesignerWindow>().size(), 1);
    selectLine(c->designList(), "Gone");
    f.port.answers = {Answer::Yes}; // "Delete This Label Type Permanently?"
    c->command(centreid::DesignDelete);
    settle();
    EXPECT_TRUE(visibleTopLevels<DesignerWindow>().isEmpty());

    selectLine(c->designList(), "Standard");
    f.port.textAnswers = {std::string("Standard")};
    c->command(centreid::DesignChange);
    auto open = visibleTopLevels<DesignerWindow>();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->windowTitle(), "Standard");
    EXPECT_EQ(open[0]->design().objects.size(), 6u);
    c->reject();
    settle();
    EXPECT_TRUE(visibleTopLevels<DesignerWindow>().isEmpty());
}

// The whole way of a new design: made in the label centre, drawn, moved, resized, edited,
// cut, copied, pasted and undone in its designer, saved with the label centre's OK and
// printed on a sheet where it shows what was drawn.
TEST_F(LabelPrinting, ADesignDrawnInTheDesignerIsSavedAndPrinted) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    LabelCentreDialog* c = printLabels();
    ASSERT_NE(c, nullptr);
    f.port.textAnswers = {std::string("Drawn")};
    c->command(centreid::DesignNew);
    auto designers = visibleTopLevels<DesignerWindow>();
    ASSERT_EQ(designers.size(), 1);
    QPointer<DesignerWindow> d = designers[0];
    EXPECT_EQ(d->windowTitle(), "Drawn");
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    QWidget* canvas = d->canvas();
    // A 64 x 38 mm label at 96 pixels per inch: its rectangle is (129, 38) to (371, 182).
    ASSERT_EQ(d->designer().labelRect(), (Rect{129, 38, 371, 182}));
    auto drag = [&](int tool, QPoint from, QPoint to) {
        d->toolButton(tool)->click();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    };
    auto answer = [&](const std::function<void(QDialog&)>& act) {
        d->dialogs().setOnShown([act](QWidget& w) {
            auto& dialog = static_cast<QDialog&>(w);
            act(dialog);
            dialog.accept();
        });
    };
    auto clickId = [](QDialog& dialog, int id) {
        auto* b = findControl<QAbstractButton>(&dialog, id);
        ASSERT_NE(b, nullptr) << id;
        b->click();
    };

    drag(designerid::Border, {131, 40}, {369, 180});
    d->toolButton(designerid::Text)->click();
    answer([&](QDialog& dialog) { clickId(dialog, diskinfoid::FirstItem); }); // Title
    QTest::mouseClick(canvas, Qt::LeftButton, {}, {140, 45});
    drag(designerid::Line, {140, 80}, {360, 80});
    drag(designerid::Graphic, {320, 45}, {360, 75});
    answer([&](QDialog& dialog) { clickId(dialog, filerectid::Name); });
    drag(designerid::FileBox, {140, 95}, {360, 175});
    LabelDesign& design = d->design();
    ASSERT_EQ(design.objects.size(), 5u);

    // Move the picture by its centre, stretch the line by its end, edit line and border.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, {320, 45});
    QTest::mousePress(canvas, Qt::LeftButton, {}, {340, 60});
    QTest::mouseMove(canvas, {330, 55});
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {330, 55});
    EXPECT_EQ(design.objects[3]->device, (DeviceRect{310, 40, 350, 70}));
    // A click that is not near the picture's handles leaves it and takes the line by its
    // midpoint; then its end can be pressed.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, {250, 62});
    ASSERT_EQ(d->designer().selection(), design.objects[2].get());
    QTest::mousePress(canvas, Qt::LeftButton, {}, {360, 80});
    QTest::mouseMove(canvas, {350, 80});
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {350, 80});
    EXPECT_EQ(design.objects[2]->device, (DeviceRect{140, 80, 350, 80}));
    answer([&](QDialog& dialog) { clickId(dialog, lineeditid::Wide); });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, {350, 80});
    EXPECT_EQ(static_cast<LineObject&>(*design.objects[2]).penWidth, 2);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, {131, 40});
    answer([&](QDialog& dialog) { clickId(dialog, borderid::FirstStyle + 4); });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, {131, 40});
    EXPECT_EQ(static_cast<BorderObject&>(*design.objects[0]).hatchStyle, 4);

    // Copy and paste the picture, undo that; cut the line and take the cut back.
    d->activateWindow(); // the edit dialogs had the keyboard
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, {310, 40});
    ASSERT_EQ(d->designer().selection(), design.objects[3].get());
    QTest::keyClick(d, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(d, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(design.objects.size(), 6u);
    QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(design.objects.size(), 5u);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, {140, 80});
    QTest::keyClick(d, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(design.objects.size(), 4u);
    QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(design.objects.size(), 5u);
    shoot(d, "designer-from-label-centre");
    d->action(designerid::Exit)->trigger();
    settle();
    EXPECT_TRUE(d.isNull());

    // OK asks to save; label.des then holds the design as drawn.
    f.port.answers = {Answer::Yes};
    c->accept();
    settle();
    ASSERT_FALSE(captions().empty());
    LabelDesignList saved;
    ASSERT_TRUE(loadLabelDesigns(f.home.path(), saved).ok());
    const LabelDesign* drawn = nullptr;
    for (const auto& s : saved)
        if (s->name.str() == "Drawn") drawn = s.get();
    ASSERT_NE(drawn, nullptr);
    std::vector<DesignKind> kinds;
    for (const auto& o : drawn->objects)
        kinds.push_back(o->kind());
    EXPECT_EQ(kinds,
              (std::vector<DesignKind>{DesignKind::Border, DesignKind::Text, DesignKind::Line,
                                       DesignKind::Graphic, DesignKind::FileRect}));

    // Printed from a new label centre for Apps, in the first cell of an A4 sheet.
    LabelCentreDialog* again = printLabels();
    ASSERT_NE(again, nullptr);
    selectLine(again->diskList(), "Apps");
    selectLine(again->designList(), "Drawn");
    std::string pdf = f.home.file("drawn.pdf");
    printToPdf(pdf);
    click(findControl<QPushButton>(again, centreid::Print));
    std::string text = test::pdfText(pdf);
    EXPECT_NE(text.find("Apps"), std::string::npos) << text;       // the title text
    EXPECT_NE(text.find("Readme.txt"), std::string::npos) << text; // the file box
    test::TempDir dir;
    test::Grey page = test::rasterise(pdf, dir);
    ASSERT_EQ(page.width, 2480);
    // The line, 11.1 mm down the label and 2.9 to 58.5 mm across, the cell at (9, 15) mm.
    const int lineY = static_cast<int>((15 + 42 / (96 / 25.4)) * 300 / 25.4);
    int dark = 0;
    for (int y = lineY - 4; y <= lineY + 4; ++y)
        dark += page.dark(400, y);
    EXPECT_GT(dark, 0);
    EXPECT_TRUE(page.white(400, lineY - 30)); // nothing drawn above it there
}

} // namespace
} // namespace floppex
