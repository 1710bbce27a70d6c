// Report rows, their orders and the bounded list.
#include "listings/rows.h"

#include <algorithm>
#include <bit>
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

// Up to eight bytes of text upper-cased, as a big-endian integer padded with zeros: such
// integers order as compareIgnoreCase orders the texts wherever they differ.
std::uint64_t upperPrefix(std::string_view text) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v = v << 8 | (i < text.size() ? static_cast<unsigned char>(asciiUpper(text[i])) : 0u);
    return v;
}

// A size orders as a signed number; a date as compareDates has it: year, month and day,
// the time of day left out.
std::uint64_t sizePrefix(std::int32_t size) {
    return static_cast<std::uint32_t>(size) ^ 0x80000000u;
}
std::uint64_t datePrefix(PackedDateTime date) {
    const std::uint32_t d = date >> 16;
    return ((d >> 9) << 16) | (((d >> 5) & 0x0F) << 8) | (d & 0x1F);
}

// upperPrefix of a stored name: its first eight bytes at once (a name field holds 13),
// cut at its end and upper-cased eight letters at a time.
std::uint64_t namePrefix(const EntryName& name) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    std::uint64_t x;
    std::memcpy(&x, name.raw(), sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    // The bytes from the first zero on are not the name's (a zero byte shows first in zero's
    // lowest set high bit; marks above it may be wrong, and are cut off with it).
    if (const std::uint64_t zero = (x - kOnes) & ~x & kHigh) {
        const int first = std::countr_zero(zero) / 8;
        x = first == 0 ? 0 : x & (~std::uint64_t(0) >> (64 - 8 * first));
    }
    // a to z only: seven bits at least 'a' and at most 'z', the eighth clear.
    const std::uint64_t low7 = x & ~kHigh;
    const std::uint64_t fromA = low7 + (0x80 - 'a') * kOnes;
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
    x -= ((fromA & ~pastZ & ~x & kHigh) >> 2); // 0x80 >> 2 is the 0x20 between the cases
    return __builtin_bswap64(x);               // byte 0 the most significant
}

std::string_view beforeLastTab(std::string_view text) {
    std::size_t t = text.rfind('\t');
    return t == std::string_view::npos ? text : text.substr(0, t);
}

// An integer that orders rows as compareRows does wherever the integers differ; rows with
// equal ones are left to compareRows.
std::uint64_t sortPrefix(const ReportRow& r, ReportSort key) {
    switch (key) {
    case ReportSort::Catalogue:
        return 0;
    case ReportSort::Name:
        return upperPrefix(r.name);
    case ReportSort::Extension:
        return upperPrefix(beforeLastTab(r.extensionSortText.view()));
    case ReportSort::Size:
        return sizePrefix(r.size);
    case ReportSort::Date:
        return datePrefix(r.dateTime);
    case ReportSort::Disk:
        return upperPrefix(beforeLastTab(r.diskSortText.view()));
    }
    return 0;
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

RowBudget::RowBudget(int capacity, int growth, std::size_t bytesPerRow, RowMemoryProbe probe)
    : m_capacity(capacity), m_growth(growth), m_bytesPerRow(bytesPerRow),
      m_probe(std::move(probe)) {}

InsertOutcome RowBudget::check(int count) const {
    if (count >= m_capacity && m_probe &&
        !m_probe(static_cast<std::size_t>(m_capacity + m_growth) * m_bytesPerRow))
        return InsertOutcome::RefusedMemory;
    if (count >= kMaxListItems) return InsertOutcome::RefusedLimit;
    return InsertOutcome::Inserted;
}

void RowBudget::added(int count) {
    // The capacity is bookkeeping for the memory test; the storage grows geometrically.
    if (count >= m_capacity) m_capacity += m_growth;
}

bool ordersByEntry(ReportSort key) {
    return key == ReportSort::Catalogue || key == ReportSort::Name || key == ReportSort::Size ||
           key == ReportSort::Date;
}

std::vector<const FileEntry*> leadingEntries(std::span<const FileEntry* const> entries,
                                             ReportSort key, std::size_t count) {
    count = std::min(count, entries.size());
    if (key == ReportSort::Catalogue) {
        const auto head = entries.first(count);
        return {head.begin(), head.end()};
    }
    struct Keyed {
        std::uint64_t prefix;
        const FileEntry* entry;
        std::size_t arrival;
    };
    auto less = [key](const Keyed& a, const Keyed& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        // Only names run on past their prefix: a size or a date is all there in it.
        if (key == ReportSort::Name)
            if (int c = compareIgnoreCase(a.entry->name.view(), b.entry->name.view())) return c < 0;
        return a.arrival > b.arrival;
    };
    // The count smallest kept in a heap whose top is the largest of them: most entries are
    // turned away by one comparison of prefixes.
    std::vector<Keyed> heap;
    heap.reserve(count);
    for (std::size_t i = 0; i < entries.size() && count > 0; ++i) {
        const FileEntry& e = *entries[i];
        const std::uint64_t prefix = key == ReportSort::Name   ? namePrefix(e.name)
                                     : key == ReportSort::Size ? sizePrefix(e.size)
                                                               : datePrefix(e.dateTime);
        const Keyed k{prefix, &e, i};
        if (heap.size() < count) {
            heap.push_back(k);
            std::push_heap(heap.begin(), heap.end(), less);
        } else if (less(k, heap.front())) {
            std::pop_heap(heap.begin(), heap.end(), less);
            heap.back() = k;
            std::push_heap(heap.begin(), heap.end(), less);
        }
    }
    std::sort_heap(heap.begin(), heap.end(), less);
    std::vector<const FileEntry*> out;
    out.reserve(heap.size());
    for (const Keyed& k : heap)
        out.push_back(k.entry);
    return out;
}

ReportRowList::ReportRowList(ReportSort key, int capacity, int growth, std::size_t bytesPerRow,
                             RowMemoryProbe probe)
    : m_key(key), m_budget(capacity, growth, bytesPerRow, std::move(probe)) {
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

std::vector<const ReportRow*> ReportRowList::leading(std::size_t count) const {
    const std::size_t fresh = m_order.size() - m_settled;
    if (m_key == ReportSort::Catalogue || count >= m_order.size() || fresh < 2 * count) {
        settle();
        count = std::min(count, m_order.size());
        return {m_order.begin(), m_order.begin() + static_cast<std::ptrdiff_t>(count)};
    }
    // The rows added since the last look, the later first among equals: the smallest count
    // of them picked out and ordered, then merged in front of the ordered rows' equals.
    // Each with its sort prefix beside it, so that most comparisons never reach the rows.
    struct Fresh {
        std::uint64_t prefix;
        const ReportRow* row;
        std::size_t arrival;
    };
    std::vector<Fresh> rows;
    rows.reserve(fresh);
    for (std::size_t i = m_settled; i < m_order.size(); ++i)
        rows.push_back({sortPrefix(*m_order[i], m_key), m_order[i], i});
    auto less = [this](const Fresh& a, const Fresh& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        int c = compareRows(*a.row, *b.row, m_key);
        return c != 0 ? c < 0 : a.arrival > b.arrival;
    };
    auto cut = rows.begin() + static_cast<std::ptrdiff_t>(count);
    std::nth_element(rows.begin(), cut, rows.end(), less);
    std::sort(rows.begin(), cut, less);
    std::vector<const ReportRow*> out;
    out.reserve(count);
    auto f = rows.begin();
    auto o = m_order.begin(), oEnd = m_order.begin() + static_cast<std::ptrdiff_t>(m_settled);
    while (out.size() < count) {
        if (f != cut && (o == oEnd || compareRows(*f->row, **o, m_key) <= 0))
            out.push_back((f++)->row);
        else
            out.push_back(*o++);
    }
    return out;
}

InsertOutcome ReportRowList::tryInsert(const ReportRow& row) {
    const int count = size();
    if (InsertOutcome o = m_budget.check(count); o != InsertOutcome::Inserted) return o;
    try {
        const std::size_t at = m_order.size() % kBlockRows;
        if (at == 0) {
            // Room for the block's pointers first, so that nothing below can fail half done.
            if (m_order.capacity() < m_order.size() + kBlockRows)
                m_order.reserve(std::max(2 * m_order.capacity(), m_order.size() + kBlockRows));
            m_blocks.push_back(std::make_unique<ReportRow[]>(kBlockRows));
        }
        ReportRow& stored = m_blocks.back()[at];
        stored = row;
        m_order.push_back(&stored);
    } catch (const std::bad_alloc&) {
        return InsertOutcome::RefusedMemory;
    }
    m_budget.added(count);
    return InsertOutcome::Inserted;
}

} // namespace floppex
