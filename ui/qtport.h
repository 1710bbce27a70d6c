// The user-interface port on Qt Widgets: message boxes, the text input dialog and the
// file, font, colour, print and Add Disk dialogs, each run modally.
#pragma once

#include "platform/uiport.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>

class QFileDialog;
class QFontDialog;
class QPrinter;

class QDialog;

namespace floppex {

/// The family the font dialog shows for a face name of a font record (the one it is drawn
/// with: "Tms Rmn" shows as Liberation Serif).
QString dialogFamilyFor(const std::string& faceName);
/// The face name an answer of the font dialog keeps: the record's own when the family is
/// still the one it is drawn with, else the family chosen.
std::string faceNameFromDialog(const std::string& faceName, const QString& chosenFamily);

/// The file dialog's detail view with every column wide enough for its texts.
void fitFileDialogColumns(QFileDialog& dialog);

class QtPort : public UserInterfacePort {
public:
    /// frame owns messages whose owner is the frame; others go to the active window.
    explicit QtPort(QWidget* frame = nullptr);
    ~QtPort() override;
    void setFrame(QWidget* frame) { m_frame = frame; }
    /// Opens a help context (the Help buttons of the dialogs run through the port).
    void setHelp(std::function<void(int)> help) { m_help = std::move(help); }

    Answer messageBox(const MessageRequest& request) override;
    std::optional<std::string> inputText(const TextInputRequest& request) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    std::optional<AddDiskAnswer> addDiskDialog(const AddDiskRequest& request) override;
    std::optional<ReportDialogChoice> reportDialog(const ReportDialogChoice& request) override;
    void freeSpaceDialog(const FreeSpaceRequest& request) override;
    std::optional<FontAnswer> chooseFont(const FontRequest& request) override;
    std::optional<ColourAnswer> chooseColour(const ColourRequest& request) override;
    std::shared_ptr<PrintDevice> choosePrinter(const PrintRequest& request) override;
    std::optional<ImageFolderAnswer> chooseImageFolder(const ImageFolderRequest& request) override;
    std::unique_ptr<ProgressDialog> openProgress(const ProgressRequest& request) override;
    void changeListDialog(const ChangeListRequest& request) override;
    std::optional<std::vector<std::string>> chooseFiles(const FileDialogRequest& request) override;
    std::vector<int> verifyResultsDialog(const VerifyResultsRequest& request) override;
    /// Tests answer the print dialog: chooser sets up the printer as the user would and
    /// says whether they confirmed.
    void setPrintDialogForTests(std::function<bool(QPrinter&)> chooser) {
        m_chooseFor = std::move(chooser);
    }
    /// Tests answer the font dialog: chooser sees the dialog set up (and shown) and says
    /// whether the user confirmed.
    void setFontDialogForTests(std::function<bool(QFontDialog&)> chooser) {
        m_fontFor = std::move(chooser);
    }

private:
    QWidget* owner(Owner o) const;
    /// A Help button in a standard dialog's button row, opening context.
    void addHelpButton(QDialog& dialog, int context) const;
    QPointer<QWidget> m_frame;
    std::function<void(int)> m_help;
    std::unique_ptr<QPrinter> m_lastPrinter;
    std::function<bool(QPrinter&)> m_chooseFor;
    std::function<bool(QFontDialog&)> m_fontFor;
};

} // namespace floppex
