// The dialogs of Add Images: the folder dialog with its two choices, and the progress
// dialog the port opens while the images are read.
#pragma once

#include "platform/uiport.h"

#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <memory>
#include <optional>

class QCheckBox;
class QRadioButton;
class QWidget;

namespace floppex {

/// A folder dialog (the program's own, not the desktop's, so that the two choices fit in)
/// with "Include subfolders" and "Titles from file names / volume labels".
class ImageFolderDialog {
public:
    ImageFolderDialog(const ImageFolderRequest& request, QWidget* parent);
    ~ImageFolderDialog();
    QFileDialog& dialog() { return *m_dialog; }
    QCheckBox* subfolders() const { return m_subfolders; }
    QRadioButton* fromLabels() const { return m_labels; }
    /// Runs the dialog; the answer on OK.
    std::optional<ImageFolderAnswer> exec();
    /// The answer as the dialog stands now.
    ImageFolderAnswer answer() const;

private:
    std::unique_ptr<QFileDialog> m_dialog;
    QCheckBox* m_subfolders;
    QRadioButton* m_names;
    QRadioButton* m_labels;
};

/// The port's progress dialog over QProgressDialog, modal to its window; a step lets the
/// events through so that Cancel can be pressed.
class QtProgressDialog : public ProgressDialog {
public:
    QtProgressDialog(const ProgressRequest& request, QWidget* parent);
    ~QtProgressDialog() override;
    bool step(int done, int total, std::string_view current) override;
    QProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<QProgressDialog> m_dialog;
};

} // namespace floppex
