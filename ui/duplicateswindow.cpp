// The duplicates window's tree, key choice and commands.
#include "ui/duplicateswindow.h"

#include "ui/reachable.h"

#include "ui/busycursor.h"
#include "ui/windowkeys.h"

#include "ui/rowsview.h"

#include "render/qtcharset.h"
#include "shell/listcopy.h"
#include "shell/statustexts.h"
#include "ui/framewindow.h"
#include "ui/searchwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace floppex {

namespace {

constexpr int kColumns = 7;
const char* const kColumnNames[kColumns] = {"Name", "Size", "Date",  "Time",
                                            "Box",  "Disk", "Folder"};
constexpr DuplicateKey kKeys[] = {DuplicateKey::Name, DuplicateKey::NameSize,
                                  DuplicateKey::NameSizeDate};

// Internal ids: a file's row has an odd id, its row scrambled; a place's an even one, its
// file's row scrambled the same way and shifted up. Qt hashes an index as row * 16 + column
// + id, and the views keep sets of rows: ids that do not spread (a place's group address,
// as it once was) bunch the hashes together, and expanding 200,000 places took minutes
// walking long runs.
constexpr quintptr kScramble = 0x9E3779B97F4A7C15ull;
// The inverse of kScramble modulo 2^64, by Newton's iteration (five steps double 5 bits).
constexpr quintptr inverseOf(quintptr a) {
    quintptr x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2 - a * x;
    return x;
}
constexpr quintptr kUnscramble = inverseOf(kScramble);
static_assert(kScramble * kUnscramble == 1);

bool isFileRow(const QModelIndex& index) {
    return (index.internalId() & 1) != 0;
}
quintptr fileRowId(int row) {
    return (static_cast<quintptr>(row) * kScramble) | 1;
}
quintptr placeRowId(int fileRow) {
    return (static_cast<quintptr>(fileRow) * kScramble) << 1;
}
// The file row of a place: the shift drops the top bit, which no row number reaches.
int fileRowOfPlace(const QModelIndex& place) {
    return static_cast<int>(((place.internalId() >> 1) * kUnscramble) & (~quintptr(0) >> 1));
}

// Sizing the columns to their contents lays out the text of a thousand rows a column, and
// the places of a file repeat its name, size, date and box, and a few disks and folders,
// row after row. While the columns are sized, each text of a column is laid out once: the
// view hands every row the same options then, and the model gives a row nothing beside
// its text that would change its size.
class SizingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!m_sizing) return QStyledItemDelegate::sizeHint(option, index);
        std::pair key{index.column(), index.data(Qt::DisplayRole).toString()};
        auto it = m_sizes.constFind(key);
        if (it == m_sizes.cend())
            it = m_sizes.insert(key, QStyledItemDelegate::sizeHint(option, index));
        return *it;
    }

    /// Sizes the view's columns to their contents.
    void resizeColumns(QHeaderView& header) {
        m_sizing = true;
        header.resizeSections(QHeaderView::ResizeToContents);
        m_sizing = false;
        m_sizes.clear();
    }

private:
    bool m_sizing = false;
    mutable QHash<std::pair<int, QString>, QSize> m_sizes;
};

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
    if (!index.isValid() || isFileRow(index)) return nullptr;
    const auto& group = m_rows.groups[static_cast<std::size_t>(fileRowOfPlace(index))];
    return &group.places[static_cast<std::size_t>(index.row())];
}

std::string DuplicatesModel::lineAt(const QModelIndex& index) const {
    if (const DuplicateRowPlace* p = placeAt(index)) return duplicatePlaceText(m_rows, *p, m_order);
    if (!index.isValid()) return {};
    return m_rows.groups[static_cast<std::size_t>(index.row())].line;
}

QModelIndex DuplicatesModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= kColumns) return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(m_rows.groups.size())) return {};
        return createIndex(row, column, fileRowId(row));
    }
    if (!isFileRow(parent)) return {};
    const auto& group = m_rows.groups[static_cast<std::size_t>(parent.row())];
    if (row >= static_cast<int>(group.places.size())) return {};
    return createIndex(row, column, placeRowId(parent.row()));
}

QModelIndex DuplicatesModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || isFileRow(child)) return {};
    int row = fileRowOfPlace(child);
    return createIndex(row, 0, fileRowId(row));
}

int DuplicatesModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(m_rows.groups.size());
    if (!isFileRow(parent) || parent.column() != 0) return 0;
    return static_cast<int>(m_rows.groups[static_cast<std::size_t>(parent.row())].places.size());
}

Qt::ItemFlags DuplicatesModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    // Said of places, so that the view neither asks them for children nor keeps them among
    // the rows that may be expanded.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return isFileRow(index) ? f : f | Qt::ItemNeverHasChildren;
}

int DuplicatesModel::columnCount(const QModelIndex&) const {
    return kColumns;
}

QVariant DuplicatesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    const DuplicateRowPlace* p = placeAt(index);
    if (!p) {
        // A file's row: its key in the columns of the key, its disks under Disk.
        const DuplicateRowGroup& g = m_rows.groups[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
        case 0:
            return toQt(g.name);
        case 1:
            return toQt(g.size);
        case 2:
            return toQt(g.date);
        case 3:
            return toQt(g.time);
        case 5:
            return QString("%1 disks").arg(g.disks);
        }
        return {};
    }
    switch (index.column()) {
    case 0:
        return toQt(p->name);
    case 1:
        return toQt(sizeText(p->size));
    case 2:
        return toQt(dateText(p->dateTime, m_order));
    case 3:
        return toQt(timeText(p->dateTime));
    case 4:
        return toQt(m_rows.boxNameOf(*p));
    case 5:
        return toQt(m_rows.diskTitleOf(*p));
    case 6:
        return toQt(m_rows.folderOf(*p));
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
    keepOnScreen(*this);
    setAttribute(Qt::WA_DeleteOnClose);
    closeOnEscape(*this);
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
    m_view->setItemDelegate(new SizingDelegate(m_view));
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
    onCopyKey(m_view, [this] { copySelection(); });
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
    // Finding and laying out the tree both take their time on a large box.
    BusyCursor busy;
    DuplicateRows rows = duplicatesOfOpenBoxes(m_frame.model(), key);
    int files = static_cast<int>(rows.groups.size());
    m_model.setRows(std::move(rows));
    m_key->setCurrentIndex(m_key->findData(static_cast<int>(key)));
    setWindowTitle(toQt(duplicatesCaption(key)));
    std::string status = duplicatesStatus(files, key);
    m_count->setText(toQt(status));
    m_view->expandAll();
    QHeaderView* header = m_view->header();
    static_cast<SizingDelegate*>(m_view->itemDelegate())->resizeColumns(*header);
    // Room beside the widest text, so that a column does not end on its last letter.
    for (int c = 0; c + 1 < kColumns; ++c)
        header->resizeSection(c, header->sectionSize(c) + 12);
    if (files > 0) m_view->setCurrentIndex(m_model.index(0, 0));
    m_frame.model().showStatus(status);
}

bool DuplicatesWindow::openPlace(const QModelIndex& index) {
    const DuplicateRowPlace* p = m_model.placeAt(index);
    return p && openDiskOfHit(m_frame, m_model.rows().hitOf(*p));
}

void DuplicatesWindow::copySelection() {
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    // In the order the tree shows them: a file's row before its places.
    auto order = [](const QModelIndex& i) {
        return i.parent().isValid() ? std::pair(i.parent().row(), i.row() + 1)
                                    : std::pair(i.row(), 0);
    };
    const std::vector<QModelIndex> rows = rowsToCopy(
        ListWindow::Duplicates, std::vector<QModelIndex>(selected.begin(), selected.end()),
        [] { return std::vector<QModelIndex>{}; },
        [&](const QModelIndex& a, const QModelIndex& b) { return order(a) < order(b); });
    std::string text;
    for (const QModelIndex& i : rows)
        text += m_model.lineAt(i) + '\n';
    if (!text.empty()) QApplication::clipboard()->setText(toQt(text));
}

} // namespace floppex
