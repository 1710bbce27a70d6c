// The Free Space dialog's widgets.
#include "ui/freespacedialog.h"

#include "render/qtcharset.h"
#include "ui/dialogbuttons.h"

#include <QDialogButtonBox>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QTextOption>
#include <QVBoxLayout>

namespace floppex {

namespace {

// The list's tab stops, in dialog units: a dialog unit is a quarter of the dialog font's
// average character width.
constexpr int kTabStopUnits[] = {96, 100};

} // namespace

// Splits a row's drawing in two: the style paints the row without its text, then the text is drawn
// here with the delegate's own tab stops. The text must be copied before it is cleared, or nothing
// would be left to draw.
void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    // The row's background, selection and focus as the style draws them, then the text.
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    QTextOption layout;
    QList<QTextOption::Tab> tabs;
    for (qreal stop : m_stops)
        tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
    layout.setTabs(tabs);
    layout.setWrapMode(QTextOption::NoWrap);
    painter->save();
    painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                     : QPalette::Text));
    // Tab positions count from the left of this rectangle, so the 2-pixel margin moves the stops
    // along with the text.
    painter->drawText(o.rect.adjusted(2, 0, 0, 0), text, layout);
    painter->restore();
}

// Widens the row to the last stop plus 120 pixels for the text behind it: a last stop at 200 gives
// at least 320. Without stops the base class's width stands.
QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (!m_stops.isEmpty()) s.setWidth(std::max(s.width(), static_cast<int>(m_stops.back()) + 120));
    return s;
}

FreeSpaceDialog::FreeSpaceDialog(const FreeSpaceRequest& request, QWidget* parent)
    : QDialog(parent) {
    setObjectName("Free_Dialog");
    setWindowTitle("Free Space");
    QStringList lines;
    for (const std::string& l : request.lines)
        lines << toQt(l);
    m_lines = new QStringListModel(lines, this);
    m_list = new QListView(this);
    m_list->setProperty("controlId", 101);
    m_list->setAccessibleName("Disks by free space");
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_lines);
    // Dividing by 4.0 keeps the fraction: an average width of 7 gives a unit of 1.75, and so stops
    // at 168 and 175 pixels.
    const qreal unit = fontMetrics().averageCharWidth() / 4.0;
    QList<qreal> stops;
    for (int u : kTabStopUnits)
        stops << u * unit;
    // The delegate takes its stops by value, so the list is still usable for the resize below. The
    // view does not own its delegate; the parent frees it.
    m_list->setItemDelegate(new TabStopDelegate(stops, m_list));
    if (!lines.isEmpty()) m_list->setCurrentIndex(m_lines->index(0));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setProperty("controlId", 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(static_cast<int>(stops.back()) + 160, 260);
    fixDialogSize(*this);
}

} // namespace floppex
