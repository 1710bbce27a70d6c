// Keeping a new window's caption on the screen.
#include "ui/reachable.h"

#include "shell/windowplace.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace floppex {

namespace {

// The window manager moves a window while it maps it, and adds its frame then, sooner or
// later as the machine is busy; a window that changes its size after the show may be put
// back at its own corner with the frame above it. So the frame is looked at after the show,
// on each move and resize, and every few moments until the window has settled, never later,
// so a window the user drags partly away after that stays where it was put.
constexpr int kSettleMs = 8000;
constexpr int kLookEveryMs = 200;
// The border a window manager's frame is taken to have where its size is not known.
constexpr int kAssumedBorder = 4;

// Whether the window system puts a frame of its own around top-level windows (an X server
// with a window manager does; the offscreen one does not).
bool framedByWindowManager() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

class ReachableFilter : public QObject {
public:
    explicit ReachableFilter(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
        connect(&m_looks, &QTimer::timeout, this, [this] {
            if (!m_since.isValid() || m_since.elapsed() >= kSettleMs) m_looks.stop();
            check();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window) return false;
        switch (event->type()) {
        case QEvent::Show:
            m_since.start();
            QTimer::singleShot(0, this, [this] { check(); });
            m_looks.start(kLookEveryMs);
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
        if (f == m_window.geometry() && framedByWindowManager()) {
            // The window manager's frame is not known (yet, or ever: it can be put around the
            // window without a word that reaches us). A window at the screen's edge keeps
            // room for a caption and a border above and left of it.
            const QPoint room(avail.left() + kAssumedBorder,
                              avail.top() + caption + kAssumedBorder);
            if (f.left() >= room.x() && f.top() >= room.y()) return;
            const int w = std::min(f.width(), avail.right() + 1 - room.x() - kAssumedBorder);
            const int h = std::min(f.height(), avail.bottom() + 1 - room.y() - kAssumedBorder);
            if (w < f.width() || h < f.height()) m_window.resize(std::max(w, 1), std::max(h, 1));
            m_window.move(std::max(f.left(), room.x()), std::max(f.top(), room.y()));
            return;
        }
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
    QTimer m_looks;
};

} // namespace

void keepOnScreen(QWidget& window) {
    new ReachableFilter(window);
}

} // namespace floppex
