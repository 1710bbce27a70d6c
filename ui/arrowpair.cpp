// The arrow pair's two buttons and its keys.
#include "ui/arrowpair.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace floppex {

ArrowPair::ArrowPair(int id, const QString& fieldName, QWidget* parent)
    : QWidget(parent), m_id(id) {
    setProperty("controlId", id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Builds either arrow, so both behave alike; the order of the two calls below puts Up on top.
    auto make = [this, layout](Qt::ArrowType arrow, const QString& name, const QString& key) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAccessibleName(name);
        b->setAccessibleDescription(key + " in the field does the same");
        b->setToolTip(name);
        // Holding the button down repeats clicked, so the value keeps moving.
        b->setAutoRepeat(true);
        // The field before them takes the keyboard; Tab does not stop at the arrows.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 12);
        layout->addWidget(b);
        return b;
    };
    m_up = make(Qt::UpArrow, "Increase " + fieldName, "Up");
    m_down = make(Qt::DownArrow, "Decrease " + fieldName, "Down");
    // Signals are passed on to signals: a listener hears up() or down() alike from the mouse and
    // from the keyboard.
    connect(m_up, &QToolButton::clicked, this, &ArrowPair::up);
    connect(m_down, &QToolButton::clicked, this, &ArrowPair::down);
}

// The pair serves one field. After a second call the first field's keys are no longer matched and
// go through to it unchanged.
void ArrowPair::attachTo(QLineEdit* field) {
    m_field = field;
    field->installEventFilter(this);
}

bool ArrowPair::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the bare key counts; with Shift or Ctrl it goes on to the field. Returning true
        // keeps a handled key from the field.
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier) {
            emit up();
            return true;
        }
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            emit down();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace floppex
