// Def_Drive_Dialog, "Please Select Default Drive": the drives as [-a-] lines.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QListWidget;

namespace floppex {

class DriveTable;
class FrameModel;
class FrameWindow;

class DefaultDriveDialog : public QDialog {
    Q_OBJECT
public:
    /// transfer: "[-" and the default drive letter; letters: the drives of the system,
    /// each shown with the folder or image it maps to when drives is given.
    DefaultDriveDialog(const std::string& transfer, const std::vector<char>& letters,
                       const DriveTable* drives = nullptr, QWidget* parent = nullptr);
    void setHelp(std::function<void(int)> help) { m_help = std::move(help); }
    QListWidget* driveList() const { return m_list; }
    /// The transfer text after the dialog: the chosen line after OK, else as it was.
    const std::string& transfer() const { return m_transfer; }

    void accept() override;

private:
    QListWidget* m_list;
    std::string m_transfer;
    std::function<void(int)> m_help;
};

inline constexpr int kDefaultDriveHelpContext = 107;

/// Command 112: runs the dialog; OK writes "Default_Drive"; after either button the
/// frame's default drive is the transfer text's third character.
void runDefaultDriveDialog(FrameWindow& frame, FrameModel& model, const std::vector<char>& letters);
/// What follows the dialog, for OK (chosen line) or Cancel (std::nullopt... as transfer).
void applyDefaultDrive(FrameModel& model, const std::string& transfer, bool accepted);

} // namespace floppex
