// Report rows, their orders and the bounded list.
#include "listings/rows.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace floppex {
namespace {

// Sort texts are compared in two parts split at their last TAB: the part before it, then
// the part from it on.
int compareSplitAtTab(std::string_view a, std::string_view b) {
    std::size_t ta = a.rfind('\t'), tb = b.rfind('\t');
    if (ta == std::string_view::npos) ta = a.size();
    if (tb == std::string_view::npos) tb = b.size();
    if (int c = compareIgnoreCase(a.substr(0, ta), b.substr(0, tb))) return c;
    return compareIgnoreCase(a.substr(ta), b.substr(tb));
}

// first, a TAB and the name, cut to the field's width.
template <std::size_t N>
void setSortText(FixedText<N>& field, std::string_view first, std::string_view name) {
    char buf[128];
    std::size_t n = std::min(first.size(), sizeof buf - 1);
    std::memcpy(buf, first.data(), n);
    buf[n++] = '\t';
    std::size_t m = std::min(name.size(), sizeof buf - n);
    std::memcpy(buf + n, name.data(), m);
    field.set(std::string_view(buf, n + m));
}

} // namespace

std::optional<ReportSort> reportSortFromName(std::string_view name) {
    if (name == "disk") return ReportSort::Disk;
    if (name == "name") return ReportSort::Name;
    if (name == "ext") return ReportSort::Extension;
    if (name == "size") return ReportSort::Size;
    if (name == "date") return ReportSort::Date;
    if (name == "catalogue") return ReportSort::Catalogue;
    return std::nullopt;
}

ReportRow ReportRow::make(const DiskRecord& disk, const FileEntry& e) {
    ReportRow r;
    r.dateTime = e.dateTime;
    r.size = e.size;
    r.attribute = e.attribute;
    r.depth = e.depth;
    r.name = e.name.view();
    if (std::size_t dot = r.name.rfind('.'); dot != std::string_view::npos)
        r.extension = r.name.substr(dot);
    // Indices outside the disk's lists (a damaged catalogue) count as none.
    if (e.commentIndex >= 0 && e.commentIndex < disk.comments.size())
        r.comment = disk.comments[e.commentIndex].text.view();
    if (e.directoryIndex >= 0 && e.directoryIndex < disk.directories.size())
        r.directory = disk.directories[e.directoryIndex].path.view();
    r.diskTitle = disk.title.view();
    setSortText(r.diskSortText, r.diskTitle, r.name);
    setSortText(r.extensionSortText, r.extension ? *r.extension : std::string_view("   "), r.name);
    return r;
}

int compareRows(const ReportRow& a, const ReportRow& b, ReportSort key) {
    switch (key) {
    case ReportSort::Catalogue:
        return 0;
    case ReportSort::Name:
        return compareIgnoreCase(a.name, b.name);
    case ReportSort::Extension:
        return compareSplitAtTab(a.extensionSortText.view(), b.extensionSortText.view());
    case ReportSort::Size:
        return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    case ReportSort::Date:
        return compareDates(a.dateTime, b.dateTime);
    case ReportSort::Disk:
        return compareSplitAtTab(a.diskSortText.view(), b.diskSortText.view());
    }
    return 0;
}

MessageRequest rowRefusalMessage(int count) {
    if (count >= kMaxListItems - 1)
        return {kNewBoxText, kRowLimitCaption, Buttons::Ok, Icon::None, Owner::None};
    return {kPartialReportText, kRowMemoryCaption, Buttons::Ok, Icon::None, Owner::None};
}

ReportRowList::ReportRowList(ReportSort key, int capacity, int growth, std::size_t bytesPerRow,
                             RowMemoryProbe probe)
    : m_key(key), m_capacity(capacity), m_growth(growth), m_bytesPerRow(bytesPerRow),
      m_probe(std::move(probe)) {
    m_order.reserve(static_cast<std::size_t>(capacity > 0 ? capacity : 0));
}

ReportRowList ReportRowList::forDestination(ReportDestination destination, ReportSort key,
                                            RowMemoryProbe probe) {
    switch (destination) {
    case ReportDestination::Screen:
        return ReportRowList(key, 100, 50, 100, std::move(probe));
    case ReportDestination::Printer:
        return ReportRowList(key, 1000, 500, 100, std::move(probe));
    case ReportDestination::File:
        break;
    }
    return ReportRowList(key, 1000, 501, 100, std::move(probe));
}

void ReportRowList::settle() const {
    if (m_settled == m_order.size()) return;
    if (m_key != ReportSort::Catalogue) {
        auto less = [this](const ReportRow* x, const ReportRow* y) {
            return compareRows(*x, *y, m_key) < 0;
        };
        // Among equal keys the row that came later stands first: the new rows read backwards
        // and sorted stably keep that among themselves, and merged in front of the rows
        // already ordered they stand before those too.
        auto fresh = m_order.begin() + static_cast<std::ptrdiff_t>(m_settled);
        std::reverse(fresh, m_order.end());
        std::stable_sort(fresh, m_order.end(), less);
        const std::ptrdiff_t added = m_order.end() - fresh;
        std::rotate(m_order.begin(), fresh, m_order.end());
        std::inplace_merge(m_order.begin(), m_order.begin() + added, m_order.end(), less);
    }
    m_settled = m_order.size();
}

InsertOutcome ReportRowList::tryInsert(const ReportRow& row) {
    const int count = size();
    const bool full = count >= m_capacity;
    if (full && m_probe &&
        !m_probe(static_cast<std::size_t>(m_capacity + m_growth) * m_bytesPerRow))
        return InsertOutcome::RefusedMemory;
    if (count >= kMaxListItems) return InsertOutcome::RefusedLimit;
    try {
        m_storage.push_back(row);
        m_order.push_back(&m_storage.back());
        // The capacity is bookkeeping for the memory test; the storage grows geometrically.
        if (full) m_capacity += m_growth;
    } catch (const std::bad_alloc&) {
        if (m_storage.size() > m_order.size()) m_storage.pop_back();
        return InsertOutcome::RefusedMemory;
    }
    return InsertOutcome::Inserted;
}

} // namespace floppex
