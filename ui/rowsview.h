// The view of a window's rows of text (search results, a report): no heading and no
// tree, read-only, selected by whole rows, scrolled across by the pixel.
#pragma once

#include <QString>
#include <QTreeView>
#include <functional>

namespace floppex {

QTreeView* rowsView(QWidget* parent, const QString& objectName, const QString& accessibleName);

/// Ctrl+C (the platform's Copy key) on view calls copy; the view's own copy is not used.
void onCopyKey(QAbstractItemView* view, std::function<void()> copy);

} // namespace floppex
