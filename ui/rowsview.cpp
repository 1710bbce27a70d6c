// The rows view of the search results and report windows.
#include "ui/rowsview.h"

#include <QHeaderView>

namespace floppex {

QTreeView* rowsView(QWidget* parent, const QString& objectName, const QString& accessibleName) {
    auto* view = new QTreeView(parent);
    view->setObjectName(objectName);
    view->setAccessibleName(accessibleName);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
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

} // namespace floppex
