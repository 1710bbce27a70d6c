// The find bar's query runs, its refinements, its sorted rows and what it hands on.
#include "shell/findbar.h"

#include "catalogue/sidecar.h"
#include "platform/codepage.h"

#include "listings/search.h"
#include "listings/textforms.h"
#include "printing/printjob.h"
#include "printing/reportprint.h"

#include <algorithm>
#include <numeric>

namespace floppex {

// Runs the typed query over a snapshot of the open boxes and keeps the hits as triples of box,
// disk and entry numbers, which are turned back into records when a row is asked for. setQuery
// takes the snapshot, lets run fill m_hits and has applySort order them; refine pushes the hits
// onto m_bases, and the next run looks only in those. Since a triple is a mere position, the
// readers of rows check stale() before they follow one. setQuery answers a stale snapshot with
// refresh, which replays the refinements and then the query.
FindBarModel::FindBarModel(const FrameModel& frame) : m_frame(frame) {}

// Hits number their box by its place in m_boxes, so hits found under one list of boxes mean
// nothing under another: after the open boxes change, m_hits and m_bases must be rebuilt along
// with it.
void FindBarModel::snapshot() {
    m_boxes.clear();
    for (const BoxDocument* doc : m_frame.openBoxes()) {
        Box b;
        b.doc = doc;
        b.box = &doc->box();
        for (const auto& d : b.box->disks)
            b.disks.push_back({d->serial, d->files.size()});
        m_boxes.push_back(std::move(b));
    }
}

bool FindBarModel::stale() const {
    const auto& open = m_frame.openBoxes();
    if (open.size() != m_boxes.size()) return true;
    for (std::size_t i = 0; i < open.size(); ++i) {
        const Box& b = m_boxes[i];
        // The order of these tests matters: b.box is followed only once the document at this place
        // is known to be the same and still to hold that box, so the pointer of a closed box is
        // compared but never read.
        if (open[i] != b.doc || &open[i]->box() != b.box ||
            b.box->disks.size() != int(b.disks.size()))
            return true;
        for (std::size_t d = 0; d < b.disks.size(); ++d) {
            const DiskRecord& disk = *b.box->disks[int(d)];
            // Serials and entry counts are compared, not the entries: a disk that went from 12
            // files to 13 makes the hits stale.
            if (disk.serial != b.disks[d].first || disk.files.size() != b.disks[d].second)
                return true;
        }
    }
    return false;
}

// A disk that comes back also vouches for h.entry, so callers index its files without a check of
// their own.
const DiskRecord* FindBarModel::diskOf(const FindBarHit& h) const {
    // The callers have made sure that the boxes are as they were (not stale()): a box
    // closed since is never touched.
    if (h.box >= m_boxes.size()) return nullptr;
    const Box& b = m_boxes[h.box];
    if (h.disk >= b.disks.size()) return nullptr;
    const DiskRecord* d = b.box->disks[int(h.disk)].get();
    if (int(h.entry) >= d->files.size()) return nullptr;
    return d;
}

namespace {

// The archive a member follows: the last entry before it that is no member.
const FileEntry* archiveOf(const DiskRecord& d, std::uint32_t entry) {
    if (!d.files[int(entry)].isArchiveMember()) return nullptr;
    // The test comes before the decrement, so the unsigned counter stops at 0 instead of wrapping:
    // for entry 3 it looks at 2, 1 and 0, for entry 0 at nothing.
    for (std::uint32_t k = entry; k-- > 0;)
        if (!d.files[int(k)].isArchiveMember()) return &d.files[int(k)];
    return nullptr;
}

} // namespace

std::optional<FindFields> FindBarModel::fieldsOf(const FindBarHit& h) const {
    const DiskRecord* d = diskOf(h);
    if (!d) return std::nullopt;
    FindHit hit;
    hit.boxPath = m_boxes[h.box].box->path;
    hit.disk = d;
    hit.diskIndex = int(h.disk);
    hit.entryIndex = int(h.entry);
    hit.entry = EntryView::of(d->files[int(h.entry)]);
    hit.codePage = effectiveCodePage(*m_boxes[h.box].box, *d, m_frame.defaultCodePage());
    // Declared outside the if because hit.archive points at it until FindFields::of has read the
    // hit.
    EntryView archive;
    if (const FileEntry* a = archiveOf(*d, h.entry)) {
        archive = EntryView::of(*a);
        hit.archive = &archive;
    }
    return FindFields::of(hit);
}

// Fills m_hits anew, either from every entry of the snapshot or, when there are refinements, from
// the last base alone. The matcher is told of the code pages and the box first, then the disk,
// then the entries. The hits are not sorted here; that is left to the caller.
void FindBarModel::run(const Query& q) {
    QueryMatcher m(q);
    m.setDefaultCodePage(m_frame.defaultCodePage());
    m_hits.clear();
    if (m_bases.empty()) {
        for (std::uint32_t b = 0; b < m_boxes.size(); ++b) {
            const StorageBox& box = *m_boxes[b].box;
            m.setDiskCodePages(diskCodePagesOf(box));
            m.beginBox(box.path);
            for (int d = 0; d < box.disks.size(); ++d) {
                const DiskRecord& disk = *box.disks[d];
                // A disk the matcher turns down here is skipped whole, without a look at its
                // entries.
                if (!m.beginDisk(disk)) continue;
                m.scan(disk.files.items(), [&](std::size_t i, const EntryView&, const EntryView*) {
                    m_hits.push_back({b, std::uint32_t(d), std::uint32_t(i)});
                    return true;
                });
            }
        }
        return;
    }
    // Within the results refined: each hit matched again, disk after disk.
    std::uint32_t box = ~0u, disk = ~0u;
    // Holds beginDisk's answer for the current disk, so that the further hits on it are passed
    // over without asking again.
    bool possible = false;
    // A base may have been sorted by a column, so its hits can jump between disks and come back;
    // the matcher is then set up again at each change.
    for (const FindBarHit& h : m_bases.back()) {
        const DiskRecord* d = diskOf(h);
        if (!d) continue;
        if (h.box != box) {
            m.setDiskCodePages(diskCodePagesOf(*m_boxes[h.box].box));
            m.beginBox(m_boxes[h.box].box->path);
            box = h.box;
            // Disk numbers start again in each box. Without this reset, disk 0 of box 1 right
            // after disk 0 of box 0 would pass for the same disk and beginDisk would be left out.
            disk = ~0u;
        }
        if (h.disk != disk) {
            possible = m.beginDisk(*d);
            disk = h.disk;
        }
        if (!possible) continue;
        EntryView archive;
        const FileEntry* a = archiveOf(*d, h.entry);
        if (a) archive = EntryView::of(*a);
        if (m.matches(EntryView::of(d->files[int(h.entry)]), a ? &archive : nullptr))
            m_hits.push_back(h);
    }
}

FindBarModel::State FindBarModel::setQuery(std::string_view utf8) {
    m_query = std::string(utf8);
    // refresh takes a new snapshot and calls back with m_query, which is why the query is stored
    // first; the second call finds the boxes fresh and goes on below.
    if (stale()) {
        refresh();
        return m_state;
    }
    // Blanks and tabs alone count as an empty query. The refinements stay, so the next query still
    // looks within them.
    if (utf8.find_first_not_of(" \t") == std::string_view::npos) {
        m_hits.clear();
        if (m_bases.empty()) snapshot();
        return m_state = State::Empty;
    }
    QueryParse p = parseQuery(utf8);
    if (!p.ok()) {
        m_error = p.error;
        return m_state = State::Error;
    }
    // With refinements the snapshot stays as it is, since the hits in m_bases are numbered by it.
    if (m_bases.empty()) snapshot();
    run(*p.query);
    applySort();
    return m_state = State::Found;
}

void FindBarModel::refresh() {
    // The refinements run again from the boxes as they are now, then the query.
    const std::vector<std::string> refined = m_refinedBy;
    const std::string query = m_query;
    m_bases.clear();
    m_refinedBy.clear();
    // The bases are emptied before this, so the first replayed refinement scans every box and each
    // later one looks in the hits of the one before.
    snapshot();
    for (const std::string& r : refined) {
        QueryParse p = parseQuery(r);
        // The later refinements build on this one, so the replay ends with those already done.
        if (!p.ok()) break;
        run(*p.query);
        m_bases.push_back(m_hits);
        m_refinedBy.push_back(r);
    }
    m_query.clear();
    m_hits.clear();
    m_state = State::Empty;
    if (!query.empty()) setQuery(query);
}

// The hits are copied to the base and not moved, so the rows stay listed until the next query
// runs.
bool FindBarModel::refine() {
    if (m_state != State::Found || m_hits.empty()) return false;
    m_bases.push_back(m_hits);
    m_refinedBy.push_back(m_query);
    m_query.clear();
    m_state = State::Found;
    return true;
}

void FindBarModel::clearRefinements() {
    m_bases.clear();
    m_refinedBy.clear();
    // A copy is needed: setQuery replaces m_query while it still reads its argument, and a view of
    // m_query itself would be left dangling.
    const std::string query = m_query;
    snapshot();
    m_hits.clear();
    m_state = State::Empty;
    setQuery(query);
}

std::string FindBarModel::countText() const {
    if (m_state == State::Error) return queryErrorText(m_error);
    if (m_hits.empty()) return "No files";
    if (m_hits.size() == 1) return "1 file";
    std::string digits = std::to_string(m_hits.size()), text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5. The test of i keeps 123456 from starting with one.
        if (i && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text + " files";
}

std::string FindBarModel::cell(std::size_t row, int column) const {
    if (row >= m_hits.size() || stale()) return {};
    std::optional<FindFields> f = fieldsOf(m_hits[row]);
    return f ? findCellUtf8(*f, column, m_frame.system().dateOrder) : std::string();
}

std::optional<FindFields> FindBarModel::fieldsAt(std::size_t row) const {
    if (row >= m_hits.size() || stale()) return std::nullopt;
    return fieldsOf(m_hits[row]);
}

// The column and direction are stored first, so later queries sort the same way through applySort.
// Going back to search order compares only the numbers in the hits and so needs no look at the
// boxes.
void FindBarModel::sortBy(int column, bool ascending) {
    m_sortColumn = column;
    m_ascending = ascending;
    if (column < 0) {
        // Search order: box, disk, entry.
        std::sort(m_hits.begin(), m_hits.end(), [](const FindBarHit& a, const FindBarHit& b) {
            return std::tie(a.box, a.disk, a.entry) < std::tie(b.box, b.disk, b.entry);
        });
        return;
    }
    applySort();
}

void FindBarModel::applySort() {
    if (m_sortColumn < 0 || m_hits.size() < 2 || stale()) return;
    // The key of each row once, then the rows ordered by it, ties in search order.
    struct Keyed {
        // A view into the disk's record or into folders below, so neither may move before the sort
        // is done.
        std::string_view text;
        std::int64_t number = 0;
        FindBarHit hit;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_hits.size());
    std::vector<std::string> folders;
    // One folder a hit is the most that is pushed, so the vector never grows past this. A
    // reallocation would move the strings and leave the views of short ones dangling.
    if (m_sortColumn == 6) folders.reserve(m_hits.size());
    for (const FindBarHit& h : m_hits) {
        Keyed k;
        k.hit = h;
        const DiskRecord& d = *m_boxes[h.box].box->disks[int(h.disk)];
        const FileEntry& e = d.files[int(h.entry)];
        switch (m_sortColumn) {
        case 0:
            k.text = boxNameOf(m_boxes[h.box].box->path);
            break;
        case 1:
            k.text = e.name.view();
            break;
        case 2:
            k.number = e.size;
            break;
        case 3:
            k.number = e.dateTime;
            break;
        case 4:
            // Swaps the halves of the packed value so that the low 16 bits, the time, decide first
            // and the high 16, the date, after them. The low half is widened to 64 bits before the
            // shift.
            k.number = std::int64_t(e.dateTime & 0xFFFF) << 32 | (e.dateTime >> 16);
            break;
        case 5:
            k.text = d.title.view();
            break;
        case 6: {
            FindHit hit;
            hit.disk = &d;
            hit.entry = EntryView::of(e);
            EntryView archive;
            if (const FileEntry* a = archiveOf(d, h.entry)) {
                archive = EntryView::of(*a);
                hit.archive = &archive;
            }
            folders.push_back(hit.folder());
            k.text = folders.back();
            break;
        }
        default:
            k.text = d.commentOf(e);
            break;
        }
        keyed.push_back(k);
    }
    const bool byText = m_sortColumn != 2 && m_sortColumn != 3 && m_sortColumn != 4;
    auto order = [&](const Keyed& a, const Keyed& b) {
        const int c = byText ? compareIgnoreCase(a.text, b.text)
                             : (a.number < b.number ? -1 : a.number > b.number);
        // Descending turns round only the comparison of keys; rows with equal keys stay in
        // ascending search order.
        if (c != 0) return m_ascending ? c < 0 : c > 0;
        // No two hits are alike in all three numbers, so the order is fixed although std::sort is
        // not stable.
        return std::tie(a.hit.box, a.hit.disk, a.hit.entry) <
               std::tie(b.hit.box, b.hit.disk, b.hit.entry);
    };
    std::sort(keyed.begin(), keyed.end(), order);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        m_hits[i] = keyed[i].hit;
}

// Rows past the end or without a record are left out, so there may be fewer lines than rows asked
// for.
std::string FindBarModel::lines(std::span<const std::size_t> rows) const {
    std::string text;
    if (stale()) return text;
    for (std::size_t r : rows)
        if (std::optional<FindFields> f = r < m_hits.size() ? fieldsOf(m_hits[r]) : std::nullopt) {
            appendFindLineUtf8(text, *f, m_frame.system().dateOrder);
            text += '\n';
        }
    return text;
}

std::string FindBarModel::csv(std::span<const std::size_t> rows) const {
    std::string text(findCsvHeader());
    text += '\n';
    // Stale hits still give the header line, unlike lines(), which then gives nothing.
    if (stale()) return text;
    for (std::size_t r : rows)
        if (std::optional<FindFields> f = r < m_hits.size() ? fieldsOf(m_hits[r]) : std::nullopt) {
            appendFindCsvUtf8(text, *f);
            text += '\n';
        }
    return text;
}

// Copies the texts into the result as the record holds them, without the conversion to UTF-8 that
// cell makes.
std::optional<SearchResult> FindBarModel::resultAt(std::size_t row) const {
    if (row >= m_hits.size() || stale()) return std::nullopt;
    const FindBarHit& h = m_hits[row];
    const DiskRecord* d = diskOf(h);
    if (!d) return std::nullopt;
    const FileEntry& e = d->files[int(h.entry)];
    SearchResult r;
    r.dateTime = e.dateTime;
    r.size = e.size;
    r.name = e.name.str();
    r.comment = std::string(d->commentOf(e));
    r.diskTitle = d->title.str();
    r.boxPath = m_boxes[h.box].box->path;
    r.boxName = std::string(boxNameOf(r.boxPath));
    r.entryIndex = int(h.entry);
    return r;
}

bool printFindResults(const FindBarModel& model, std::span<const std::size_t> rows,
                      FrameModel& frame, UserInterfacePort& port) {
    PrintJob job(frame.printSettings(), port, printerFrom(port));
    ReportPrintOptions options{frame.settings().catalogHeader.str(), todayText(),
                               frame.system().dateOrder};
    std::string subject = "Find: ";
    // Refinements "a" and "b" with the query "c" give "Find: a > b > c".
    for (const std::string& r : model.refinements())
        subject += r + " > ";
    subject += model.query();
    return printLines(
        subject, rows.size(),
        [&](std::size_t i) -> std::optional<PrintedLine> {
            std::optional<FindFields> f = model.fieldsAt(rows[i]);
            // A row whose box or disk has changed since the hits were found yields no line.
            if (!f) return std::nullopt;
            PrintedLine l;
            // The page speaks 1252: a disk's texts in the nearest it has.
            l.name = codePageToCp1252(f->name, f->codePage);
            l.size = f->size;
            l.dateTime = f->dateTime;
            l.diskTitle = std::string(f->diskTitle);
            l.last = codePageToCp1252(f->folder, f->codePage);
            // Folder and comment share the last column, two spaces apart.
            if (!f->comment.empty()) l.last += "  " + codePageToCp1252(f->comment, f->codePage);
            return l;
        },
        job, options);
}

} // namespace floppex
