// Keys the program's own windows share: the accelerators of table 100, and Escape, which
// closes a window that is no dialog (disk, search results, report, duplicates, help) as
// it closes a dialog.
#pragma once

#include "shell/framemenu.h"

#include <QKeySequence>

class QWidget;

namespace floppex {

/// The key of an accelerator of table 100.
QKeySequence keySequenceOf(const Accelerator& a);

/// Escape anywhere in window closes it.
void closeOnEscape(QWidget& window);

} // namespace floppex
