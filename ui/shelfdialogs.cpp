// The folder and progress dialogs of Add Images.
#include "ui/shelfdialogs.h"

#include "render/qtcharset.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QRadioButton>

namespace floppex {

// Asks for a folder of disk images with two extra choices, and shows progress that the user can
// cancel. The folder dialog is Qt's file dialog with a row of widgets added to its grid; exec()
// runs it and collects the choices through answer(). The progress dialog is driven from outside:
// each step() updates it, lets events through and returns false when the work should stop.
ImageFolderDialog::ImageFolderDialog(const ImageFolderRequest& r, QWidget* parent)
    : m_dialog(std::make_unique<QFileDialog>(parent, "Add Images: Choose a Folder of Disk Images",
                                             r.folder.empty() ? QDir::homePath()
                                                              : QString::fromStdString(r.folder))) {
    m_dialog->setObjectName("ImageFolderDialog");
    m_dialog->setFileMode(QFileDialog::Directory);
    m_dialog->setOption(QFileDialog::ShowDirsOnly);
    // The row of choices joins the dialog's widget layout, which only Qt's own dialog has; the
    // desktop's offers no grid to add it to.
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
    m_dialog->setLabelText(QFileDialog::Accept, "&Add Images");

    auto* choices = new QWidget(m_dialog.get());
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(0, 0, 0, 0);
    m_subfolders = new QCheckBox("Include &subfolders", choices);
    m_subfolders->setObjectName("subfolders");
    m_subfolders->setChecked(r.recursive);
    auto* titles = new QLabel("Titles from:", choices);
    m_names = new QRadioButton("File &names", choices);
    m_names->setObjectName("titlesFromNames");
    m_labels = new QRadioButton("&Volume labels", choices);
    m_labels->setObjectName("titlesFromLabels");
    // The group lets only one title source be checked, so answer() can read m_labels alone:
    // unchecked means file names.
    auto* group = new QButtonGroup(choices);
    group->addButton(m_names);
    group->addButton(m_labels);
    (r.titlesFromLabels ? m_labels : m_names)->setChecked(true);
    row->addWidget(m_subfolders);
    row->addSpacing(24);
    row->addWidget(titles);
    row->addWidget(m_names);
    row->addWidget(m_labels);
    row->addStretch(1);
    // The dialog's own grid has room below its buttons for a row across all its columns.
    if (auto* grid = qobject_cast<QGridLayout*>(m_dialog->layout()))
        grid->addWidget(choices, grid->rowCount(), 0, 1, grid->columnCount());
}

ImageFolderDialog::~ImageFolderDialog() = default;

ImageFolderAnswer ImageFolderDialog::answer() const {
    ImageFolderAnswer a;
    QStringList chosen = m_dialog->selectedFiles();
    a.folder = chosen.isEmpty() ? std::string() : chosen.first().toStdString();
    a.recursive = m_subfolders->isChecked();
    a.titlesFromLabels = m_labels->isChecked();
    return a;
}

std::optional<ImageFolderAnswer> ImageFolderDialog::exec() {
    if (m_dialog->exec() != QDialog::Accepted) return std::nullopt;
    ImageFolderAnswer a = answer();
    // Accepting with no folder selected gives no answer, just as cancelling does.
    if (a.folder.empty()) return std::nullopt;
    return a;
}

QtProgressDialog::QtProgressDialog(const ProgressRequest& r, QWidget* parent)
    : m_dialog(new QProgressDialog(toQt(r.text), "Cancel", 0, r.total, parent)) {
    m_dialog->setObjectName("ProgressDialog");
    m_dialog->setWindowTitle(toQt(r.caption));
    m_dialog->setAccessibleName(toQt(r.caption));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    // With these two on, reaching the maximum would reset and hide the dialog, and a reset also
    // clears the cancelled state that step() reports.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

QtProgressDialog::~QtProgressDialog() {
    // If the parent has already deleted the dialog, the QPointer is null and this does nothing.
    delete m_dialog;
}

bool QtProgressDialog::step(int done, int total, std::string_view current) {
    if (!m_dialog) return false;
    // The total may differ from the one given at construction, so the range is set before the
    // value.
    m_dialog->setMaximum(total);
    m_dialog->setValue(done);
    // The name is filled in last, so a "%1" inside it stays as it is. Step 3 of 12 gives "3 of 12
    // images read" with the name below.
    m_dialog->setLabelText(
        QString("%1 of %2 images read\n%3")
            .arg(done)
            .arg(total)
            .arg(QString::fromUtf8(current.data(), static_cast<qsizetype>(current.size()))));
    QCoreApplication::processEvents();
    // Handling events may have destroyed the dialog as well as cancelled it, so the pointer is
    // tested again.
    return m_dialog && !m_dialog->wasCanceled();
}

} // namespace floppex
