// The label preview (TPreviewWindow): one design filled in for one disk at its real size
// on the screen, over the dotted pattern, with a picture OK button.
#pragma once

#include "shell/labelcentredialog.h"

#include <QImage>
#include <QWidget>

namespace floppex {

class ToolButton;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    /// The window of a preview the label centre asked for, owned by owner. The label is
    /// drawn once, now, at the print reference's resolution, and shown at the screen's.
    PreviewWindow(const LabelPreviewWindow& preview, const RenderContext& ctx, QWidget* owner);

    const DiskRecord* disk() const { return m_disk; }
    const LabelDesign* design() const { return m_design; }
    ToolButton* okButton() const { return m_ok; }
    /// The label as the preview drew it, before it is shown at the screen's size: the
    /// picture a 300-dpi page prints.
    const QImage& labelPicture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const DiskRecord* m_disk;
    const LabelDesign* m_design;
    QImage m_picture; // the label as a 300-dpi page prints it
    QImage m_label;
    ToolButton* m_ok;
};

} // namespace floppex
