// The report window (TReportWindow), a view over ReportWindowModel: the rows of a screen
// report in the measured columns; they copy as CSV lines and print as the printer report.
#pragma once

#include "shell/reportwindow.h"

#include <QAbstractTableModel>
#include <QWidget>

class QTreeView;

namespace floppex {

class BoxWindow;

/// The report's rows as a table of six columns: name, size, date, time, disk, comment.
class ReportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ReportRowsModel(const ReportWindowModel& model, DateOrder order, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_model(model), m_order(order) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ReportWindowModel& m_model;
    DateOrder m_order;
};

/// Shows the hourglass while a job or a long build runs and the arrow after it.
CursorSetter waitCursor();

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    /// A screen report of the box window's box, owned by the box window (which closes it
    /// when its disks change): built under the wait cursor, the bounded insert's message
    /// shown, then the window.
    static ReportWindow* open(BoxWindow& owner, ReportSort key, UserInterfacePort& port);

    const ReportWindowModel& model() const { return m_model; }
    QTreeView* view() const { return m_view; }
    /// The selected rows (all of them when none is selected) as CSV lines, on the clipboard.
    void copySelection();
    /// The report printed as the printer destination prints it.
    void print();

private:
    ReportWindow(ReportWindowModel model, const StorageBox& box, FrameModel& frame,
                 UserInterfacePort& port, QWidget* parent);

    ReportWindowModel m_model;
    const StorageBox& m_box;
    FrameModel& m_frame;
    UserInterfacePort& m_port;
    ReportRowsModel m_rows;
    QTreeView* m_view;
};

} // namespace floppex
