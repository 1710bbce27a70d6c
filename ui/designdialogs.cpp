// The designer's edit dialogs: radio buttons by control id that follow their model's
// rules, the style pictures, the font fields and the two column lists.
#include "ui/designdialogs.h"

#include "render/qtcharset.h"
#include "ui/dialogbuttons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace floppex {

namespace {

// Builds the designer's four edit dialogs in code and runs them modally. Each edit method puts a
// model over the object, creates widgets that show the model's state, sends the user's clicks to
// the model and ends in confirmed, which tells the model to store its fields only after OK. The
// model is declared before the dialog and so outlives it, which the lambdas holding it by
// reference need. Radio buttons are found by their group id, and an id the group does not have
// changes nothing.
void checkOnly(QButtonGroup* group, int id) {
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

/// The face and size fields with the Fonts button; the fields show the font's face and
/// point size again after a font was chosen.
void fontRow(QDialog& dialog, QBoxLayout& into, TextFontFields& fields,
             const std::function<bool()>& choose, bool editable) {
    auto* form = new QFormLayout;
    auto* face = new QLineEdit(toQt(fields.face()), &dialog);
    face->setProperty("controlId", 157);
    auto* size = new QLineEdit(toQt(fields.size()), &dialog);
    size->setProperty("controlId", 159);
    for (QLineEdit* e : {face, size})
        e->setReadOnly(!editable);
    form->addRow("&Face", face);
    form->addRow("&Size", size);
    auto* row = new QHBoxLayout;
    row->addLayout(form);
    auto* fonts = new QPushButton("F&onts...", &dialog);
    fonts->setProperty("controlId", 158);
    // Push buttons in a dialog are auto-default; with that off, Enter in a field does not open the
    // font choice.
    fonts->setAutoDefault(false);
    // The handler holds fields by reference, so they must live as long as the dialog. choose is
    // copied, but the callers' lambdas inside it refer to the model, which has to live as long
    // too.
    QObject::connect(fonts, &QPushButton::clicked, &dialog, [&fields, face, size, choose] {
        // When no font was chosen both edits keep their text, including anything typed into them.
        if (!choose()) return;
        face->setText(toQt(fields.face()));
        size->setText(toQt(fields.size()));
    });
    row->addWidget(fonts, 0, Qt::AlignTop);
    into.addLayout(row);
}

// Puts a titled list into one grid column: the label in row 0, the list across rows 1 to 3. The
// span lets a neighbouring column place its buttons in rows 1 and 2 beside the list.
QListWidget* columnList(QDialog& dialog, QGridLayout& grid, int column, const char* title, int id) {
    auto* label = new QLabel(title, &dialog);
    auto* list = new QListWidget(&dialog);
    list->setProperty("controlId", id);
    // The mnemonic's ampersand is the label's, not part of the list's name.
    list->setAccessibleName(QString(title).remove('&'));
    label->setBuddy(list);
    grid.addWidget(label, 0, column);
    grid.addWidget(list, 1, column, 3, 1);
    return list;
}

// Replaces the whole content. clear() also drops the current row, so right after a refill no row
// is current.
void fill(QListWidget* list, const std::vector<std::string>& lines) {
    list->clear();
    for (const std::string& l : lines)
        list->addItem(toQt(l));
}

// The dialog's resource name and caption, and the column its rows go into.
QVBoxLayout* dialogLayout(QDialog& dialog, const char* name, const char* caption) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(caption);
    return new QVBoxLayout(&dialog);
}

} // namespace

// The port is held by reference and must outlive this object. The parent is held in a QPointer,
// which becomes null when that window is destroyed; a dialog opened after that has no parent.
QtDesignerDialogs::QtDesignerDialogs(QWidget* parent, UserInterfacePort& port,
                                     std::function<void(int)> help)
    : m_parent(parent), m_port(port), m_help(std::move(help)) {}

bool QtDesignerDialogs::run(QDialog& dialog) {
    fixDialogSize(dialog);
    // The timer can fire only once exec() runs the event loop, so the callback gets a dialog that
    // is already on screen and may close it. With the dialog as context, a pending call is dropped
    // if the dialog is destroyed first.
    if (m_onShown) QTimer::singleShot(0, &dialog, [this, &dialog] { m_onShown(dialog); });
    return dialog.exec() == QDialog::Accepted;
}

bool QtDesignerDialogs::editLine(LineObject& line) {
    LineEditModel model(line);
    QDialog dialog(m_parent);
    QVBoxLayout* layout = dialogLayout(dialog, "LineEdit", "Line Characteristics");
    auto* row = new QHBoxLayout;
    QButtonGroup* styles =
        addRadioGroup(dialog, *row, "Style",
                      {{162, "&Solid"}, {163, "&Dashed"}, {164, "D&otted"}, {165, "Dash-Do&t"}}, 0,
                      lineeditid::FirstStylePicture, 1180);
    QButtonGroup* widths = addRadioGroup(dialog, *row, "Width",
                                         {{170, "&Normal"}, {171, "&Wide"}, {172, "&XTra Wide"}});
    layout->addLayout(row);
    layout->addWidget(addDialogButtons(dialog));
    // The model decides which buttons are checked. Both groups are set from it, so a click in one
    // group that changes the other by the model's rules shows at once.
    auto show = [&] {
        checkOnly(styles, model.checkedStyle());
        checkOnly(widths, model.checkedWidth());
    };
    // One handler can serve both groups because their ids do not overlap: 162 to 165 are styles,
    // 170 to 172 widths. idClicked is sent for user clicks and not for setChecked, so show() does
    // not call the handler again.
    for (QButtonGroup* g : {styles, widths})
        QObject::connect(g, &QButtonGroup::idClicked, &dialog, [&](int id) {
            model.check(id);
            show();
        });
    show();
    return confirmed(dialog, model);
}

bool QtDesignerDialogs::editBorder(BorderObject& border) {
    BorderEditModel model(border);
    QDialog dialog(m_parent);
    QVBoxLayout* layout = dialogLayout(dialog, "BorderEdit", "Border Characteristics");
    auto* row = new QHBoxLayout;
    QButtonGroup* styles = addRadioGroup(dialog, *row, "Style",
                                         {{180, "&Horizontal"},
                                          {181, "&Vertical"},
                                          {182, "&Forward Diagonal"},
                                          {183, "&Backward Diagonal"},
                                          {184, "&Cross"},
                                          {185, "Diagonal C&ross"}},
                                         0, borderid::FirstStylePicture, 1400);
    QButtonGroup* widths = addRadioGroup(dialog, *row, "Width",
                                         {{170, "&Normal"}, {171, "&Wide"}, {172, "&XTra Wide"}});
    layout->addLayout(row);
    layout->addWidget(addDialogButtons(dialog));
    // The buttons are set from the model once, before the dialog runs. Later clicks are passed on
    // to the model, but the buttons are not set from it again as they are for a line.
    checkOnly(styles, model.checkedStyle());
    checkOnly(widths, model.checkedWidth());
    for (QButtonGroup* g : {styles, widths})
        QObject::connect(g, &QButtonGroup::idClicked, &dialog, [&](int id) { model.check(id); });
    return confirmed(dialog, model);
}

bool QtDesignerDialogs::editText(TextObject& text) {
    DiskInfoModel model(text, m_port);
    QDialog dialog(m_parent);
    QVBoxLayout* layout = dialogLayout(dialog, "DiskInfo", "Disk Info Text");
    auto* row = new QHBoxLayout;
    QButtonGroup* items = addRadioGroup(dialog, *row, "Disk Information",
                                        {{102, "&Title"},
                                         {103, "Disk &Comments"},
                                         {104, "Free S&pace"},
                                         {105, "&Entry Date"},
                                         {106, "&Update Date"}});
    layout->addLayout(row);
    // The fields are read-only here, so the Fonts button is the one way to change what they show.
    fontRow(
        dialog, *layout, model.font(), [&] { return model.chooseFont(); }, false);
    layout->addWidget(addDialogButtons(dialog, [this] {
        if (m_help) m_help(diskinfoid::HelpContext);
    }));
    checkOnly(items, model.checkedItem());
    QObject::connect(items, &QButtonGroup::idClicked, &dialog, [&](int id) { model.check(id); });
    return confirmed(dialog, model);
}

bool QtDesignerDialogs::editFileRect(FileRectObject& rect) {
    FileRectModel model(rect, m_port);
    QDialog dialog(m_parent);
    QVBoxLayout* layout = dialogLayout(dialog, "FileRect", "File Rectangle Design");
    auto* grid = new QGridLayout;
    QListWidget* options =
        columnList(dialog, *grid, 0, "File Detail &Options", filerectid::Options);
    QListWidget* selections =
        columnList(dialog, *grid, 2, "File Detail S&elections", filerectid::Selections);
    auto* add = new QPushButton(">>>", &dialog);
    add->setProperty("controlId", filerectid::Add);
    add->setAccessibleName("Add column");
    auto* remove = new QPushButton("<<<", &dialog);
    remove->setProperty("controlId", filerectid::Remove);
    remove->setAccessibleName("Remove column");
    for (QPushButton* b : {add, remove})
        b->setAutoDefault(false);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    layout->addLayout(grid);
    // Both lists are refilled from the model after each move. Rows therefore stay in the model's
    // order, and a list row can serve as the index given to add() or remove().
    auto show = [&] {
        fill(options, model.options());
        fill(selections, model.selections());
    };
    // currentRow() is -1 when nothing is selected, and it is passed on unchecked, so the model's
    // add() has to accept -1. This is also the case for a second click straight after a move,
    // since the refill left no current row unless the view has set one again.
    QObject::connect(add, &QPushButton::clicked, &dialog, [&] {
        model.add(options->currentRow());
        show();
    });
    // The index counts in the selections list here, not in the options; -1 is possible in the same
    // way.
    QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
        model.remove(selections->currentRow());
        show();
    });
    show();

    auto* row = new QHBoxLayout;
    QButtonGroup* sorts = addRadioGroup(dialog, *row, "Sort Order",
                                        {{filerectid::Tree, "Disk &Tree"},
                                         {filerectid::Name, "File &Name"},
                                         {filerectid::Extension, "E&xtension"},
                                         {filerectid::Size, "Si&ze"},
                                         {filerectid::Date, "&Date"}});
    checkOnly(sorts, model.checkedSort());
    // The handler only stores the choice; the column lists do not depend on it and are not
    // refilled.
    QObject::connect(sorts, &QButtonGroup::idClicked, &dialog,
                     [&](int id) { model.checkSort(id); });
    auto* include = new QGroupBox("Include", &dialog);
    auto* includes = new QVBoxLayout(include);
    auto* subdirs = new QCheckBox("Su&bdirectories", include);
    subdirs->setProperty("controlId", filerectid::Subdirectories);
    subdirs->setChecked(model.subdirectories());
    auto* archives = new QCheckBox("&Archive Files", include);
    archives->setProperty("controlId", filerectid::Archives);
    archives->setChecked(model.archives());
    includes->addWidget(subdirs);
    includes->addWidget(archives);
    includes->addStretch();
    row->addWidget(include);
    layout->addLayout(row);
    // The fields may be typed in, but only the Fonts button changes the font.
    fontRow(
        dialog, *layout, model.font(), [&] { return model.chooseFont(); }, true);

    // OK and Help: the dialog has no Cancel, closing it otherwise keeps the object as it was.
    QDialogButtonBox* buttons = addDialogButtons(dialog, [this] {
        if (m_help) m_help(filerectid::HelpContext);
    });
    // removeButton() takes the button out of the box but does not delete it, and leaves it without
    // a parent, so it has to be deleted here.
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
        buttons->removeButton(cancel);
        delete cancel;
    }
    layout->addWidget(buttons);
    // The check boxes got their first state before this connection, so filling them in does not
    // report a change to the model.
    QObject::connect(subdirs, &QCheckBox::toggled, &dialog,
                     [&](bool on) { model.setSubdirectories(on); });
    QObject::connect(archives, &QCheckBox::toggled, &dialog,
                     [&](bool on) { model.setArchives(on); });
    return confirmed(dialog, model);
}

} // namespace floppex
