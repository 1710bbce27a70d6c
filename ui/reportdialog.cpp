// The Report dialog's widgets.
#include "ui/reportdialog.h"

#include "ui/dialogbuttons.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace floppex {

// Builds the dialog from two radio groups and reads the answer back from them. The button ids are
// the values that travel both ways: the ids in the given choice go to the groups, and choice()
// returns the ids checked at the end.
ReportDialog::ReportDialog(const ReportDialogChoice& choice, QWidget* parent) : QDialog(parent) {
    setObjectName("Report");
    setWindowTitle("Storage Box Reports");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_type = addRadioGroup(
        *this, *row, "Type Report",
        {{101, "&Disk"}, {102, "&Name"}, {103, "&Extension"}, {104, "&Size"}, {105, "D&ate"}},
        choice.typeButton);
    m_destination = addRadioGroup(*this, *row, "Destination",
                                  {{106, "S&creen"}, {107, "&Printer"}, {108, "&File"}},
                                  choice.destinationButton);
    layout->addLayout(row);
    layout->addWidget(addDialogButtons(*this));
    fixDialogSize(*this);
}

// QButtonGroup reports -1 for a group with no button checked, so that value can come back here.
ReportDialogChoice ReportDialog::choice() const {
    return {m_type->checkedId(), m_destination->checkedId()};
}

} // namespace floppex
