// The rows view of the search results and report windows.
#include "ui/rowsview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace floppex {

// Makes the flat row lists that windows show and helps to get text out of them. rowsView() turns a
// tree view into a plain list of rows. For a drag, dragRowsOut() switches it on, draggedRows()
// reduces its indexes to rows and plainTextDrag() wraps the text. onCopyKey() puts a filter ahead
// of the view's own key handling.
QTreeView* rowsView(QWidget* parent, const QString& objectName, const QString& accessibleName) {
    auto* view = new QTreeView(parent);
    view->setObjectName(objectName);
    view->setAccessibleName(accessibleName);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // Lets the view take one row's height for the others, which spares it measuring a long list.
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The lines stand at columns measured by the window, without a heading.
    view->header()->hide();
    view->header()->setStretchLastSection(true);
    return view;
}

void dragRowsOut(QAbstractItemView* view) {
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDefaultDropAction(Qt::CopyAction);
}

std::vector<int> draggedRows(const QModelIndexList& indexes) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(indexes.size()));
    for (const QModelIndex& i : indexes)
        if (i.isValid()) rows.push_back(i.row());
    // A selected row brings an index for each of its columns, so a row number repeats. std::unique
    // drops only neighbouring repeats, hence the sort first: 4, 2, 4, 2 becomes 2, 2, 4, 4 and
    // then 2, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QMimeData* plainTextDrag(const QString& text) {
    // An item view starts no drag when it gets no data.
    if (text.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

namespace {

class CopyKeyFilter : public QObject {
public:
    // The view is the filter's parent and deletes it, so whatever copy uses must last as long as
    // the view.
    CopyKeyFilter(QObject* view, std::function<void()> copy)
        : QObject(view), m_copy(std::move(copy)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            m_copy();
            // True ends the event here, before the view can copy in its own way.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_copy;
};

} // namespace

void onCopyKey(QAbstractItemView* view, std::function<void()> copy) {
    view->installEventFilter(new CopyKeyFilter(view, std::move(copy)));
}

} // namespace floppex
