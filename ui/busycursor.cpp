// The wait cursor of window building, with the arrow over modal dialogs.
#include "ui/busycursor.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace floppex {

namespace {

// A modal window shown while the wait cursor is up asks the user something: it gets the
// arrow until it is hidden again.
class ArrowOverDialogs : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return QObject::eventFilter(watched, event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || !w->isModal()) return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show &&
            std::find(m_asking.begin(), m_asking.end(), w) == m_asking.end()) {
            m_asking.push_back(w);
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        } else if (event->type() == QEvent::Hide) {
            if (auto it = std::find(m_asking.begin(), m_asking.end(), w); it != m_asking.end()) {
                m_asking.erase(it);
                QApplication::restoreOverrideCursor();
            }
        }
        return QObject::eventFilter(watched, event);
    }
    /// Dialogs still open when the building ends keep nothing pushed.
    void release() {
        for (std::size_t i = 0; i < m_asking.size(); ++i)
            QApplication::restoreOverrideCursor();
        m_asking.clear();
    }

private:
    std::vector<QWidget*> m_asking;
};

int g_depth = 0;
ArrowOverDialogs* g_filter = nullptr;

} // namespace

BusyCursor::BusyCursor() {
    if (!qApp || g_depth++ > 0) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g_filter = new ArrowOverDialogs;
    qApp->installEventFilter(g_filter);
    // The menu that started the command has closed: what it covered is painted again now,
    // without running the event loop (which would reorder the activation of the window
    // about to be built).
    if (QWidget* active = QApplication::activeWindow()) active->repaint();
}

BusyCursor::~BusyCursor() {
    if (!qApp || --g_depth > 0) return;
    if (g_filter) {
        qApp->removeEventFilter(g_filter);
        g_filter->release();
        delete g_filter;
        g_filter = nullptr;
    }
    QApplication::restoreOverrideCursor();
}

} // namespace floppex
