// The tool and icon buttons' widgets.
#include "ui/picturebuttons.h"

#include "render/qtsurface.h"
#include "shell/picturebuttons.h"

#include <QImage>
#include <QPainter>

namespace floppex {

namespace {

// Translates Qt's button state for the drawing code. Both selection flags follow isDown(), so the
// pressed look lasts just as long as the button is held down.
ButtonDrawRequest requestOf(const QAbstractButton& b) {
    ButtonDrawRequest r;
    r.selectionChange = b.isDown();
    r.selected = b.isDown();
    r.disabled = !b.isEnabled();
    return r;
}

} // namespace

// A picture that cannot be loaded gives an empty Bitmap, not an error, so callers check valid()
// before using its size.
Bitmap pictureResource(const QString& name) {
    QImage image(":/pictures/" + name);
    return image.isNull() ? Bitmap{} : bitmapFromImage(image);
}

// Loads two pictures by suffix: the name OK gives OK_U for the normal face and OK_S for the
// pressed one. The normal picture sets the fixed size, with 24 by 24 when it is not valid.
ToolButton::ToolButton(int id, const QString& pictureName, const QString& name, QWidget* parent)
    : QAbstractButton(parent), m_id(id), m_normal(pictureResource(pictureName + "_U")),
      m_pressed(pictureResource(pictureName + "_S")) {
    setText("Dummy"); // never shown: the face is the picture
    setAccessibleName(name);
    setToolTip(name);
    setProperty("controlId", id);
    setFixedSize(m_normal.valid() ? QSize(m_normal.width, m_normal.height) : QSize(24, 24));
}

void ToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QtSurface surface(painter, size());
    drawToolButton(surface, m_normal, m_pressed, m_pressed, {0, 0, width(), height()},
                   requestOf(*this));
}

IconButton::IconButton(int id, QWidget* parent) : QAbstractButton(parent), m_id(id) {
    setText("Dummy");
    setAccessibleName("Disk icon");
    setToolTip("Choose another icon for this disk");
    setProperty("controlId", id);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(32, 32);
}

// An empty optional takes the picture away. update() only schedules the repaint, so several calls
// in a row can end in one.
void IconButton::setPicture(std::optional<Bitmap> picture) {
    m_picture = std::move(picture);
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    {
        // The surface's scope ends before the painter is used directly for the focus frame.
        QtSurface surface(painter, size());
        drawIconButton(surface, m_picture, {0, 0, width(), height()}, requestOf(*this));
    }
    // Keyboard users see where they are; the mouse never gives the button focus.
    if (hasFocus()) {
        painter.setPen(QPen(palette().windowText().color(), 1, Qt::DotLine));
        // A one-pixel outline reaches one pixel past the rectangle's width and height; for a
        // 32-pixel button, drawing 31 keeps it inside.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace floppex
