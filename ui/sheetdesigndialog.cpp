// The Sheet Design dialog's controls with their ids, labels and picture.
#include "ui/sheetdesigndialog.h"

#include "render/qtcharset.h"
#include "ui/arrowpair.h"
#include "ui/dialogbuttons.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace floppex {

namespace {

// Shows a SheetDesign model in a dialog and carries the user's changes back to it. Edits, radio
// buttons and arrows are kept in maps by control id, and the model's values go by the same ids. A
// radio button tells the model at once, but typed text waits in the edits until takeFields() hands
// it over, so the arrows, OK and Test call that first. The constructor runs the group builders
// before it fills in values, as the builders are what fill the maps.
constexpr int kFieldChars = 20;

// Uses find() because operator[] would add a null entry for an unknown id, and the loops over the
// maps would then follow it.
template <class T> T* byId(const std::map<int, T*>& controls, int id) {
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

// One row of the number grid. numberFields() makes the widgets from it, and arrow() uses it to get
// from an arrow pair back to its edit.
struct NumberField {
    int id;
    int arrows; // 0: none
    const char* label;
};

// In the dialog's order, top to bottom.
constexpr NumberField kNumberFields[] = {
    {sheetid::Count, 0, "Number of Labels on Sheet"},
    {sheetid::Across, 0, "Number of Labels Across Sheet"},
    {sheetid::TopSheet, sheetid::ArrowTopSheet, "Top of Sheet to Top of 1st Label (TS)"},
    {sheetid::LeftSheet, sheetid::ArrowLeftSheet, "Left of Sheet to Left of 1st Label (LS)"},
    {sheetid::TopToTop, sheetid::ArrowTopToTop, "Top of Label to Top of Label Below (tt)"},
    {sheetid::LeftToLeft, sheetid::ArrowLeftToLeft, "Left of Label to Left of Label to Right (ll)"},
    {sheetid::Width, sheetid::ArrowWidth, "Label Width (w)"},
    {sheetid::Height, sheetid::ArrowHeight, "Label Height (h)"},
};

} // namespace

// The dialog works on the caller's model itself, not on a copy, so the model must outlive the
// dialog.
SheetDesignDialog::SheetDesignDialog(SheetDesign& model, const std::function<void()>& help,
                                     QWidget* parent)
    : QDialog(parent), m_model(model) {
    setObjectName("Sheet_Design");
    setWindowTitle("Sheet Design");
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    left->addWidget(nameGroup());
    left->addWidget(sizeGroup());
    left->addLayout(numberFields());

    auto* right = new QVBoxLayout;
    columns->addLayout(right);
    right->addWidget(layoutGroup());
    right->addStretch();
    right->addLayout(buttonRow(help));

    // Covers the name and the unit too, since both are in the same map as the numbers.
    for (auto& [id, edit] : m_fields)
        edit->setText(toQt(m_model.text(id)));
    // The handler is connected already, so checking the button reports the same id back to the
    // model. An id without a button leaves the group unchecked.
    if (QRadioButton* checked = radio(m_model.checkedRadio())) checked->setChecked(true);
    // Relies on nameGroup() having run, since field() is null for an edit that has not been made.
    field(sheetid::Name)->setFocus();
    fixDialogSize(*this);
}

QGroupBox* SheetDesignDialog::nameGroup() {
    auto* group = new QGroupBox("Sheet Name", this);
    auto* layout = new QVBoxLayout(group);
    auto* name = new QLineEdit(group);
    name->setProperty("controlId", sheetid::Name);
    name->setAccessibleName("Sheet Name");
    name->setMaxLength(kFieldChars);
    layout->addWidget(name);
    m_fields[sheetid::Name] = name;
    return group;
}

QGroupBox* SheetDesignDialog::sizeGroup() {
    auto* group = new QGroupBox("Sheet Size", this);
    auto* layout = new QHBoxLayout(group);
    auto* sizes = new QButtonGroup(this);
    const std::pair<int, const char*> sizeButtons[] = {{sheetid::Letter, "Letter"},
                                                       {sheetid::Legal, "Legal"},
                                                       {sheetid::A4, "A4"},
                                                       {sheetid::SixInch, "6\""}};
    for (auto [id, text] : sizeButtons) {
        auto* b = new QRadioButton(text, group);
        b->setProperty("controlId", id);
        if (id == sheetid::SixInch) b->setAccessibleName("6 inch");
        sizes->addButton(b, id);
        layout->addWidget(b);
        m_radios[id] = b;
        // Choosing another size toggles two buttons, the old one off and the new one on; only the
        // second may reach the model. Going from Letter to A4 therefore sends A4 alone.
        connect(b, &QRadioButton::toggled, this, [this, id = id](bool on) {
            if (on) m_model.checkRadio(id);
        });
    }
    return group;
}

QGridLayout* SheetDesignDialog::numberFields() {
    auto* grid = new QGridLayout;
    int row = 0;
    for (const NumberField& f : kNumberFields) {
        auto* label = new QLabel(f.label, this);
        auto* edit = new QLineEdit(this);
        edit->setProperty("controlId", f.id);
        edit->setAccessibleName(f.label);
        edit->setAlignment(Qt::AlignRight);
        edit->setMaxLength(kFieldChars);
        // Room for ten digits and 12 pixels more. Up to kFieldChars characters can be typed, and a
        // longer text scrolls inside the edit.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(10, '0')) + 12);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        m_fields[f.id] = edit;
        // Rows with arrow id 0, the two label counts, leave the third grid cell empty.
        if (f.arrows) {
            auto* arrows = new ArrowPair(f.arrows, f.label, this);
            arrows->attachTo(edit);
            grid->addWidget(arrows, row, 2);
            m_arrows[f.arrows] = arrows;
            // Both signals carry the arrow pair's id, not the edit's; arrow() finds the edit from
            // it.
            connect(arrows, &ArrowPair::up, this, [this, id = f.arrows] { arrow(id, +1); });
            connect(arrows, &ArrowPair::down, this, [this, id = f.arrows] { arrow(id, -1); });
        }
        ++row;
    }
    auto* unitLabel = new QLabel("Units", this);
    auto* unit = new QLineEdit(toQt(m_model.text(sheetid::Unit)), this);
    unit->setProperty("controlId", sheetid::Unit);
    unit->setAccessibleName("Units");
    unit->setReadOnly(true);
    // Tab skips the unit, which cannot be edited, while a click still allows its text to be
    // selected.
    unit->setFocusPolicy(Qt::ClickFocus);
    unit->setFixedWidth(unit->fontMetrics().horizontalAdvance("Millimeters") + 16);
    unitLabel->setBuddy(unit);
    grid->addWidget(unitLabel, row, 0);
    grid->addWidget(unit, row, 1);
    // Being in the map lets showField() and the constructor reach the unit; takeFields() has to
    // leave it out by name.
    m_fields[sheetid::Unit] = unit;
    return grid;
}

QGroupBox* SheetDesignDialog::layoutGroup() {
    auto* group = new QGroupBox("Sheet Layout", this);
    auto* layout = new QVBoxLayout(group);
    auto* picture = new QLabel(group);
    picture->setProperty("controlId", 103);
    picture->setPixmap(QPixmap(":/pictures/1103"));
    picture->setAccessibleName("Sheet Layout");
    picture->setAccessibleDescription(
        "A sheet of six labels in two columns: TS from the top of the sheet and LS from its "
        "left to the first label, tt and ll from label to label, w and h the size of one label");
    layout->addWidget(picture);
    return group;
}

QHBoxLayout* SheetDesignDialog::buttonRow(const std::function<void()>& help) {
    auto* buttons = new QHBoxLayout;
    // As the default button, OK is also pressed by Return.
    addPushButton(*this, *buttons, sheetid::Ok, "OK", [this] { accept(); })->setDefault(true);
    addPushButton(*this, *buttons, sheetid::Cancel, "Cancel", [this] { reject(); });
    // The function is copied into the handler, because the constructor's reference may be gone by
    // the time the button is pressed. With an empty function the button does nothing.
    addPushButton(*this, *buttons, sheetid::Help, "&Help", [help] {
        if (help) help();
    });
    QPushButton* testButton =
        addPushButton(*this, *buttons, sheetid::Test, "&Test", [this] { test(); });
    testButton->setIcon(QIcon(":/pictures/Printer"));
    testButton->setIconSize(QSize(24, 20));
    testButton->setAccessibleDescription("Prints the outlines of the labels on a plain sheet");
    return buttons;
}

// Null for an id that has no edit, so callers with an id from elsewhere must check it, as
// showField() does.
QLineEdit* SheetDesignDialog::field(int id) const {
    return byId(m_fields, id);
}

QRadioButton* SheetDesignDialog::radio(int id) const {
    return byId(m_radios, id);
}

ArrowPair* SheetDesignDialog::arrows(int id) const {
    return byId(m_arrows, id);
}

// The unit is read-only, so there is nothing typed in it to hand over.
void SheetDesignDialog::takeFields() {
    for (auto& [id, edit] : m_fields)
        if (id != sheetid::Unit) m_model.setText(id, fromQt(edit->text()));
}

void SheetDesignDialog::showField(int id) {
    if (QLineEdit* edit = field(id)) edit->setText(toQt(m_model.text(id)));
}

// Typed text goes to the model first, so that the step starts from what the user sees: with 2 in
// the model and 3 just typed, the arrow acts on 3. Afterwards only the edit belonging to this
// arrow pair is written again, and the others keep their text as typed.
void SheetDesignDialog::arrow(int arrowId, int direction) {
    takeFields();
    if (direction > 0)
        m_model.arrowUp(arrowId);
    else
        m_model.arrowDown(arrowId);
    for (const NumberField& f : kNumberFields)
        if (f.arrows == arrowId) showField(f.id);
}

// The model has the last word: with any result but Ok the dialog stays open and the typed text
// remains.
void SheetDesignDialog::accept() {
    takeFields();
    if (m_model.pressOk() == DialogResult::Ok) QDialog::accept();
}

// Escape and the window's close button come through here as well as Cancel, so the model hears of
// each of these.
void SheetDesignDialog::reject() {
    m_model.pressCancel();
    QDialog::reject();
}

// The dialog stays open, and the model gets the values on screen, whether or not OK was ever
// pressed.
void SheetDesignDialog::test() {
    takeFields();
    m_model.pressTest();
}

} // namespace floppex
