// The results of Verify Dumps: how many disks were verified, a row a disk with its verdict,
// the sets of several disks, and the titles the DATs offer, each with a check box.
#pragma once

#include "platform/uiport.h"

#include <QDialog>
#include <vector>

class QListWidget;
class QTreeWidget;

namespace floppex {

class VerifyResultsDialog : public QDialog {
    Q_OBJECT
public:
    VerifyResultsDialog(const VerifyResultsRequest& request, QWidget* parent = nullptr);
    QTreeWidget* rows() const { return m_rows; }
    /// The offered titles; none when the DATs offer none.
    QListWidget* offers() const { return m_offers; }
    /// The offers ticked now.
    std::vector<int> taken() const;

private:
    QTreeWidget* m_rows;
    QListWidget* m_offers = nullptr;
};

} // namespace floppex
