// The preview window's picture, place and OK button.
#include "ui/labelpreview.h"

#include "ui/reachable.h"

#include "render/qtcharset.h"
#include "render/qtsurface.h"
#include "ui/picturebuttons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace floppex {

PreviewWindow::PreviewWindow(const LabelPreviewWindow& preview, const RenderContext& ctx,
                             QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_disk(preview.disk), m_design(preview.design) {
    const PreviewGeometry& g = preview.geometry;
    setObjectName("TPreviewWindow");
    keepOnScreen(*this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Label Preview");
    // Several previews share the caption; a screen reader tells them by their disk.
    setAccessibleName("Label Preview of " + toQt(preview.disk->title.view()));
    setAccessibleDescription("The label design " + toQt(preview.design->name.view()) +
                             " for the disk " + toQt(preview.disk->title.view()));
    setFixedSize(g.width, g.height);
    move(g.x, g.y);
    QPalette pattern = palette();
    pattern.setBrush(QPalette::Window, QBrush(QPixmap(":/pictures/998")));
    setPalette(pattern);
    setAutoFillBackground(true);

    // Drawn once into a picture of the window: later paints neither map the objects
    // again (a print in between maps them to the printer) nor show the file rectangle's
    // limit message a second time.
    // The label is drawn as a 300-dpi page prints it, then shown at the screen's size.
    const Size size = labelPictureSize(*preview.design, kPreviewPixelsPerMm);
    m_picture = QImage(size.width, size.height, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    const int dotsPerMetre = static_cast<int>(std::lround(kPreviewPixelsPerMm * 1000));
    m_picture.setDotsPerMeterX(dotsPerMetre);
    m_picture.setDotsPerMeterY(dotsPerMetre);
    {
        QPainter painter(&m_picture);
        QtSurface surface(painter, m_picture.size());
        mapPreview(*preview.design);
        paintPreview(surface, *preview.design, *preview.disk, ctx);
    }
    m_label = QImage(g.width, g.height, QImage::Format_ARGB32_Premultiplied);
    m_label.fill(Qt::transparent);
    {
        QPainter painter(&m_label);
        const QRect place(g.label.left, g.label.top, g.label.width(), g.label.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, m_picture);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(place.adjusted(0, 0, -1, -1));
    }

    m_ok = new ToolButton(100, "OK", "OK", this);
    m_ok->move(g.okButton.x, g.okButton.y);
    connect(m_ok, &QAbstractButton::clicked, this, &QWidget::close);
    m_ok->setFocus();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    // Escape and Enter close the preview as its OK button does.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_label);
}

} // namespace floppex
