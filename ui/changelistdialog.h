// The list of what an update changed: the counts, a row a change, and Copy, which puts the
// rows on the clipboard as floppex-cli update --changes prints them.
#pragma once

#include "platform/uiport.h"

#include <QDialog>

class QTreeWidget;

namespace floppex {

class ChangeListDialog : public QDialog {
    Q_OBJECT
public:
    ChangeListDialog(const ChangeListRequest& request, QWidget* parent = nullptr);
    QTreeWidget* rows() const { return m_rows; }
    void copyRows();

private:
    QTreeWidget* m_rows;
    QString m_copyText;
};

} // namespace floppex
