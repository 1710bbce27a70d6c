// The Free Space dialog (Free_Dialog): every disk of a box with its free space, largest
// first, the free space at a tab stop.
#pragma once

#include "platform/uiport.h"

#include <QDialog>
#include <QStyledItemDelegate>

class QListView;
class QStringListModel;

namespace floppex {

/// Draws a list line whose TABs move on to fixed stops (in pixels from the line's left).
class TabStopDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TabStopDelegate(QList<qreal> stops, QObject* parent)
        : QStyledItemDelegate(parent), m_stops(std::move(stops)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<qreal> m_stops;
};

class FreeSpaceDialog : public QDialog {
    Q_OBJECT
public:
    FreeSpaceDialog(const FreeSpaceRequest& request, QWidget* parent = nullptr);
    QListView* list() const { return m_list; }

private:
    QListView* m_list;
    QStringListModel* m_lines;
};

} // namespace floppex
