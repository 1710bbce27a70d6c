// The label centre's widgets: its lists, grid, copies, buttons and menu, kept in step with
// the model after everything the user does.
#include "ui/labelcentredialog.h"

#include "ui/reachable.h"

#include "render/qtcharset.h"
#include "ui/arrowpair.h"
#include "ui/boxwindow.h"
#include "ui/busycursor.h"
#include "ui/dialogbuttons.h"
#include "ui/framewindow.h"
#include "ui/labelpreview.h"
#include "ui/reportwindow.h"
#include "ui/sheetdesigndialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace floppex {

namespace {

// The primary screen's logical resolution as a whole number, or 96 when there is no screen.
int screenPixelsPerInch() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
}

// Shows the model's lines in a list widget, with the model's selection.
void showLines(QListWidget* list, const ListBoxModel& lines) {
    // Refilling the list would otherwise fire the selection and row signals, and the handlers from
    // connectLists() would write half-built selections back into the model.
    QSignalBlocker block(list);
    list->clear();
    for (const std::string& line : lines.items())
        list->addItem(toQt(line));
    for (int i = 0; i < lines.size(); ++i)
        list->item(i)->setSelected(lines.isSelected(i));
    if (int first = lines.selected(); first >= 0) {
        // NoUpdate moves the current row without touching the selection just copied from the
        // model. The current row has to follow the model, because the type and design lists report
        // a choice only when that row changes.
        list->setCurrentRow(first, QItemSelectionModel::NoUpdate);
        list->scrollToItem(list->item(first));
    }
}

// The group box owns the list, so the returned pointer lives as long as the dialog's widgets do.
QListWidget* groupedList(const QString& title, int id, QWidget* parent, QBoxLayout* into) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    auto* list = new QListWidget(group);
    list->setProperty("controlId", id);
    list->setAccessibleName(title);
    layout->addWidget(list);
    into->addWidget(group);
    return list;
}

} // namespace

// The third state shows greyed positions. As nextCheckState() does nothing, a click emits
// clicked() but leaves the mark alone until showGrid() sets it from the model.
GridBox::GridBox(int id, QWidget* parent) : QCheckBox(parent), m_id(id) {
    setProperty("controlId", id);
    setTristate(true);
    setAccessibleName(toQt(gridBoxName(id)));
}

// The constructor builds empty widgets; the model is opened next, and only then can the show
// methods fill them. The dialog deletes itself on close, so a caller must not keep the returned
// pointer beyond that.
LabelCentreDialog* LabelCentreDialog::open(FrameWindow& frame, BoxWindow& box,
                                           const std::vector<std::string>& preselected) {
    auto* dialog = new LabelCentreDialog(frame, box);
    dialog->m_model->open(preselected);
    dialog->showDisks();
    dialog->showTypes();
    dialog->showGrid();
    dialog->showDesigns();
    dialog->showCopies();
    box.addChildWindow(dialog, BoxWindow::ChildKind::LabelCentre);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

LabelCentreDialog::LabelCentreDialog(FrameWindow& frame, BoxWindow& box)
    : QDialog(&frame), m_frame(frame), m_box(&box) {
    setObjectName("LabelDlgWindow");
    keepOnScreen(*this);
    setWindowTitle("Label Center");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // The hooks capture this dialog, so the model must not outlive it; the dialog holds the model
    // as its own member for that reason. They let the model open windows without knowing the
    // widgets.
    LabelCentreHooks hooks;
    hooks.runSheetDesign = [this](SheetDesign& d) { runSheetDesign(d); };
    hooks.openDesigner = [this](LabelDesign& d) { openDesigner(d); };
    hooks.designRemoved = [this](const LabelDesign& d) { designRemoved(d); };
    hooks.screenPixelsPerInch = screenPixelsPerInch();
    m_model = std::make_unique<LabelCentreDialogModel>(
        box.document(), frame.port(), std::move(hooks), PrinterChooser{}, waitCursor());

    auto* top = new QVBoxLayout(this);
    m_menu = new QMenuBar(this);
    top->setMenuBar(m_menu);
    buildMenu();

    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    m_disks = groupedList("Disks", centreid::Disks, this, columns);
    m_disks->setSelectionMode(QAbstractItemView::MultiSelection);
    m_disks->setMinimumWidth(m_disks->fontMetrics().averageCharWidth() * 24);

    auto* middle = new QVBoxLayout;
    columns->addLayout(middle);
    m_types = groupedList("Label Type", centreid::Types, this, middle);
    m_types->setSelectionMode(QAbstractItemView::SingleSelection);
    m_designs = groupedList("Label Design", centreid::Designs, this, middle);
    m_designs->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* right = new QVBoxLayout;
    columns->addLayout(right);
    right->addWidget(firstLabelGroup());
    right->addLayout(copiesRow());
    right->addStretch();
    top->addLayout(buttonRow());
    connectLists();
    fixDialogSize(*this);
}

// Makes the boxes in ascending id order, which gridBox() relies on: it finds a box by its distance
// from the first id.
QGroupBox* LabelCentreDialog::firstLabelGroup() {
    auto* group = new QGroupBox("First Label", this);
    auto* grid = new QGridLayout(group);
    for (int id = centreid::FirstGridBox; id <= centreid::LastGridBox; ++id) {
        auto* box = new GridBox(id, group);
        GridBoxPlace place = gridBoxPlace(id);
        // Places count from 1 and layout cells from 0, so row 1, column 1 goes into cell 0, 0.
        grid->addWidget(box, place.row - 1, place.column - 1);
        m_grid.append(box);
        // clicked() comes from the user alone; setCheckState() in showGrid() does not emit it, so
        // the refresh cannot loop back here. The whole grid is shown again because the model
        // decides the state of the boxes, not the click.
        connect(box, &QCheckBox::clicked, this, [this, id] {
            m_model->centre().clickGridBox(id);
            showGrid();
        });
    }
    return group;
}

// The field is read-only: the number changes through the arrows, which ask the model and then show
// the text it gives back.
QHBoxLayout* LabelCentreDialog::copiesRow() {
    auto* row = new QHBoxLayout;
    auto* copiesLabel = new QLabel("Copies", this);
    m_copies = new QLineEdit(this);
    m_copies->setProperty("controlId", centreid::Copies);
    m_copies->setAccessibleName("Copies");
    m_copies->setReadOnly(true);
    m_copies->setAlignment(Qt::AlignRight);
    m_copies->setMaximumWidth(m_copies->fontMetrics().averageCharWidth() * 6);
    copiesLabel->setBuddy(m_copies);
    m_copiesArrows = new ArrowPair(centreid::CopiesArrows, "Copies", this);
    m_copiesArrows->attachTo(m_copies);
    connect(m_copiesArrows, &ArrowPair::up, this, [this] {
        m_model->centre().copiesUp();
        showCopies();
    });
    connect(m_copiesArrows, &ArrowPair::down, this, [this] {
        m_model->centre().copiesDown();
        showCopies();
    });
    row->addWidget(copiesLabel);
    row->addWidget(m_copies);
    row->addWidget(m_copiesArrows);
    row->addStretch();
    return row;
}

QHBoxLayout* LabelCentreDialog::buttonRow() {
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](int id, const QString& text, std::function<void()> onClick) {
        QPushButton* b = addPushButton(*this, *buttons, id, text, std::move(onClick));
        // A push button in a dialog is auto-default and would take over Enter when focused. With
        // that off, OK stays the default button.
        b->setAutoDefault(false);
        return b;
    };
    button(centreid::Ok, "OK", [this] { accept(); })->setDefault(true);
    button(centreid::Cancel, "Cancel", [this] { reject(); });
    button(centreid::Help, "&Help", [this] { m_frame.showHelp(centreid::HelpContext); });
    buttons->addStretch();
    button(centreid::Preview, "Pre&view", [this] { preview(); });
    button(centreid::Print, "&Print", [this] { print(); });
    return buttons;
}

void LabelCentreDialog::connectLists() {
    // The signal does not say which rows changed, so the state of every row is passed on.
    connect(m_disks, &QListWidget::itemSelectionChanged, this, [this] {
        for (int i = 0; i < m_disks->count(); ++i)
            m_model->centre().selectDisk(i, m_disks->item(i)->isSelected());
    });
    // Grid and designs are shown again because they belong to the chosen type. Refilling the
    // designs blocks that list's signals, so selectDesign() is not called by it. The row is -1
    // when the list has no current row.
    connect(m_types, &QListWidget::currentRowChanged, this, [this](int row) {
        m_model->centre().selectType(row);
        showGrid();
        showDesigns();
    });
    connect(m_designs, &QListWidget::currentRowChanged, this,
            [this](int row) { m_model->centre().selectDesign(row); });
}

// This body runs while the model still exists: members are destroyed after it, and remaining child
// widgets later still, in the base class. After accept() or reject() the lists are already empty
// and the call does nothing.
LabelCentreDialog::~LabelCentreDialog() {
    // Owned windows refer to the model's designs: they go before the model does.
    closeOwned();
}

void LabelCentreDialog::buildMenu() {
    struct Item {
        int id;
        const char* text;
    };
    auto add = [this](const char* title, std::initializer_list<Item> items) {
        QMenu* menu = m_menu->addMenu(title);
        for (const Item& i : items) {
            QAction* a = menu->addAction(i.text);
            a->setProperty("commandId", i.id);
            // The id is captured by value, since the loop's item is gone by the time the menu is
            // used.
            connect(a, &QAction::triggered, this, [this, id = i.id] { command(id); });
            m_actions.insert(i.id, a);
        }
    };
    add("Label &Type", {{centreid::TypeNew, "&New"},
                        {centreid::TypeChange, "&Change"},
                        {centreid::TypeDelete, "&Delete"}});
    add("Label &Design", {{centreid::DesignNew, "&New"},
                          {centreid::DesignChange, "&Change"},
                          {centreid::DesignDelete, "&Delete"},
                          {centreid::DesignDuplicate, "D&uplicate"}});
}

// Turns an id into an index: the first grid box's id gives 0. An id outside the grid gives null.
GridBox* LabelCentreDialog::gridBox(int id) const {
    int i = id - centreid::FirstGridBox;
    return i >= 0 && i < m_grid.size() ? m_grid[i] : nullptr;
}

// The stored pointers turn null when a preview is deleted, so those entries are passed over here;
// preview() removes them from the list.
QList<PreviewWindow*> LabelCentreDialog::previews() const {
    QList<PreviewWindow*> open;
    for (const auto& p : m_previews)
        if (p) open.append(p);
    return open;
}

void LabelCentreDialog::showDisks() {
    showLines(m_disks, m_model->centre().diskList());
}

void LabelCentreDialog::showTypes() {
    showLines(m_types, m_model->centre().typeNames());
}

void LabelCentreDialog::showDesigns() {
    showLines(m_designs, m_model->centre().designNames());
}

// Copies the model's state to every box. Greyed positions are also disabled, so they send no
// clicks to the model.
void LabelCentreDialog::showGrid() {
    for (GridBox* box : m_grid) {
        GridState state = m_model->centre().gridBox(box->id());
        box->setCheckState(state == GridState::Checked  ? Qt::Checked
                           : state == GridState::Greyed ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
        // A position that is not on the sheet cannot be chosen; a screen reader says so.
        box->setEnabled(state != GridState::Greyed);
    }
}

void LabelCentreDialog::showCopies() {
    m_copies->setText(toQt(m_model->centre().copiesText()));
}

// Runs the command in the model, then shows types, grid and designs again, as a command may change
// any of them. If the model is closed afterwards, there is nothing left to refresh.
void LabelCentreDialog::command(int id) {
    m_model->centre().command(id);
    if (m_model->centre().closed()) return;
    showTypes();
    showGrid();
    showDesigns();
}

// exec() returns only when the sheet dialog has closed, so the dialog can live on the stack and
// the caller sees the finished design when this returns.
void LabelCentreDialog::runSheetDesign(SheetDesign& dialog) {
    SheetDesignDialog sheet(
        dialog, [this] { m_frame.showHelp(sheetid::HelpContext); }, this);
    sheet.exec();
}

// Does nothing when the frame has no designer factory or the factory returns no window. The
// design's address is kept with the window so that designRemoved() can find it.
void LabelCentreDialog::openDesigner(LabelDesign& design) {
    const auto& factory = m_frame.windows().labelDesigner;
    if (!factory) return;
    QWidget* w = factory(*this, design);
    if (!w) return;
    m_designers.append({w, &design});
    w->show();
    w->raise();
    w->activateWindow();
}

// Designs are matched by address, not by name or content, so two designs that look alike are told
// apart. The loops run over copies because closing a window can run code that changes the member
// lists.
void LabelCentreDialog::designRemoved(const LabelDesign& design) {
    for (const Designer& d : QList<Designer>(m_designers))
        if (d.design == &design && d.window) d.window->close();
    for (const auto& p : QList<QPointer<PreviewWindow>>(m_previews))
        if (p && p->design() == &design) p->close();
}

// Closes the designers and previews, then forgets them, so a second call finds empty lists.
// Windows the user has already closed and deleted are null and skipped.
void LabelCentreDialog::closeOwned() {
    for (const Designer& d : QList<Designer>(m_designers))
        if (d.window) d.window->close();
    m_designers.clear();
    for (const auto& p : QList<QPointer<PreviewWindow>>(m_previews))
        if (p) p->close();
    m_previews.clear();
}

// Opens one window for each preview the model returns, using this dialog's screen resolution. The
// busy cursor lasts until the method ends, which covers the drawing done in each window's
// constructor.
void LabelCentreDialog::preview() {
    BusyCursor busy;
    int dpiX = logicalDpiX(), dpiY = logicalDpiY();
    for (const LabelPreviewWindow& p : m_model->preview(dpiX, dpiY)) {
        auto* w = new PreviewWindow(p, m_model->renderContext(), this);
        m_previews.append(w);
        // The box window may be gone, in which case its pointer is null and the preview is owned
        // by this dialog alone.
        if (m_box) m_box->addChildWindow(w, BoxWindow::ChildKind::LabelPreview, p.disk);
        // One place for all of them: each new one lies on top.
        w->show();
        w->raise();
        w->activateWindow();
    }
    // Drops the entries of previews closed since the last call, so the list does not keep growing.
    m_previews.removeIf([](const QPointer<PreviewWindow>& p) { return p.isNull(); });
}

void LabelCentreDialog::print() {
    m_model->print();
}

// When the model's ok() returns false, nothing closes: the dialog, its designers and its previews
// stay as they were. The owned windows therefore go only after that answer.
void LabelCentreDialog::accept() {
    if (!m_model->centre().ok()) return;
    closeOwned();
    QDialog::accept();
}

// Cancels the model only if it is not closed yet, since this can also be reached by way of the box
// window's closing.
void LabelCentreDialog::reject() {
    if (!m_model->centre().closed()) m_model->centre().cancel();
    closeOwned();
    QDialog::reject();
}

} // namespace floppex
