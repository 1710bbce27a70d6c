// The user-interface port on Qt Widgets: message boxes, the text input dialog and the
// file, font, colour, print and Add Disk dialogs, each run modally.
#pragma once

#include "platform/uiport.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>

namespace floppex {

class QtPort : public UserInterfacePort {
public:
    /// frame owns messages whose owner is the frame; others go to the active window.
    explicit QtPort(QWidget* frame = nullptr) : m_frame(frame) {}
    void setFrame(QWidget* frame) { m_frame = frame; }
    /// Opens a help context (the Help buttons of the dialogs run through the port).
    void setHelp(std::function<void(int)> help) { m_help = std::move(help); }

    Answer messageBox(const MessageRequest& request) override;
    std::optional<std::string> inputText(const TextInputRequest& request) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    std::optional<AddDiskAnswer> addDiskDialog(const AddDiskRequest& request) override;
    void freeSpaceDialog(const FreeSpaceRequest& request) override;
    std::optional<FontAnswer> chooseFont(const FontRequest& request) override;
    std::optional<ColourAnswer> chooseColour(const ColourRequest& request) override;
    std::optional<PrintAnswer> choosePrinter(const PrintRequest& request) override;

private:
    QWidget* owner(Owner o) const;
    QPointer<QWidget> m_frame;
    std::function<void(int)> m_help;
};

} // namespace floppex
