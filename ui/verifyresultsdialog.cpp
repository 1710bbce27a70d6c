// The Verify Dumps results' widgets.
#include "ui/verifyresultsdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace floppex {

namespace {

// Shows the verdict on each disk and lets the user tick the titles to take over. The constructor
// builds everything from the request, whose strings are read as UTF-8: the table always, the sets
// and the offers only when there are some. Without offers m_offers stays null, which also picks
// the buttons and makes taken() return an empty list.
QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

VerifyResultsDialog::VerifyResultsDialog(const VerifyResultsRequest& request, QWidget* parent)
    : QDialog(parent) {
    setObjectName("VerifyResults");
    setWindowTitle(utf8(request.caption));
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(utf8(request.summary), this);
    summary->setObjectName("summary");
    summary->setWordWrap(true);
    layout->addWidget(summary);

    m_rows = new QTreeWidget(this);
    m_rows->setObjectName("verdicts");
    m_rows->setAccessibleName("Disks");
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    m_rows->setHeaderLabels({"Disk", "Result", "DAT entry", "Note"});
    QList<QTreeWidgetItem*> items;
    for (const VerifyResultsRequest::Row& r : request.rows)
        items << new QTreeWidgetItem(
            QStringList{utf8(r.title), utf8(r.result), utf8(r.datEntry), utf8(r.note)});
    m_rows->addTopLevelItems(items);
    // Widths are measured once the rows are in; the last column, Note, is left out because it
    // stretches over the remaining space.
    for (int c = 0; c < 3; ++c)
        m_rows->resizeColumnToContents(c);
    if (!items.isEmpty()) m_rows->setCurrentItem(items.front());
    summary->setBuddy(m_rows);
    layout->addWidget(m_rows, 1);

    if (!request.sets.empty()) {
        auto* label = new QLabel("Sets of several disks:", this);
        auto* sets = new QListWidget(this);
        sets->setObjectName("sets");
        sets->setAccessibleName("Sets of several disks");
        for (const std::string& s : request.sets)
            sets->addItem(utf8(s));
        // At most four rows show before the list scrolls. With rows 18 pixels high, two sets give
        // 18 * 2 + 8 = 44 and six give 18 * 4 + 8 = 80. Row 0 exists, as the request has at least
        // one set here.
        sets->setMaximumHeight(sets->sizeHintForRow(0) * std::min<int>(4, sets->count()) + 8);
        label->setBuddy(sets);
        layout->addWidget(label);
        layout->addWidget(sets);
    }
    if (!request.offers.empty()) {
        auto* label = new QLabel("&Titles the DATs offer (ticked ones are given on OK):", this);
        m_offers = new QListWidget(this);
        m_offers->setObjectName("offers");
        m_offers->setAccessibleName("Titles the DATs offer");
        for (const VerifyResultsRequest::Offer& o : request.offers) {
            auto* item = new QListWidgetItem(utf8(o.title) + "  \u2192  " + utf8(o.offered));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item shows no check box until it has a check state, so this is needed even for an
            // unticked one.
            item->setCheckState(Qt::Unchecked);
            // Items keep the order of request.offers, so a row number is also an offer's index;
            // taken() relies on this.
            m_offers->addItem(item);
        }
        m_offers->setMaximumHeight(
            m_offers->sizeHintForRow(0) * std::min<int>(6, m_offers->count()) + 8);
        label->setBuddy(m_offers);
        layout->addWidget(label);
        layout->addWidget(m_offers);
    }

    auto* buttons = new QDialogButtonBox(
        m_offers ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Close, this);
    // Close has the reject role, so a dialog without offers ends through reject().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 400);
}

// Returns indices into request.offers in ascending order: ticks on the first and third give {0,
// 2}. It reads the boxes however the dialog ended, so ticks are still reported after Cancel.
std::vector<int> VerifyResultsDialog::taken() const {
    std::vector<int> out;
    if (!m_offers) return out;
    for (int i = 0; i < m_offers->count(); ++i)
        if (m_offers->item(i)->checkState() == Qt::Checked) out.push_back(i);
    return out;
}

} // namespace floppex
