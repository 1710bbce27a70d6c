// The Add Disk dialog's controls with their ids.
#include "ui/adddiskdialog.h"

#include "catalogue/records.h"
#include "render/qtcharset.h"
#include "ui/dialogbuttons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace floppex {

// The request only sets the starting state of the controls. Nothing is written back to it; the
// caller reads the result from answer().
AddDiskDialog::AddDiskDialog(const AddDiskRequest& r, QWidget* parent) : QDialog(parent) {
    setObjectName("AddDiskDialog");
    setWindowTitle("Add Disk to Storage Box");
    auto* grid = new QGridLayout(this);

    auto* titleLabel = new QLabel("Disk &Title:", this);
    m_title = new QLineEdit(toQt(r.title), this);
    m_title->setProperty("controlId", 101);
    // Limits typing only. What is kept of the title is settled in answer(), where the text passes
    // through DiskTitle.
    m_title->setMaxLength(21);
    // The buddy makes Alt+T in the label move the keyboard to the field.
    titleLabel->setBuddy(m_title);
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(m_title, 0, 1);

    auto* filesLabel = new QLabel("Files on the disk:", this);
    m_files = new QListWidget(this);
    m_files->setProperty("controlId", 103);
    // The list is there to be looked at; Tab and clicks leave the keyboard where it is.
    m_files->setFocusPolicy(Qt::NoFocus);
    for (const std::string& name : r.rootEntries)
        m_files->addItem(toQt(name));
    grid->addWidget(filesLabel, 1, 0, 1, 2);
    grid->addWidget(m_files, 2, 0, 1, 2);

    auto* titleGroup = new QGroupBox("Title of the next disk", this);
    auto* tg = new QVBoxLayout(titleGroup);
    // Radio buttons with the same parent exclude each other, so one of the two is on and answer()
    // needs to read only this one.
    m_autoInc = new QRadioButton("Auto &Increment", titleGroup);
    m_autoInc->setProperty("controlId", 201);
    m_volumeLabel = new QRadioButton("&Volume Label", titleGroup);
    m_volumeLabel->setProperty("controlId", 202);
    (r.autoInc ? m_autoInc : m_volumeLabel)->setChecked(true);
    tg->addWidget(m_autoInc);
    tg->addWidget(m_volumeLabel);

    auto* options = new QGroupBox("Options", this);
    auto* og = new QVBoxLayout(options);
    m_write = new QCheckBox("&Write Title to Disk", options);
    m_write->setProperty("controlId", 203);
    m_write->setChecked(r.writeToDisk);
    m_arch = new QCheckBox("&Catalog Archived Files", options);
    m_arch->setProperty("controlId", 204);
    m_arch->setChecked(r.archCat);
    og->addWidget(m_write);
    og->addWidget(m_arch);
    grid->addWidget(titleGroup, 3, 0);
    grid->addWidget(options, 3, 1);

    // m_help is looked up at the click, not here, so setHelp() may be called after construction.
    // Until then Help does nothing.
    auto* buttons = addDialogButtons(*this, [this] {
        if (m_help) m_help(kAddDiskHelpContext);
    });
    grid->addWidget(buttons, 4, 0, 1, 2);
    m_title->setFocus();
    // With the proposed title selected, typing replaces it and Enter keeps it.
    m_title->selectAll();
    fixDialogSize(*this);
}

AddDiskAnswer AddDiskDialog::answer() const {
    AddDiskAnswer a;
    // The text goes from Qt's characters to the catalogue's before DiskTitle takes it, the reverse
    // of toQt() in the constructor.
    a.title = DiskTitle(fromQt(m_title->text())).str();
    a.autoInc = m_autoInc->isChecked();
    a.writeToDisk = m_write->isChecked();
    a.archCat = m_arch->isChecked();
    return a;
}

} // namespace floppex
