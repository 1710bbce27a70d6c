// The Report dialog ("Report", "Storage Box Reports"): the type of report and where it goes.
#pragma once

#include "platform/uiport.h"

#include <QDialog>

class QButtonGroup;

namespace floppex {

class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(const ReportDialogChoice& choice, QWidget* parent = nullptr);
    ReportDialogChoice choice() const;

private:
    QButtonGroup* m_type;
    QButtonGroup* m_destination;
};

} // namespace floppex
