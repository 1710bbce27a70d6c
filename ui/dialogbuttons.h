// The button row that the program's dialogs share.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <functional>

namespace floppex {

/// OK (control 1) and Cancel (2), wired to accept and reject, and Help (998) calling onHelp
/// when one is given. The row belongs to dialog; the caller places it.
QDialogButtonBox* addDialogButtons(QDialog& dialog, std::function<void()> onHelp = {});

} // namespace floppex
