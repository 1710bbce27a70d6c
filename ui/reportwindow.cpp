// The report window's table and commands.
#include "ui/reportwindow.h"

#include "ui/reachable.h"

#include "ui/windowkeys.h"

#include "ui/rowsview.h"

#include "render/qtcharset.h"
#include "shell/listcopy.h"
#include "ui/boxwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QMenuBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace floppex {

namespace {

// Shows a screen report as a table that can be copied and printed. open() builds the report model
// under the wait cursor, moves it into a new window and hands that window to the box window.
// ReportRowsModel holds no rows of its own: it asks the window's model for a cell when the view
// needs one. Copying works from the selected rows, while printing starts from the box and the
// report's key.
const char* const kColumnNames[kReportColumns] = {"Name", "Size", "Date",
                                                  "Time", "Disk", "Comment"};

} // namespace

int ReportRowsModel::rowCount(const QModelIndex& parent) const {
    // The rows have no children, so a valid parent gives 0; the tree view would otherwise look for
    // more rows below each one.
    return parent.isValid() ? 0 : m_model.rows().size();
}

int ReportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kReportColumns;
}

QVariant ReportRowsModel::data(const QModelIndex& index, int role) const {
    // A screen reader gets the same text as the screen. Other roles get an empty value, which
    // leaves the view to its defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    return QString::fromStdString(m_model.cell(index.row(), index.column(), m_order));
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kReportColumns)
        return {};
    return QString(kColumnNames[section]);
}

// Qt stacks override cursors, so a call with Hourglass needs one later call with another shape to
// take it off again.
CursorSetter waitCursor() {
    return [](CursorShape shape) {
        if (shape == CursorShape::Hourglass)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
}

ReportWindow* ReportWindow::open(BoxWindow& owner, ReportSort key, UserInterfacePort& port) {
    FrameModel& frame = owner.document().frame();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReportWindowModel model(owner.document().box(), key, frame.screen(), frame.system().dateOrder,
                            port, {}, frame.defaultCodePage());
    QApplication::restoreOverrideCursor();
    auto* w =
        new ReportWindow(std::move(model), owner.document().box(), frame, port, owner.window());
    owner.addChildWindow(w, BoxWindow::ChildKind::Report);
    w->show();
    return w;
}

// m_rows refers to m_model, so m_model must stay declared before it in the class. The box, frame
// and port are held by reference and must outlive the window.
ReportWindow::ReportWindow(ReportWindowModel model, const StorageBox& box, FrameModel& frame,
                           UserInterfacePort& port, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(std::move(model)), m_box(box), m_frame(frame),
      m_port(port), m_rows(m_model, frame.system().dateOrder, this) {
    setObjectName("TReportWindow");
    keepOnScreen(*this);
    // Closing deletes the window, so the pointer that open() returned ends there.
    setAttribute(Qt::WA_DeleteOnClose);
    closeOnEscape(*this);
    setWindowTitle(toQt(m_model.caption()));
    setWindowIcon(QIcon(":/pictures/Diskrpt"));
    Rect r = ReportWindowModel::place(frame.screen());
    resize(r.width(), r.height());
    move(r.left, r.top);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menus = new QMenuBar(this);
    QMenu* report = menus->addMenu("&Report");
    report->addAction("&Print...", QKeySequence::Print, this, &ReportWindow::print);
    report->addAction("&Copy", QKeySequence::Copy, this, &ReportWindow::copySelection);
    report->addSeparator();
    report->addAction("C&lose", QKeySequence::Close, this, &QWidget::close);
    layout->setMenuBar(menus);

    m_view = rowsView(this, "rows", "Report");
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The header has sections to resize only once a model is set, so this comes before the loop.
    m_view->setModel(&m_rows);
    const ReportLayout& l = m_model.layout();
    // A width is the distance from one column start to the next: starts at 0 and 90 make the first
    // column 90 pixels wide. The last column has no next start; rowsView() lets it stretch.
    for (int c = 0; c + 1 < kReportColumns; ++c)
        m_view->header()->resizeSection(c, l.positions[static_cast<std::size_t>(c) + 1] -
                                               l.positions[static_cast<std::size_t>(c)]);
    layout->addWidget(m_view);
}

void ReportWindow::copySelection() {
    std::vector<int> selected;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        selected.push_back(i.row());
    const std::vector<int> rows =
        rowsToCopy(ListWindow::Report, std::move(selected), m_model.rows().size());
    QApplication::clipboard()->setText(
        QString::fromStdString(m_model.csvLines(rows, m_frame.system().dateOrder)));
}

void ReportWindow::print() {
    printBoxReport(m_box, m_model.key(), m_frame, m_port, waitCursor());
}

} // namespace floppex
