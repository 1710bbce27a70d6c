// "Catalog", the Report Configure dialog: the report heading and the two report fonts.
#pragma once

#include <QDialog>

class QLineEdit;

namespace floppex {

class FrameModel;
class FrameWindow;
class UserInterfacePort;

class ReportConfigureDialog : public QDialog {
    Q_OBJECT
public:
    ReportConfigureDialog(FrameModel& frame, UserInterfacePort& port, QWidget* parent = nullptr);
    void accept() override;
    /// The control with this id, or nullptr.
    QWidget* control(int id) const;

private:
    void chooseFont(int which);

    FrameModel& m_frame;
    UserInterfacePort& m_port;
    QLineEdit* m_header;
    QLineEdit* m_face[2];
    QLineEdit* m_points[2];
};

void runReportConfigureDialog(FrameWindow& frame, FrameModel& model, UserInterfacePort& port);

} // namespace floppex
