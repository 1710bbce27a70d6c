// The view of a window's rows of text (search results, a report): no heading and no
// tree, read-only, selected by whole rows, scrolled across by the pixel.
#pragma once

#include <QMimeData>
#include <QString>
#include <QTreeView>
#include <functional>
#include <vector>

namespace floppex {

QTreeView* rowsView(QWidget* parent, const QString& objectName, const QString& accessibleName);

/// Rows dragged out of view carry plain text (its model's mimeData); nothing is dropped
/// on it.
void dragRowsOut(QAbstractItemView* view);
/// The rows of a drag's indexes, each once, in order.
std::vector<int> draggedRows(const QModelIndexList& indexes);
/// What a drag of rows carries: their text as text/plain; nullptr for no text.
QMimeData* plainTextDrag(const QString& text);

/// Ctrl+C (the platform's Copy key) on view calls copy; the view's own copy is not used.
void onCopyKey(QAbstractItemView* view, std::function<void()> copy);

} // namespace floppex
