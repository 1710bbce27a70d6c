// The search results window's table, columns and commands.
#include "ui/searchwindow.h"

#include "ui/reachable.h"

#include "ui/rowsview.h"

#include "render/qtcharset.h"
#include "shell/commandids.h"
#include "shell/labelcentredialog.h"
#include "shell/listcopy.h"
#include "ui/boxwindow.h"
#include "ui/diskwindow.h"
#include "ui/framewindow.h"
#include "ui/labelcentredialog.h"
#include "ui/windowkeys.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

namespace floppex {

namespace {

// The window as a screen reader walks it: its widgets and, while it is open, its context
// menu, which as a popup of its own is no child widget of the window.
class SearchWindowAccessible : public QAccessibleWidget {
public:
    explicit SearchWindowAccessible(SearchWindow* w) : QAccessibleWidget(w, QAccessible::Window) {}

    // An open menu counts as one more child after the widgets: with 3 widgets it is child 3 and
    // the count is 4. child() and indexOfChild() must keep to the same numbering, or a screen
    // reader gets lost between them.
    int childCount() const override {
        return QAccessibleWidget::childCount() + (openMenu() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        // The index equals the widget count only for the menu. While the menu is closed the same
        // index goes to the base class, as one past its last child.
        if (index == widgets && openMenu())
            return QAccessible::queryAccessibleInterface(openMenu());
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child && openMenu() && child->object() == openMenu())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    // Null while the menu is hidden, and also before the window's constructor has made it, since
    // contextMenu() is null until then and a screen reader may ask that early.
    QMenu* openMenu() const {
        QMenu* menu = static_cast<SearchWindow*>(widget())->contextMenu();
        return menu && menu->isVisible() ? menu : nullptr;
    }
};

// Qt offers an object to its installed factories by class name. A null answer passes the object
// on, so other widgets keep their usual interfaces.
QAccessibleInterface* searchWindowInterface(const QString& className, QObject* object) {
    if (className == SearchWindow::staticMetaObject.className())
        if (auto* w = qobject_cast<SearchWindow*>(object)) return new SearchWindowAccessible(w);
    return nullptr;
}

const char* const kColumnNames[kSearchColumns] = {"Box",  "Name", "Size",   "Date",
                                                  "Time", "Disk", "Comment"};

} // namespace

// showsDamageColumn() reads the member m_results, as the parameter has been moved from by then.
// m_results must therefore stay declared before m_damageColumn.
SearchResultsModel::SearchResultsModel(std::vector<SearchResult> results, DateOrder order,
                                       QObject* parent)
    : QAbstractTableModel(parent), m_results(std::move(results)), m_order(order),
      m_damageColumn(showsDamageColumn(m_results)) {}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_results.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const {
    // When present, Damage has the index kSearchColumns, one past the named columns; data() and
    // headerData() test for that index before they look up a named column.
    return parent.isValid() ? 0 : kSearchColumns + (m_damageColumn ? 1 : 0);
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const SearchResult& hit = m_results[static_cast<std::size_t>(index.row())];
    // The colour is settled first because the next line turns away roles that ask for no text.
    if (role == Qt::ForegroundRole && hit.damaged) return QColor(Qt::darkRed);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (index.column() == kSearchColumns) return toQt(damageCell(hit));
    return QString::fromStdString(searchCellUtf8(hit, index.column(), m_order));
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The bound is columnCount(), not kSearchColumns, so that the Damage heading gets through when
    // that column exists and is refused when it does not.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    return section == kSearchColumns ? QString("Damage") : QString(kColumnNames[section]);
}

// The base class does not mark items as draggable, and the view starts a drag only from items that
// are.
Qt::ItemFlags SearchResultsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    return index.isValid() ? f | Qt::ItemIsDragEnabled : f;
}

QStringList SearchResultsModel::mimeTypes() const {
    return {"text/plain"};
}

QMimeData* SearchResultsModel::mimeData(const QModelIndexList& indexes) const {
    // The paths are looked up in the frame, so there is no drag until setFrame() has been called.
    if (!m_frame) return nullptr;
    const std::vector<int> rows = draggedRows(indexes);
    // The pointers lead into m_results, which does not change after construction, and are used
    // only within this call.
    std::vector<const SearchResult*> hits;
    hits.reserve(rows.size());
    for (int r : rows)
        hits.push_back(&m_results[static_cast<std::size_t>(r)]);
    return plainTextDrag(toQt(draggedHitsText(*m_frame, hits)));
}

SearchWindow* SearchWindow::open(FrameWindow& frame, const std::string& searchText,
                                 UserInterfacePort& port) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SearchOutcome outcome = searchOpenBoxes(frame.model(), searchText);
    // The normal cursor is back before a message box can appear, so the user does not answer it
    // under the wait cursor.
    QApplication::restoreOverrideCursor();
    // The limit's message comes before the results, which show what was found.
    if (outcome.message) port.messageBox(*outcome.message);
    // The outcome is moved into the window, so its message has to be shown before this line.
    auto* w = new SearchWindow(frame, searchText, std::move(outcome));
    w->show();
    return w;
}

// The hits move into m_model, so from here on they are read from m_model.results();
// outcome.partial is untouched by the move and still used for the summary.
SearchWindow::SearchWindow(FrameWindow& frame, const std::string& searchText, SearchOutcome outcome)
    : QWidget(&frame, Qt::Window), m_frame(frame),
      m_model(std::move(outcome.results), frame.model().system().dateOrder, this) {
    // The factory serves the whole process, so it is installed with the first window and not again
    // for later ones.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(searchWindowInterface); });
    setObjectName("TSearchWindow");
    keepOnScreen(*this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(searchText));
    setWindowIcon(QIcon(":/pictures/Found"));
    // The size has a lower limit of 100 by 60: a rectangle of 80 by 300 opens as 100 by 300.
    Rect r = searchWindowRect(frame.model().settings());
    // The window's frame, its caption included, stands at the corner of the screen.
    resize(std::max(r.width(), 100), std::max(r.height(), 60));
    move(r.left, r.top);

    m_view = rowsView(this, "results", "Search results");
    m_view->setModel(&m_model);
    m_model.setFrame(&frame.model());
    dragRowsOut(m_view);
    m_layout = searchLayout(m_model.results(), frame.model().system().dateOrder,
                            frame.model().screen().font);
    // As the starts are measured from the left, a column is as wide as the distance to the next
    // start: 0 and 72 give 72 pixels. The last named column, Comment, has no next start here and
    // is sized below.
    for (int c = 0; c + 1 < kSearchColumns; ++c)
        m_view->header()->resizeSection(c, m_layout.positions[static_cast<std::size_t>(c) + 1] -
                                               m_layout.positions[static_cast<std::size_t>(c)]);
    // Comments are shown whole: the window scrolls sideways to them.
    m_view->setTextElideMode(Qt::ElideNone);
    // rowsView() turned stretching on. It goes off here so that the last section keeps the width
    // it is given and may reach beyond the view's edge.
    m_view->header()->setStretchLastSection(false);
    // The 200 pixels keep a column in place when the comments are short or missing.
    m_view->header()->resizeSection(kSearchColumns - 1,
                                    std::max(m_layout.commentWidth + kSearchColumnGap, 200));
    // The Damage column stands before the comments, which run on to the right.
    if (m_model.columnCount() > kSearchColumns) {
        // moveSection() changes only where the column is drawn. Its logical index stays
        // kSearchColumns, which is why the resize below and the model's data() go on using that
        // number.
        m_view->header()->moveSection(kSearchColumns, kSearchColumns - 1);
        m_view->header()->resizeSection(
            kSearchColumns, m_view->fontMetrics().horizontalAdvance("Damaged") + kSearchColumnGap);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // How many files were found: said in the window when none, and always in the frame's
    // status bar and to a screen reader.
    const std::string summary =
        searchSummary(searchText, m_model.results().size(), outcome.partial);
    setAccessibleDescription(QString::fromStdString(summary));
    m_view->setAccessibleDescription(QString::fromStdString(summary));
    frame.model().showStatus(utf8ToCp1252(summary)); // the status bar shows the box's text
    m_empty = new QLabel(QString::fromStdString(summary + "."), this);
    m_empty->setObjectName("noMatch");
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMargin(12);
    layout->addWidget(m_empty);
    // The list and the note share the layout and exactly one of them shows. Both are made in
    // either case, so view() and emptyNote() can be used whatever was found.
    const bool none = m_model.rowCount() == 0;
    m_empty->setVisible(none);
    m_view->setVisible(!none);
    onCopyKey(m_view, [this] { copySelection(); });
    connect(m_view, &QTreeView::activated, this,
            [this](const QModelIndex& index) { openHit(index.row()); });
    // Making the first hit current also selects it, so Return can open it and Print Labels has a
    // disk to work on without a click.
    if (m_model.rowCount() > 0) m_view->setCurrentIndex(m_model.index(0, 0));

    // Labels for the disks the hits were found on, from the context menu (or its key).
    m_printLabels = new QAction("&Print Labels...", this);
    m_printLabels->setProperty("commandId", cmd::PrintLabels);
    // A menu of the window's own, so that a screen reader finds it in the window while it
    // is open; the mouse, the Menu key and Shift+F10 open it.
    m_menu = new QMenu(this);
    m_menu->setObjectName("hitMenu");
    m_menu->setAccessibleName("Search results");
    m_menu->addAction(m_printLabels);
    m_view->setContextMenuPolicy(Qt::PreventContextMenu);
    // Mouse requests for the menu reach the viewport and those from the keyboard reach the view,
    // so both are watched by eventFilter().
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_view);
    // The shortcut works while the view or a child of it has the focus, and not elsewhere in the
    // application.
    menuKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] { openContextMenu(); });
    connect(m_printLabels, &QAction::triggered, this, &SearchWindow::printLabels);
    // The selection model comes with setModel(), so this must follow it. Setting another model on
    // the view would bring a new selection model, and this connection would stay with the old one.
    auto enable = [this] { m_printLabels->setEnabled(m_view->selectionModel()->hasSelection()); };
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, enable);
    // The first row was selected before the connection was made, so the action's state is set once
    // by hand.
    enable();
    closeOnEscape(*this);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_view || watched == m_view->viewport()) &&
        event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        // For a key press the mouse position means nothing, so no point is passed and
        // openContextMenu() finds its own place.
        if (e->reason() == QContextMenuEvent::Keyboard)
            openContextMenu();
        else
            openContextMenu(e->globalPos());
        // The event ends here; passed on, it would go to the view as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchWindow::openContextMenu(std::optional<QPoint> at) {
    // From the keyboard the menu opens at the current hit with its first item active, so
    // that Return runs it.
    const bool keyboard = !at;
    // visualRect() answers in viewport coordinates, hence the mapping through the viewport.
    // Without a current row the rectangle is invalid and the menu opens at the viewport's top left
    // corner.
    if (keyboard) {
        QRect current = m_view->visualRect(m_view->currentIndex());
        at = m_view->viewport()->mapToGlobal(current.isValid() ? current.bottomLeft()
                                                               : QPoint(0, 0));
    }
    // popup() returns at once, unlike exec(), so the active item can still be set below while the
    // menu is open.
    m_menu->popup(*at);
    // Disabled items are passed over. With no hit selected Print Labels is disabled, and then no
    // item becomes active.
    if (keyboard)
        for (QAction* a : m_menu->actions())
            if (a->isEnabled() && !a->isSeparator()) {
                m_menu->setActiveAction(a);
                break;
            }
}

// Looks the hit up again in the frame, because boxes and disks can change while the results stay
// open. A step that finds nothing returns false at once, and the entry is selected only after the
// lookup, the box window and the disk window have all succeeded.
bool openDiskOfHit(FrameWindow& frame, const SearchResult& hit) {
    auto place = locateHit(frame.model(), hit);
    if (!place) return false;
    BoxWindow* box = frame.boxWindowOf(place->box);
    if (!box) return false;
    // The cast gives null for a null window as well as for one of another class, so the check
    // below covers both.
    auto* disk = qobject_cast<DiskWindow*>(box->openDiskWindow(place->diskTitle));
    if (!disk) return false;
    disk->selectEntry(place->entryIndex);
    return true;
}

bool SearchWindow::openHit(int row) {
    // Callers may pass a row that did not come from the view: -1, or 5 in a list of 5 rows, gives
    // false.
    if (row < 0 || row >= m_model.rowCount()) return false;
    return openDiskOfHit(m_frame, m_model.results()[static_cast<std::size_t>(row)]);
}

std::vector<const SearchResult*> SearchWindow::selectedHits() const {
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // The selection model promises no order of rows, so rows 5 and 2 are put as 2, 5. The pointers
    // returned lead into m_model and are good for as long as the window lives.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<const SearchResult*> hits;
    for (const QModelIndex& i : rows)
        hits.push_back(&m_model.results()[static_cast<std::size_t>(i.row())]);
    return hits;
}

void SearchWindow::printLabels() {
    // The hits arrive grouped by box, so a box with several selected hits gets one label centre. A
    // group whose box has no window is passed over and the others still open.
    for (const LabelDisks& g : labelDisksToPrint(m_frame.model(), selectedHits(), m_frame.port()))
        if (BoxWindow* box = m_frame.boxWindowOf(g.box))
            LabelCentreDialog::open(m_frame, *box, g.titles);
}

void SearchWindow::copySelection() {
    std::vector<int> selected;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        selected.push_back(i.row());
    std::vector<const SearchResult*> hits;
    for (int row : rowsToCopy(ListWindow::SearchResults, std::move(selected), m_model.rowCount()))
        hits.push_back(&m_model.results()[static_cast<std::size_t>(row)]);
    // With nothing to copy the clipboard keeps what it held.
    if (hits.empty()) return;
    QApplication::clipboard()->setText(
        QString::fromStdString(searchResultsText(hits, m_frame.model().system().dateOrder)));
}

} // namespace floppex
