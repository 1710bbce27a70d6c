// The Report dialog's widgets.
#include "ui/reportdialog.h"

#include "ui/dialogbuttons.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace floppex {

namespace {

struct Radio {
    int id;
    const char* text;
};

QButtonGroup* radioGroup(QDialog& dialog, QBoxLayout& row, const char* title,
                         std::initializer_list<Radio> radios, int checked) {
    auto* box = new QGroupBox(title, &dialog);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(&dialog);
    for (const Radio& r : radios) {
        auto* b = new QRadioButton(r.text, box);
        b->setProperty("controlId", r.id);
        group->addButton(b, r.id);
        column->addWidget(b);
        if (r.id == checked) b->setChecked(true);
    }
    column->addStretch();
    row.addWidget(box);
    return group;
}

} // namespace

ReportDialog::ReportDialog(const ReportDialogChoice& choice, QWidget* parent) : QDialog(parent) {
    setObjectName("Report");
    setWindowTitle("Storage Box Reports");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_type = radioGroup(
        *this, *row, "Type Report",
        {{101, "&Disk"}, {102, "&Name"}, {103, "&Extension"}, {104, "&Size"}, {105, "D&ate"}},
        choice.typeButton);
    m_destination =
        radioGroup(*this, *row, "Destination",
                   {{106, "S&creen"}, {107, "&Printer"}, {108, "&File"}}, choice.destinationButton);
    layout->addLayout(row);
    layout->addWidget(addDialogButtons(*this));
}

ReportDialogChoice ReportDialog::choice() const {
    return {m_type->checkedId(), m_destination->checkedId()};
}

} // namespace floppex
