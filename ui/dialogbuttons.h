// The button row that the program's dialogs share.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <functional>

namespace floppex {

/// OK (control 1) and Cancel (2), wired to accept and reject, and Help (998) calling onHelp
/// when one is given. The row belongs to dialog; the caller places it.
QDialogButtonBox* addDialogButtons(QDialog& dialog, std::function<void()> onHelp = {});

/// A push button of dialog with its control id, placed at the end of row; a click calls
/// onClick.
QPushButton* addPushButton(QDialog& dialog, QBoxLayout& row, int id, const QString& text,
                           std::function<void()> onClick);

} // namespace floppex
