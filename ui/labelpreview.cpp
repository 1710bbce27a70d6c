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
    m_label = QImage(g.width, g.height, QImage::Format_ARGB32_Premultiplied);
    m_label.fill(Qt::transparent);
    const int dotsPerMetre = static_cast<int>(std::lround(g.scaleX * 1000));
    m_label.setDotsPerMeterX(dotsPerMetre);
    m_label.setDotsPerMeterY(static_cast<int>(std::lround(g.scaleY * 1000)));
    {
        QPainter painter(&m_label);
        QtSurface surface(painter, m_label.size());
        mapPreview(*preview.design, g);
        paintPreview(surface, g, *preview.design, *preview.disk, ctx);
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
