// The button row that the program's dialogs share.
#pragma once

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <functional>

namespace floppex {

/// OK (control 1) and Cancel (2), wired to accept and reject, and Help (998) calling onHelp
/// when one is given. The row belongs to dialog; the caller places it.
QDialogButtonBox* addDialogButtons(QDialog& dialog, std::function<void()> onHelp = {});

/// Makes a dialog whose contents are laid out fixed in size: only a caption, a system menu
/// and a close button asked of the window manager (no minimise or maximise), the size its
/// layout asks for, and at least the width its caption needs beside the buttons of a title
/// bar, so that the caption is read whole. Called once the contents and caption are set.
void fixDialogSize(QDialog& dialog);

/// A push button of dialog with its control id, placed at the end of row; a click calls
/// onClick.
QPushButton* addPushButton(QDialog& dialog, QBoxLayout& row, int id, const QString& text,
                           std::function<void()> onClick);

/// A radio button of a group: its control id and text.
struct RadioChoice {
    int id;
    const char* text;
};

/// A group box of radio buttons in a column, added to into, each with its control id;
/// checked (when not 0) is the one checked. Picture ids, when given, put a picture button
/// beside each radio (showing the picture resource firstPicture + row) that checks it too.
QButtonGroup* addRadioGroup(QDialog& dialog, QBoxLayout& into, const char* title,
                            std::initializer_list<RadioChoice> choices, int checked = 0,
                            int firstPictureId = 0, int firstPicture = 0);

} // namespace floppex
