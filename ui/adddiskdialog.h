// AddDiskDialog, "Add Disk to Storage Box": the title, the disk's root directory and the
// three settings of adding.
#pragma once

#include "platform/uiport.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QListWidget;
class QRadioButton;
class QCheckBox;

namespace floppex {

class AddDiskDialog : public QDialog {
    Q_OBJECT
public:
    AddDiskDialog(const AddDiskRequest& request, QWidget* parent = nullptr);
    /// The Help button (998) opens this help context.
    void setHelp(std::function<void(int)> help) { m_help = std::move(help); }
    /// What OK takes: the first 20 characters of the title and the three settings.
    AddDiskAnswer answer() const;

private:
    QLineEdit* m_title;
    QListWidget* m_files;
    QRadioButton* m_autoInc;
    QRadioButton* m_volumeLabel;
    QCheckBox* m_write;
    QCheckBox* m_arch;
    std::function<void(int)> m_help;
};

/// The help context of the Add Disk dialog.
inline constexpr int kAddDiskHelpContext = 105;

} // namespace floppex
