// The find bar's widgets over its model.
#include "ui/findbar.h"

#include "platform/atomicfile.h"
#include "platform/charset.h"
#include "render/qtcharset.h"
#include "ui/busycursor.h"
#include "ui/framewindow.h"
#include "ui/helpwindow.h"
#include "ui/rowsview.h"
#include "ui/searchwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>

namespace floppex {

// Runs a query over the open boxes on every change of the text and shows the hits in a sortable
// table. The bar, its table and its buttons share one FindBarModel, which holds query, hits and
// refinements; the table keeps no rows of its own. An operation that replaces the hits therefore
// changes that model first, then calls reload() for the view and showState() for the labels and
// buttons. Row numbers are positions in the model's current order, so opening, copying, printing
// and exporting call followBoxes() before they look up hits.
FindResultsModel::FindResultsModel(FindBarModel& model, QObject* parent)
    : QAbstractTableModel(parent), m_model(model) {}

int FindResultsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is itself a hit and has no children.
    return parent.isValid() ? 0 : int(m_model.count());
}

int FindResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFindColumns;
}

QVariant FindResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Only column 2 is right-aligned; other columns get the empty variant further down and so the
    // view's default.
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
        return {};
    // Cells are decoded as UTF-8, while the query, the count and the refinements pass through
    // fromQt and toQt; the two kinds of text must not be swapped.
    return QString::fromStdString(m_model.cell(std::size_t(index.row()), index.column()));
}

QVariant FindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kFindColumns) return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    return QString(kFindColumnNames[section]);
}

void FindResultsModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged();
    m_model.sortBy(column, order == Qt::AscendingOrder);
    emit layoutChanged();
}

// The hits have already changed in m_model when this runs, so the reset brackets nothing. It makes
// the view ask for its rows again and drops the selection and the current row, whose numbers
// belonged to the old hits.
void FindResultsModel::reload() {
    beginResetModel();
    endResetModel();
}

namespace {

// The keys of the bar's field and list: Down hands the field's keyboard to the results, so
// that it goes from typing to choosing without the mouse; F1 explains the queries here,
// before the frame's F1 for its index.
class BarKeys : public QObject {
public:
    BarKeys(QObject* parent, QTreeView* view, std::function<void()> help)
        : QObject(parent), m_view(view), m_help(std::move(help)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A key that is also a shortcut arrives first as ShortcutOverride. Accepting that one
        // keeps F1 from the frame's shortcut, and Qt then sends it as an ordinary KeyPress, which
        // shows the help and is consumed here.
        if (key == Qt::Key_F1) {
            event->accept();
            if (type == QEvent::KeyPress) m_help();
            return type == QEvent::KeyPress;
        }
        // With no hits Down stays with the field, and in the list itself it moves the row as
        // usual.
        if (type == QEvent::KeyPress && key == Qt::Key_Down && watched != m_view &&
            m_view->model()->rowCount()) {
            m_view->setFocus();
            // A row chosen earlier stays current; only a list without one starts at the first.
            if (!m_view->currentIndex().isValid())
                m_view->setCurrentIndex(m_view->model()->index(0, 0));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView* m_view;
    std::function<void()> m_help;
};

} // namespace

FindBar* FindBar::open(FrameWindow& frame) {
    // Finds the bar by the object name its constructor sets; if the two differ, each call makes
    // another bar. Closing the bar only hides it, so a later call brings back the same query and
    // refinements.
    auto* bar = frame.findChild<FindBar*>("FindBar", Qt::FindDirectChildrenOnly);
    if (!bar) {
        bar = new FindBar(frame);
        frame.addDockWidget(Qt::BottomDockWidgetArea, bar);
    }
    bar->show();
    bar->raise();
    bar->followBoxes();
    bar->m_query->setFocus();
    bar->m_query->selectAll();
    return bar;
}

// m_results keeps a reference to m_model, so m_model must stay declared before it in the class.
FindBar::FindBar(FrameWindow& frame)
    : QDockWidget("Find", &frame), m_frame(frame), m_model(frame.model()),
      m_results(m_model, this) {
    setObjectName("FindBar");
    setAccessibleName("Find");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(6, 4, 6, 4);

    auto* top = new QHBoxLayout;
    auto* label = new QLabel("F&ind:", body);
    m_query = new QLineEdit(body);
    m_query->setObjectName("query");
    m_query->setAccessibleName("Find query");
    m_query->setPlaceholderText("*.zip size:>100K -disk:backup   (F1: the query language)");
    m_query->setClearButtonEnabled(true);
    label->setBuddy(m_query);
    m_count = new QLabel(body);
    m_count->setObjectName("count");
    // The count is read as it stands ("3 files", or why the query cannot be read); a fixed
    // accessible name would hide it from a screen reader.
    m_count->setAccessibleDescription("Files found");
    m_count->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Reserves room for a long count, so that the query field does not change width with each
    // letter typed.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance("9,999,999 files  "));
    m_refine = new QPushButton("&Refine", body);
    m_refine->setObjectName("refine");
    m_refine->setToolTip("Search within these results");
    m_refine->setAccessibleDescription("Search within these results");
    m_showAll = new QPushButton("Show &All", body);
    m_showAll->setObjectName("showAll");
    m_showAll->setToolTip("Search every open box again");
    top->addWidget(label);
    top->addWidget(m_query, 1);
    top->addWidget(m_count);
    top->addWidget(m_refine);
    top->addWidget(m_showAll);
    layout->addLayout(top);

    m_within = new QLabel(body);
    m_within->setObjectName("within");
    m_within->hide();
    layout->addWidget(m_within);

    m_view = rowsView(body, "results", "Find results");
    m_view->setModel(&m_results);
    m_view->header()->show();
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setSortIndicatorShown(true);
    // Turning sorting on sorts at once by the indicated column, so the indicator is set to no
    // column first.
    m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    const int widths[kFindColumns] = {90, 110, 90, 90, 70, 110, 150, 200};
    // The last column is left out because it stretches over the remaining width.
    for (int c = 0; c + 1 < kFindColumns; ++c)
        m_view->header()->resizeSection(c, widths[c]);
    layout->addWidget(m_view, 1);

    auto* bottom = new QHBoxLayout;
    auto* copy = new QPushButton("&Copy", body);
    auto* print = new QPushButton("&Print...", body);
    auto* csv = new QPushButton("&Export CSV...", body);
    copy->setObjectName("copy");
    print->setObjectName("print");
    csv->setObjectName("exportCsv");
    copy->setToolTip("The selected files, or all with none selected, as lines of text (Ctrl+C)");
    bottom->addWidget(copy);
    bottom->addWidget(print);
    bottom->addWidget(csv);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    setWidget(body);

    connect(m_query, &QLineEdit::textChanged, this, &FindBar::runQuery);
    connect(m_query, &QLineEdit::returnPressed, this, [this] {
        // A new query resets the list and leaves no current row, so Enter right after typing opens
        // the first hit.
        QModelIndex i = m_view->currentIndex();
        if (m_results.rowCount() > 0) openRow(i.isValid() ? i.row() : 0);
    });
    auto* keys = new BarKeys(this, m_view,
                             [this] { m_frame.helpWindow()->showPage("qrc:/help/find.html"); });
    m_query->installEventFilter(keys);
    m_view->installEventFilter(keys);
    connect(m_view, &QTreeView::activated, this,
            [this](const QModelIndex& index) { openRow(index.row()); });
    onCopyKey(m_view, [this] { copySelection(); });
    connect(m_refine, &QPushButton::clicked, this, &FindBar::refine);
    connect(m_showAll, &QPushButton::clicked, this, &FindBar::showAll);
    connect(copy, &QPushButton::clicked, this, &FindBar::copySelection);
    connect(print, &QPushButton::clicked, this, &FindBar::printRows);
    connect(csv, &QPushButton::clicked, this, &FindBar::exportCsv);

    // Boxes change and close while the bar is open; the hits follow them.
    m_follow = new QTimer(this);
    // Ticks once a second; while nothing is stale, a tick costs only that check.
    m_follow->setInterval(1000);
    connect(m_follow, &QTimer::timeout, this, &FindBar::followBoxes);
    m_follow->start();
    // Needs all the widgets made above; it sets the blank count and the buttons' first state.
    showState();
}

void FindBar::runQuery() {
    BusyCursor busy;
    m_model.setQuery(fromQt(m_query->text()));
    m_results.reload();
    showState();
}

void FindBar::showState() {
    const bool error = m_model.state() == FindBarModel::State::Error;
    // An empty query shows no count, unless refinements are in force: then the count speaks of the
    // results searched within.
    m_count->setText(m_model.state() == FindBarModel::State::Empty && m_model.refinements().empty()
                         ? QString()
                         : toQt(m_model.countText()));
    m_count->setForegroundRole(error ? QPalette::BrightText : QPalette::WindowText);
    // The empty style sheet takes back the red of an earlier error.
    m_count->setStyleSheet(error ? "color: #b00000" : "");
    m_refine->setEnabled(m_model.state() == FindBarModel::State::Found && m_model.count() > 0);
    m_showAll->setEnabled(!m_model.refinements().empty());
    if (m_model.refinements().empty()) {
        m_within->hide();
    } else {
        std::string text = "Within the results of: ";
        // The separator goes before each query but the first: refinements A and B read "A",
        // separator, "B", in the order the model keeps them.
        for (std::size_t i = 0; i < m_model.refinements().size(); ++i)
            text += (i ? "  \xBB  " : "") + m_model.refinements()[i];
        m_within->setText(toQt(text));
        m_within->show();
    }
}

void FindBar::refine() {
    // When the model declines, the field keeps its text and the list stays as it is.
    if (!m_model.refine()) return;
    {
        // The query field empties for the query within; its signal would run the old one.
        QSignalBlocker block(m_query);
        m_query->clear();
    }
    m_results.reload();
    showState();
    m_query->setFocus();
}

void FindBar::showAll() {
    // The query field is not cleared; only the refinements go.
    m_model.clearRefinements();
    m_results.reload();
    showState();
    m_query->setFocus();
}

// Does nothing unless the model is stale, so it can be called before any use of the hits. When it
// does refresh, the reset also clears the selection.
void FindBar::followBoxes() {
    if (!m_model.stale()) return;
    m_model.refresh();
    m_results.reload();
    showState();
}

bool FindBar::openRow(int row) {
    followBoxes();
    // Checked before the cast, which would turn -1 into a huge index. A row without a hit gives
    // false and opens nothing.
    if (row < 0) return false;
    std::optional<SearchResult> hit = m_model.resultAt(std::size_t(row));
    return hit && openDiskOfHit(m_frame, *hit);
}

// The numbers 0 to count - 1: three hits give 0, 1, 2, which is the order shown.
std::vector<std::size_t> FindBar::allRows() const {
    std::vector<std::size_t> rows(m_model.count());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

std::vector<std::size_t> FindBar::selectedRows() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows.push_back(std::size_t(i.row()));
    // The selection model lists rows in the order of its ranges, not of the list: rows 5 and then
    // 2 picked by Ctrl+click must come out as 2, 5. The result is empty only when there are no
    // hits at all.
    std::sort(rows.begin(), rows.end());
    return rows.empty() ? allRows() : rows;
}

void FindBar::copySelection() {
    // Comes before the rows are collected, since a refresh can renumber the hits. If it resets the
    // list, nothing is selected any more and all hits are copied.
    followBoxes();
    std::vector<std::size_t> rows = selectedRows();
    if (rows.empty()) return;
    QApplication::clipboard()->setText(QString::fromStdString(m_model.lines(rows)));
}

void FindBar::printRows() {
    followBoxes();
    std::vector<std::size_t> rows = selectedRows();
    if (rows.empty()) return;
    printFindResults(m_model, rows, m_frame.model(), m_frame.port());
}

void FindBar::exportCsv() {
    followBoxes();
    std::vector<std::size_t> rows = selectedRows();
    std::optional<std::string> path =
        m_frame.port().chooseFile({FileKind::Csv, m_frame.model().home() + "/found.csv"});
    // No path means the choice was cancelled, and nothing is written.
    if (!path) return;
    // Made after the chooser has closed, so the busy cursor does not cover the user's own time
    // there.
    BusyCursor busy;
    // The file is UTF-8, as the command line writes it.
    const std::string text = m_model.csv(rows);
    // The span only points into text, which must live until the write returns.
    Status s = writeFileAtomically(
        *path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // The path is UTF-8, and the message takes it converted to code page 1252.
    if (!s.ok())
        m_frame.port().message("Cannot write " + utf8ToCp1252(*path) + ": " + s.text(), "Error",
                               Buttons::Ok, Icon::Stop);
}

} // namespace floppex
