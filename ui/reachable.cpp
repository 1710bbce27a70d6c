// Keeping a new window's caption on the screen.
#include "ui/reachable.h"

#include "shell/windowplace.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace floppex {

namespace {

// The window manager moves a window while it maps it, and adds its frame then: the frame is
// checked after the show and on each move and resize of the next moments, never later, so
// a window the user drags partly away stays where it was put. A frame put around a window
// that stays where it is moves nothing, so the frame is also looked at a few times while
// the window settles.
constexpr int kSettleMs = 1500;
constexpr int kLooksMs[] = {0, 100, 300, 700, kSettleMs - 100};

class ReachableFilter : public QObject {
public:
    explicit ReachableFilter(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window) return false;
        switch (event->type()) {
        case QEvent::Show:
            m_since.start();
            for (int ms : kLooksMs)
                QTimer::singleShot(ms, this, [this] { check(); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_since.isValid() && m_since.elapsed() < kSettleMs)
                QTimer::singleShot(0, this, [this] { check(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    void check() {
        QScreen* screen = m_window.screen();
        if (!screen || !m_window.isVisible() || m_window.isMinimized() || m_window.isMaximized())
            return;
        const QRect f = m_window.frameGeometry();
        const QRect avail = screen->availableGeometry();
        int caption = m_window.geometry().top() - f.top();
        if (caption <= 0) caption = m_window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const Rect want = keepReachable(
            {f.left(), f.top(), f.right() + 1, f.bottom() + 1},
            {avail.left(), avail.top(), avail.right() + 1, avail.bottom() + 1}, caption);
        if (want.width() < f.width() || want.height() < f.height())
            m_window.resize(m_window.width() - (f.width() - want.width()),
                            m_window.height() - (f.height() - want.height()));
        if (want.left != f.left() || want.top != f.top()) m_window.move(want.left, want.top);
    }

    QWidget& m_window;
    QElapsedTimer m_since;
};

} // namespace

void keepOnScreen(QWidget& window) {
    new ReachableFilter(window);
}

} // namespace floppex
