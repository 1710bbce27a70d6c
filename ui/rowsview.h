// The view of a window's rows of text (search results, a report): no heading and no
// tree, read-only, selected by whole rows, scrolled across by the pixel.
#pragma once

#include <QString>
#include <QTreeView>

namespace floppex {

QTreeView* rowsView(QWidget* parent, const QString& objectName, const QString& accessibleName);

} // namespace floppex
