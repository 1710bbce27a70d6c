// The default drive dialog.
#include "ui/defdrivedialog.h"

#include "platform/drives.h"
#include "shell/configdialogs.h"
#include "shell/framemodel.h"
#include "ui/dialogbuttons.h"
#include "ui/framewindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace floppex {

// Lets the user pick the default drive from a list and applies the result. runDefaultDriveDialog
// builds the drive table and the choices, runs the dialog and hands its transfer text to
// applyDefaultDrive together with the button used. The transfer text links the steps: it comes in
// naming the current drive, accept() replaces it with the chosen line, and the drive letter is
// read back out of it.
DefaultDriveDialog::DefaultDriveDialog(const std::string& transfer,
                                       const std::vector<char>& letters, const DriveTable* drives,
                                       QWidget* parent)
    : QDialog(parent), m_transfer(transfer) {
    setObjectName("Def_Drive_Dialog");
    setWindowTitle("Please Select Default Drive");
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setProperty("controlId", 103);
    std::vector<std::string> lines = driveListLines(letters, drives);
    for (const std::string& l : lines)
        m_list->addItem(QString::fromStdString(l));
    m_list->setCurrentRow(driveSelection(lines, transfer));
    layout->addWidget(m_list);
    // The handler looks at m_help when Help is pressed, because setHelp is called only after
    // construction.
    auto* buttons = addDialogButtons(*this, [this] {
        if (m_help) m_help(kDefaultDriveHelpContext);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    m_list->setAccessibleName("Drives");
    resize(420, 240);
    fixDialogSize(*this);
}

void DefaultDriveDialog::accept() {
    // Without a current row the transfer text stays as it came in, so OK then confirms the drive
    // that was already set.
    if (QListWidgetItem* item = m_list->currentItem()) m_transfer = item->text().toStdString();
    QDialog::accept();
}

void applyDefaultDrive(FrameModel& model, const std::string& transfer, bool accepted) {
    char letter = driveLetterOfLine(transfer, model.settings().defaultDrive);
    // The profile is written only after OK. The setting in memory is assigned in both cases; after
    // Cancel it is derived from the unchanged transfer text.
    if (accepted) model.profile().writeString(kSection, "Default_Drive", std::string(1, letter));
    model.settings().defaultDrive = letter;
}

void runDefaultDriveDialog(FrameWindow& frame, FrameModel& model,
                           const std::vector<char>& letters) {
    // What each letter reads now: media mounted since the start are shown as they are.
    DriveTable drives = DriveTable::build(model.profile());
    // The letters of the fresh table are appended to the caller's, so a drive in either source is
    // passed on; a letter in both occurs twice in known.
    std::vector<char> known = letters;
    for (const Drive& d : drives.drives())
        known.push_back(d.letter);
    DefaultDriveDialog dlg(driveTransferText(model.settings().defaultDrive),
                           defaultDriveChoices(known, model.settings().defaultDrive), &drives,
                           &frame);
    dlg.setHelp([&frame](int context) { frame.showHelp(context); });
    bool ok = dlg.exec() == QDialog::Accepted;
    applyDefaultDrive(model, dlg.transfer(), ok);
}

} // namespace floppex
