// The change list's widgets.
#include "ui/changelistdialog.h"

#include "render/qtcharset.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace floppex {

// Shows a finished change list in a dialog: a summary label, a table with one item per row of the
// request, and a button row with Close and Copy. The request's copy text is stored at
// construction, so Copy puts that prepared text on the clipboard as a whole, whatever is selected
// in the table.
ChangeListDialog::ChangeListDialog(const ChangeListRequest& request, QWidget* parent)
    : QDialog(parent), m_copyText(toQt(request.copyText)) {
    setObjectName("ChangeList");
    setWindowTitle(toQt(request.caption));
    auto* summary = new QLabel(toQt(request.summary), this);
    summary->setObjectName("summary");
    summary->setWordWrap(true);
    m_rows = new QTreeWidget(this);
    m_rows->setObjectName("changes");
    m_rows->setAccessibleName("Changes");
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    m_rows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rows->setHeaderLabels({"Change", "Folder", "Name", "Details"});
    QList<QTreeWidgetItem*> items;
    for (const ChangeListRequest::Row& r : request.rows)
        items << new QTreeWidgetItem(
            QStringList{toQt(r.change), toQt(r.folder), toQt(r.name), toQt(r.detail)});
    m_rows->addTopLevelItems(items);
    // Fitting has to follow the insertion of the rows, or only the headings would be measured.
    // Details is left out because the header stretches its last column over the remaining width.
    for (int c = 0; c < 3; ++c)
        m_rows->resizeColumnToContents(c);
    // An empty list has no front() to make current.
    if (!items.isEmpty()) m_rows->setCurrentItem(items.front());
    summary->setBuddy(m_rows);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton("&Copy", QDialogButtonBox::ActionRole);
    copy->setObjectName("copy");
    copy->setToolTip("Copy every change as TAB-separated lines");
    connect(copy, &QPushButton::clicked, this, &ChangeListDialog::copyRows);
    // Close has the reject role, so its click arrives as rejected; tied to accept, it ends the
    // dialog as Accepted, while Escape still rejects.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_rows, 1);
    layout->addWidget(buttons);
    resize(640, 360);
}

void ChangeListDialog::copyRows() {
    QApplication::clipboard()->setText(m_copyText);
}

} // namespace floppex
