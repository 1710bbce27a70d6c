// The small up and down arrows beside a number field of the dialogs (a scroll-bar control
// of theirs), with the field's Up and Down keys as a keyboard way to them.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace floppex {

class ArrowPair : public QWidget {
    Q_OBJECT
public:
    /// id is the control id of the pair; fieldName names the field for a screen reader
    /// ("Increase" and "Decrease" it).
    ArrowPair(int id, const QString& fieldName, QWidget* parent);
    int id() const { return m_id; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    /// Up and Down pressed in field click the arrows.
    void attachTo(QLineEdit* field);

signals:
    void up();
    void down();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_id;
    QToolButton* m_up;
    QToolButton* m_down;
    QLineEdit* m_field = nullptr;
};

} // namespace floppex
