// The Report Configure dialog's controls with their ids.
#include "ui/reportconfigdialog.h"

#include "printing/printsettings.h"
#include "render/qtcharset.h"
#include "shell/framemodel.h"
#include "shell/reportconfig.h"
#include "ui/dialogbuttons.h"
#include "ui/framewindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace floppex {

// Shows the report heading and the two report fonts from the frame model and hands changes back
// through the shell's functions. The two travel apart: a font button runs chooseReportFont() at
// once, while the heading is passed on only when accept() commits it. Controls carry a "controlId"
// property, by which control() finds them. The model and port are held by reference and must
// outlive the dialog.
ReportConfigureDialog::ReportConfigureDialog(FrameModel& frame, UserInterfacePort& port,
                                             QWidget* parent)
    : QDialog(parent), m_frame(frame), m_port(port) {
    setObjectName("Catalog");
    setWindowTitle("Report Configure");
    auto* layout = new QVBoxLayout(this);

    auto* headerGroup = new QGroupBox("Header", this);
    auto* hl = new QVBoxLayout(headerGroup);
    m_header = new QLineEdit(toQt(frame.settings().catalogHeader.view()), headerGroup);
    m_header->setProperty("controlId", 103);
    m_header->setAccessibleName("Report heading");
    hl->addWidget(m_header);
    layout->addWidget(headerGroup);

    auto* fontsGroup = new QGroupBox("Fonts", this);
    auto* grid = new QGridLayout(fontsGroup);
    // These arrays run in parallel, one entry per font row. The "&" marks a button's shortcut key,
    // so the names for screen readers are kept apart without it.
    const char* names[2] = {"Report &Title", "&Body Text"};
    const char* fieldNames[2] = {"Report title", "Body text"};
    const int buttonIds[2] = {13, 14}, faceIds[2] = {112, 113}, sizeIds[2] = {212, 213};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(names[i], fontsGroup);
        b->setProperty("controlId", buttonIds[i]);
        m_face[i] = new QLineEdit(fontsGroup);
        m_face[i]->setProperty("controlId", faceIds[i]);
        // The face and size are for display only; they change through the row's button.
        m_face[i]->setEnabled(false);
        m_face[i]->setAccessibleName(QString("%1 font").arg(fieldNames[i]));
        m_points[i] = new QLineEdit(fontsGroup);
        m_points[i]->setProperty("controlId", sizeIds[i]);
        m_points[i]->setEnabled(false);
        m_points[i]->setAccessibleName(QString("%1 size in points").arg(fieldNames[i]));
        m_points[i]->setMaximumWidth(48);
        // The row number is cast to ReportFont here and in chooseFont(), so the row order must
        // match that enum's values.
        FontShown shown = reportFontShown(frame, static_cast<ReportFont>(i));
        m_face[i]->setText(toQt(shown.faceName));
        m_points[i]->setText(QString::number(shown.points));
        grid->addWidget(b, i, 0);
        grid->addWidget(m_face[i], i, 1);
        grid->addWidget(m_points[i], i, 2);
        // i is captured by value, as the loop variable is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [this, i] { chooseFont(i); });
    }
    layout->addWidget(fontsGroup);

    auto* buttons = addDialogButtons(*this);
    layout->addWidget(buttons);
    fixDialogSize(*this);
}

QWidget* ReportConfigureDialog::control(int id) const {
    // A widget without the property reads as 0, so only nonzero ids are meaningful.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property("controlId").toInt() == id) return w;
    return nullptr;
}

void ReportConfigureDialog::chooseFont(int which) {
    // Without a result the fields keep showing the previous font.
    if (auto shown = chooseReportFont(m_frame, static_cast<ReportFont>(which), m_port)) {
        m_face[which]->setText(toQt(shown->faceName));
        m_points[which]->setText(QString::number(shown->points));
    }
}

void ReportConfigureDialog::accept() {
    // If the commit returns false, the dialog stays open with the typed heading still in place.
    if (commitReportConfigure(m_frame, fromQt(m_header->text()), m_port)) QDialog::accept();
}

void runReportConfigureDialog(FrameWindow& frame, FrameModel& model, UserInterfacePort& port) {
    ReportConfigureDialog dlg(model, port, &frame);
    dlg.exec();
}

} // namespace floppex
