// The accelerators and Escape of the program's windows.
#include "ui/windowkeys.h"

#include <QShortcut>
#include <QWidget>

namespace floppex {

// Turns the program's accelerators into Qt key sequences and gives windows an Escape key that
// closes them. The key is translated first, then the modifier is added to the same number.
QKeySequence keySequenceOf(const Accelerator& a) {
    int key = 0;
    switch (a.key) {
    case Key::F1:
        key = Qt::Key_F1;
        break;
    case Key::F:
        key = Qt::Key_F;
        break;
    case Key::N:
        key = Qt::Key_N;
        break;
    case Key::O:
        key = Qt::Key_O;
        break;
    case Key::P:
        key = Qt::Key_P;
        break;
    case Key::Q:
        key = Qt::Key_Q;
        break;
    case Key::S:
        key = Qt::Key_S;
        break;
    case Key::F2:
        key = Qt::Key_F2;
        break;
    case Key::F3:
        key = Qt::Key_F3;
        break;
    case Key::F4:
        key = Qt::Key_F4;
        break;
    case Key::F5:
        key = Qt::Key_F5;
        break;
    case Key::Delete:
        key = Qt::Key_Delete;
        break;
    case Key::Insert:
        key = Qt::Key_Insert;
        break;
    }
    // Modifiers occupy bits above the key code, so they combine by OR: Ctrl+Shift+F is 0x04000000
    // | 0x02000000 | 0x46 = 0x06000046.
    if (a.modifier == Modifier::Shift)
        key |= Qt::SHIFT;
    else if (a.modifier == Modifier::Ctrl)
        key |= Qt::CTRL;
    else if (a.modifier == Modifier::CtrlShift)
        key |= Qt::CTRL | Qt::SHIFT;
    return QKeySequence(key);
}

void closeOnEscape(QWidget& window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape->setContext(Qt::WindowShortcut);
    // The window owns the shortcut and is also the connection's context, so the captured reference
    // is not used after the window is gone.
    QObject::connect(escape, &QShortcut::activated, &window, [&window] { window.close(); });
}

} // namespace floppex
