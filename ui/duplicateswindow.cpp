// The duplicates window's tree, key choice and commands.
#include "ui/duplicateswindow.h"

#include "render/qtcharset.h"
#include "shell/statustexts.h"
#include "ui/framewindow.h"
#include "ui/searchwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace floppex {

namespace {

constexpr int kColumns = 7;
const char* const kColumnNames[kColumns] = {"Box",  "Disk", "Folder", "Name",
                                            "Size", "Date", "Time"};
constexpr DuplicateKey kKeys[] = {DuplicateKey::Name, DuplicateKey::NameSize,
                                  DuplicateKey::NameSizeDate};

// A file's row has no parent: its internal id is 0; a place's is its file's row + 1.
constexpr quintptr kFileRow = 0;

QString capitalised(std::string_view words) {
    QString s = QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

} // namespace

DuplicatesModel::DuplicatesModel(DateOrder order, QObject* parent)
    : QAbstractItemModel(parent), m_order(order) {}

void DuplicatesModel::setRows(DuplicateRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const DuplicateRowPlace* DuplicatesModel::placeAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kFileRow) return nullptr;
    const auto& group = m_rows.groups[static_cast<std::size_t>(index.internalId() - 1)];
    return &group.places[static_cast<std::size_t>(index.row())];
}

std::string DuplicatesModel::lineAt(const QModelIndex& index) const {
    if (const DuplicateRowPlace* p = placeAt(index)) return duplicatePlaceText(*p, m_order);
    if (!index.isValid()) return {};
    return m_rows.groups[static_cast<std::size_t>(index.row())].line;
}

QModelIndex DuplicatesModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= kColumns) return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(m_rows.groups.size())) return {};
        return createIndex(row, column, kFileRow);
    }
    if (parent.internalId() != kFileRow) return {};
    const auto& group = m_rows.groups[static_cast<std::size_t>(parent.row())];
    if (row >= static_cast<int>(group.places.size())) return {};
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex DuplicatesModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kFileRow) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kFileRow);
}

int DuplicatesModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(m_rows.groups.size());
    if (parent.internalId() != kFileRow || parent.column() != 0) return 0;
    return static_cast<int>(m_rows.groups[static_cast<std::size_t>(parent.row())].places.size());
}

int DuplicatesModel::columnCount(const QModelIndex&) const {
    return kColumns;
}

QVariant DuplicatesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    const DuplicateRowPlace* p = placeAt(index);
    if (!p) {
        if (index.column() != 0) return {};
        return toQt(m_rows.groups[static_cast<std::size_t>(index.row())].heading);
    }
    switch (index.column()) {
    case 0:
        return toQt(p->hit.boxName);
    case 1:
        return toQt(p->hit.diskTitle);
    case 2:
        return toQt(p->folder);
    case 3:
        return toQt(p->hit.name);
    case 4:
        return toQt(sizeText(p->hit.size));
    case 5:
        return toQt(dateText(p->hit.dateTime, m_order));
    case 6:
        return toQt(timeText(p->hit.dateTime));
    }
    return {};
}

QVariant DuplicatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return {};
    return QString(kColumnNames[section]);
}

DuplicatesWindow* DuplicatesWindow::open(FrameWindow& frame) {
    auto* w = new DuplicatesWindow(frame);
    w->find(kDefaultDuplicateKey);
    w->show();
    return w;
}

DuplicatesWindow::DuplicatesWindow(FrameWindow& frame)
    : QWidget(&frame, Qt::Window), m_frame(frame), m_model(frame.model().system().dateOrder, this) {
    setObjectName("TDuplicatesWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/pictures/Found"));
    Rect r = searchWindowRect(frame.model().settings());
    resize(std::max(r.width(), 100), std::max(r.height(), 60));
    move(r.left, r.top);

    auto* keyLabel = new QLabel("&Same files have:", this);
    m_key = new QComboBox(this);
    m_key->setObjectName("key");
    m_key->setAccessibleName("Same files have");
    for (DuplicateKey k : kKeys)
        m_key->addItem(capitalised(duplicateKeyWords(k)), static_cast<int>(k));
    keyLabel->setBuddy(m_key);
    m_count = new QLabel(this);
    m_count->setObjectName("count");
    m_view = new QTreeView(this);
    m_view->setObjectName("duplicates");
    m_view->setAccessibleName("Duplicates");
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setExpandsOnDoubleClick(false);
    m_view->setModel(&m_model);
    m_count->setBuddy(m_view);

    auto* top = new QHBoxLayout;
    top->addWidget(keyLabel);
    top->addWidget(m_key);
    top->addSpacing(16);
    top->addWidget(m_count, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    m_view->installEventFilter(this);
    connect(m_key, &QComboBox::activated, this,
            [this](int i) { find(static_cast<DuplicateKey>(m_key->itemData(i).toInt())); });
    // Enter or a double-click: a place opens its disk, a file's row opens or closes.
    connect(m_view, &QTreeView::activated, this, [this](const QModelIndex& index) {
        if (m_model.placeAt(index)) {
            openPlace(index);
            return;
        }
        QModelIndex file = index.siblingAtColumn(0);
        m_view->setExpanded(file, !m_view->isExpanded(file));
    });
}

void DuplicatesWindow::find(DuplicateKey key) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DuplicateRows rows = duplicatesOfOpenBoxes(m_frame.model(), key);
    QApplication::restoreOverrideCursor();
    int files = static_cast<int>(rows.groups.size());
    m_model.setRows(std::move(rows));
    m_key->setCurrentIndex(m_key->findData(static_cast<int>(key)));
    setWindowTitle(toQt(duplicatesCaption(key)));
    std::string status = duplicatesStatus(files, key);
    m_count->setText(toQt(status));
    for (int r = 0; r < files; ++r)
        m_view->setFirstColumnSpanned(r, {}, true);
    m_view->expandAll();
    m_view->header()->resizeSections(QHeaderView::ResizeToContents);
    if (files > 0) m_view->setCurrentIndex(m_model.index(0, 0));
    m_frame.model().showStatus(status);
}

bool DuplicatesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool DuplicatesWindow::openPlace(const QModelIndex& index) {
    const DuplicateRowPlace* p = m_model.placeAt(index);
    return p && openDiskOfHit(m_frame, p->hit);
}

void DuplicatesWindow::copySelection() {
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // In the order the tree shows them: a file's row before its places.
    auto order = [](const QModelIndex& i) {
        return i.parent().isValid() ? std::pair(i.parent().row(), i.row() + 1)
                                    : std::pair(i.row(), 0);
    };
    std::sort(rows.begin(), rows.end(),
              [&](const QModelIndex& a, const QModelIndex& b) { return order(a) < order(b); });
    std::string text;
    for (const QModelIndex& i : rows)
        text += m_model.lineAt(i) + '\n';
    if (!text.empty()) QApplication::clipboard()->setText(toQt(text));
}

} // namespace floppex
