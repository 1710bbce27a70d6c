// The Report dialog's widgets.
#include "ui/reportdialog.h"

#include "shell/reportwindow.h"
#include "ui/dialogbuttons.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace floppex {

ReportDialog::ReportDialog(const ReportDialogChoice& choice, QWidget* parent) : QDialog(parent) {
    setObjectName("Report");
    setWindowTitle("Storage Box Reports");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_type = addRadioGroup(*this, *row, "Type Report",
                           {{reportid::Disk, "&Disk"},
                            {reportid::Name, "&Name"},
                            {reportid::Extension, "&Extension"},
                            {reportid::Size, "&Size"},
                            {reportid::Date, "D&ate"}},
                           choice.typeButton);
    m_destination = addRadioGroup(
        *this, *row, "Destination",
        {{reportid::Screen, "S&creen"}, {reportid::Printer, "&Printer"}, {reportid::File, "&File"}},
        choice.destinationButton);
    layout->addLayout(row);
    layout->addWidget(addDialogButtons(*this));
    fixDialogSize(*this);
}

ReportDialogChoice ReportDialog::choice() const {
    return {m_type->checkedId(), m_destination->checkedId()};
}

} // namespace floppex
