// The picture buttons: a tool button showing a normal and a pressed picture, and the icon
// button showing the picture of a disk's icon file. Their faces are drawn by the rules of
// shell/picturebuttons.h.
#pragma once

#include "platform/surface.h"

#include <QAbstractButton>
#include <optional>

namespace floppex {

class ToolButton : public QAbstractButton {
    Q_OBJECT
public:
    /// pictureName names the pair of picture resources: pictureName + "_U" (normal) and
    /// pictureName + "_S" (pressed, and inactive). The button is as large as the normal
    /// picture; name is what a screen reader says for it.
    ToolButton(int id, const QString& pictureName, const QString& name, QWidget* parent);
    int id() const { return m_id; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_id;
    Bitmap m_normal;
    Bitmap m_pressed;
};

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    /// 32 x 32 pixels.
    IconButton(int id, QWidget* parent);
    int id() const { return m_id; }
    /// A new picture (none: an empty face), drawn at once.
    void setPicture(std::optional<Bitmap> picture);
    const std::optional<Bitmap>& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_id;
    std::optional<Bitmap> m_picture;
};

/// The picture resource of that name (":/pictures/" + name); an empty bitmap when missing.
Bitmap pictureResource(const QString& name);

} // namespace floppex
