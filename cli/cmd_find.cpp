// floppex-cli find: the query language over boxes, hits written as they are found (or
// gathered for --sort), in lines, CSV or JSON.
#include "catalogue/sidecar.h"
#include "cli/commands.h"
#include "cli/jsonwriter.h"
#include "cli/openbox.h"
#include "listings/boxindex.h"
#include "listings/find.h"
#include "listings/search.h"
#include "platform/charset.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace floppex::cli {
namespace {

// Runs a query over the boxes in turn and writes the hits as lines, CSV or JSON, or only their
// number. runFind searches each box through its index, else in its file, else as an opened box.
// Every route fills batches made by Collector::makeBatch and hands them to Collector::take, which
// writes, counts or keeps the hits and returns false to end the search. begin must come before the
// first take, as it opens the JSON array or writes the CSV header; finish must come after the
// last, as it sorts, prints the count and flushes.
enum class Format { Lines, Csv, Json };
// None leaves the hits in search order and lets them go out at once; any other key means that all
// boxes are searched before the first hit is printed.
enum class SortKey { None, Name, Size, Date, Disk };

struct FindOptions {
    std::string query;
    std::vector<std::string> boxes;
    bool json = false;
    bool csv = false;
    bool count = false;
    // 0 stands for no limit, here and in Collector; the option itself accepts positive numbers
    // only.
    long long limit = 0;
    std::string sort;
    bool noIndex = false;
};

// A hit kept for sorting: its own copies of the texts.
struct KeptHit {
    std::string boxName, name, diskTitle, folder, comment;
    std::int32_t size = 0;
    PackedDateTime dateTime = 0;
    std::uint8_t attribute = 0;
    std::uint64_t order = 0; // search order, which settles ties
    // Name, folder and comment stay in the disk's bytes until they are written, so their page has
    // to travel with them.
    int codePage = 1252;

    // Gives a kept hit the form that the line, CSV and JSON writers take, the same as for a hit
    // written at once. order stays behind, as it is never printed.
    FindFields fields() const {
        FindFields f;
        f.boxName = boxName;
        f.name = name;
        f.diskTitle = diskTitle;
        f.folder = folder;
        f.comment = comment;
        f.size = size;
        f.dateTime = dateTime;
        f.attribute = attribute;
        f.codePage = codePage;
        return f;
    }
};

// Whether a comes before b for the sort key; ties go by search order.
bool before(const KeptHit& a, const KeptHit& b, SortKey key) {
    int c = 0;
    switch (key) {
    case SortKey::Name:
        c = compareIgnoreCase(a.name, b.name);
        break;
    case SortKey::Size:
        // Gives -1, 0 or 1: sizes 10 and 20 give -1, 20 and 10 give 1, equal sizes 0. A
        // subtraction could overflow 32 bits.
        c = a.size < b.size ? -1 : a.size > b.size;
        break;
    case SortKey::Date:
        c = a.dateTime < b.dateTime ? -1 : a.dateTime > b.dateTime;
        break;
    case SortKey::Disk:
        c = compareIgnoreCase(a.diskTitle, b.diskTitle);
        break;
    case SortKey::None:
        break;
    }
    // take gives each hit an order of its own, so no two kept hits compare equal. That makes the
    // result the same each time although neither the heap nor std::sort is stable.
    return c != 0 ? c < 0 : a.order < b.order;
}

// The standard output, through a buffer of its own.
class Output {
public:
    // Before a write the buffer holds less than kFlushAt bytes, so a piece of up to 4096 bytes
    // fits without the string growing.
    Output() { m_buffer.reserve(kFlushAt + 4096); }
    ~Output() { flush(); }
    void write(std::string_view bytes) {
        m_buffer += bytes;
        if (m_buffer.size() >= kFlushAt) flush();
    }
    void flush() {
        if (m_buffer.empty()) return;
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout);
        m_buffer.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    std::string m_buffer;
};

// A hit as its line or CSV line, in UTF-8.
void appendHit(std::string& out, const FindFields& f, Format format, DateOrder order,
               std::string& scratch) {
    scratch.clear();
    // The route below converts a finished line from CP1252 in one go, which would garble the bytes
    // of another page. Such a hit is built in UTF-8 from the start and leaves scratch empty.
    if (f.codePage != kBoxCodePage) {
        // A disk in another code page: its texts turned into UTF-8 one by one.
        if (format == Format::Csv)
            appendFindCsvUtf8(out, f);
        else
            appendFindLineUtf8(out, f, order);
        out += '\n';
        return;
    }
    if (format == Format::Csv)
        appendFindCsv(scratch, f);
    else
        appendFindLine(scratch, f, order);
    const std::size_t at = out.size();
    // A CP1252 byte takes at most three bytes in UTF-8, as the euro sign does. A line of 100 bytes
    // thus gets room for 301, and the second resize cuts the string back to what was written.
    out.resize(at + 3 * scratch.size() + 1);
    const std::size_t n = cp1252ToUtf8(scratch, out.data() + at);
    out.resize(at + n);
    out += '\n';
}

// The hits of a batch as output text, each hit's end noted so that --limit can cut.
class TextBatch : public FindBatch {
public:
    TextBatch(Format format, DateOrder order) : m_format(format), m_order(order) {}
    void add(const FindHit& hit) override { add(FindFields::of(hit)); }
    void add(const FindFields& f) {
        appendHit(bytes, f, m_format, m_order, m_scratch);
        // Noted after the line break is in, so a cut at any of these offsets leaves whole lines.
        // Hits of 40, 50 and 30 bytes give 40, 90 and 120.
        ends.push_back(bytes.size());
    }
    void clear() override {
        bytes.clear();
        ends.clear();
    }
    std::string bytes;
    std::vector<std::size_t> ends;

private:
    Format m_format;
    DateOrder m_order;
    std::string m_scratch;
};

// Hits as copies of their texts, for sorting and for JSON, so that they no longer depend on the
// disk the hit points to. order is left at 0 here; take numbers the hits as the batches arrive.
class KeptBatch : public FindBatch {
public:
    void add(const FindHit& hit) override {
        KeptHit& k = hits.emplace_back();
        k.boxName = std::string(boxNameOf(hit.boxPath));
        k.name = std::string(hit.name());
        k.diskTitle = hit.disk->title.str();
        k.folder = hit.folder();
        k.comment = std::string(hit.comment());
        k.size = hit.entry.size;
        k.dateTime = hit.entry.dateTime;
        k.attribute = hit.entry.attribute;
        k.codePage = hit.codePage;
    }
    void clear() override { hits.clear(); }
    std::vector<KeptHit> hits;
};

// Builds no text at all, which suffices for --count without --sort.
class CountBatch : public FindBatch {
public:
    void add(const FindHit&) override { ++count; }
    void clear() override { count = 0; }
    std::uint64_t count = 0;
};

// Where the batches go: straight out, or kept for --sort; --limit and --count on the way.
// JSON goes through the one JSON writer, on the calling thread.
class Collector {
public:
    Collector(Format format, DateOrder order, SortKey key, std::uint64_t limit, bool countOnly)
        : m_format(format), m_order(order), m_key(key), m_limit(limit), m_countOnly(countOnly) {}

    // The choice here and the casts in take belong together: a new kind of batch needs a branch in
    // both. --count with --sort still keeps the hits, and JSON keeps them because only take may
    // use the JSON writer. Only fields fixed by the constructor are read.
    std::unique_ptr<FindBatch> makeBatch() const {
        if (m_countOnly && m_key == SortKey::None) return std::make_unique<CountBatch>();
        if (m_key != SortKey::None || m_format == Format::Json)
            return std::make_unique<KeptBatch>();
        return std::make_unique<TextBatch>(m_format, m_order);
    }

    // False once --limit is reached.
    bool take(FindBatch& batch) {
        if (auto* c = dynamic_cast<CountBatch*>(&batch)) {
            // The sum may pass the limit, and finish cuts it: with a limit of 100, 90 hits and a
            // batch of 30 make 120, the search stops and 100 is printed.
            m_hits += c->count;
            return m_limit == 0 || m_hits < m_limit;
        }
        if (auto* t = dynamic_cast<TextBatch*>(&batch)) {
            std::size_t n = t->ends.size();
            // Takes only the hits still allowed: with a limit of 10, 7 written and 5 in the batch,
            // n is 3 and the text is cut at ends[2]. m_hits never passes the limit on this path,
            // so the subtraction cannot wrap; an n of 0 must not reach ends[n - 1].
            if (m_limit && m_hits + n > m_limit) n = std::size_t(m_limit - m_hits);
            m_out.write(std::string_view(t->bytes).substr(0, n ? t->ends[n - 1] : 0));
            m_hits += n;
            return m_limit == 0 || m_hits < m_limit;
        }
        // Whatever is neither of the two above is a KeptBatch, as makeBatch makes nothing else.
        auto& kept = static_cast<KeptBatch&>(batch);
        if (m_key == SortKey::None) {
            for (const KeptHit& k : kept.hits) {
                if (m_limit && m_hits >= m_limit) break;
                writeJson(k.fields());
                ++m_hits;
            }
            return m_limit == 0 || m_hits < m_limit;
        }
        // With before as the heap's "less", the front is the kept hit that would be printed last,
        // the one to give up first.
        auto later = [this](const KeptHit& a, const KeptHit& b) { return before(a, b, m_key); };
        for (KeptHit& k : kept.hits) {
            k.order = m_hits++;
            // With a limit, no more than that many hits are held, however many are found. Limit 2,
            // sizes 5 and 9 kept: a 7 comes before the front, 9, and replaces it, while a 12 is
            // dropped.
            if (m_limit == 0 || m_kept.size() < m_limit) {
                m_kept.push_back(std::move(k));
                if (m_limit) std::push_heap(m_kept.begin(), m_kept.end(), later);
            } else if (before(k, m_kept.front(), m_key)) {
                // pop_heap moves the front to the back, where the new hit overwrites it; push_heap
                // then puts the new hit in its place.
                std::pop_heap(m_kept.begin(), m_kept.end(), later);
                m_kept.back() = std::move(k);
                std::push_heap(m_kept.begin(), m_kept.end(), later);
            }
        }
        // A sorted search never stops early, since a hit in the last box may still belong among
        // the first.
        return true;
    }

    void begin() {
        // A count has no header and no array, and m_json stays null, which finish relies on.
        if (m_countOnly) return;
        if (m_format == Format::Json) {
            m_json = std::make_unique<JsonWriter>(stdout);
            m_json->beginArray();
        } else if (m_format == Format::Csv) {
            m_out.write(findCsvHeader());
            m_out.write("\n");
        }
    }

    void finish() {
        if (m_key != SortKey::None) {
            auto later = [this](const KeptHit& a, const KeptHit& b) { return before(a, b, m_key); };
            // With a limit, take has kept m_kept as a heap, which sort_heap needs, under the same
            // comparison. Without one it is a plain vector and needs a full sort.
            if (m_limit)
                std::sort_heap(m_kept.begin(), m_kept.end(), later);
            else
                std::sort(m_kept.begin(), m_kept.end(), later);
            // From here on the number of hits kept, already within the limit, and no longer the
            // number found.
            m_hits = m_kept.size();
            if (!m_countOnly) {
                TextBatch lines(m_format, m_order);
                for (const KeptHit& k : m_kept) {
                    if (m_json) {
                        writeJson(k.fields());
                        continue;
                    }
                    // One batch serves all lines; without the clear each write would repeat the
                    // lines before it.
                    lines.clear();
                    lines.add(k.fields());
                    m_out.write(lines.bytes);
                }
            }
        }
        if (m_countOnly) {
            if (m_limit && m_hits > m_limit) m_hits = m_limit;
            m_out.write(std::to_string(m_hits) + "\n");
        }
        m_out.flush();
        if (m_json) {
            m_json->endArray();
            m_json->finish();
        }
    }

private:
    // Needs the writer that begin makes. Box name and disk title are in the box's page; folder,
    // name and comment are in the disk's.
    void writeJson(const FindFields& f) {
        JsonWriter& j = *m_json;
        auto disk = [&j, &f](std::string_view bytes) {
            if (f.codePage == kBoxCodePage)
                j.valueCp1252(bytes);
            else
                j.value(codePageToUtf8(bytes, f.codePage));
        };
        j.beginObject();
        j.key("box");
        j.valueCp1252(f.boxName);
        j.key("disk");
        j.valueCp1252(f.diskTitle);
        j.key("folder");
        disk(f.folder);
        j.key("name");
        disk(f.name);
        j.key("size");
        j.value(f.size);
        j.key("date");
        j.value(isoDate(f.dateTime));
        j.key("time");
        j.value(isoTime(f.dateTime));
        j.key("datetime");
        j.value(f.dateTime);
        j.key("attr");
        j.value(f.attribute);
        j.key("comment");
        disk(f.comment);
        j.endObject();
    }

    Format m_format;
    DateOrder m_order;
    SortKey m_key;
    std::uint64_t m_limit;
    bool m_countOnly;
    // Hits written or counted so far; with a sort key, all hits found, which also supplies each
    // hit's order.
    std::uint64_t m_hits = 0;
    std::vector<KeptHit> m_kept;
    // In one run either this or m_json carries the output, never both, so the two cannot get out
    // of order on the standard output.
    Output m_out;
    std::unique_ptr<JsonWriter> m_json;
};

// The message of a query that does not parse, with the query and a caret under the place.
void showQueryError(const std::string& query, const QueryError& e) {
    // Query and caret line share the indent of two spaces, so a position of 4 puts the caret under
    // the fifth character.
    std::fprintf(stderr, "floppex-cli find: %s\n  %s\n  %s^\n", queryErrorText(e).c_str(),
                 query.c_str(), std::string(e.position, ' ').c_str());
}

// The option's check admits just these four words, so None is what remains when --sort is not
// given.
SortKey sortKeyOf(const std::string& s) {
    if (s == "name") return SortKey::Name;
    if (s == "size") return SortKey::Size;
    if (s == "date") return SortKey::Date;
    if (s == "disk") return SortKey::Disk;
    return SortKey::None;
}

void runFind(const FindOptions& o, Context& ctx) {
    QueryParse parsed = parseQuery(o.query);
    if (!parsed.ok()) {
        showQueryError(o.query, parsed.error);
        // Refused before begin, so a bad query leaves the standard output empty, without a CSV
        // header or an open JSON array.
        ctx.exitCode = kExitRefused;
        return;
    }
    QueryMatcher matcher(*parsed.query);
    matcher.setDefaultCodePage(defaultCodePage(ctx.profile));
    const Format format = o.json ? Format::Json : o.csv ? Format::Csv : Format::Lines;
    Collector collector(format, ctx.system.dateOrder, sortKeyOf(o.sort),
                        o.limit > 0 ? std::uint64_t(o.limit) : 0, o.count);
    collector.begin();
    FileFindWork work;
    work.makeBatch = [&collector] { return collector.makeBatch(); };
    work.deliver = [&collector](FindBatch& b) { return collector.take(b); };

    for (const std::string& arg : o.boxes) {
        std::error_code ec;
        // runIndex derives the path in the same way, and boxIndexPath gets the result in both
        // places. Change one alone and find may look for an index under another name than the one
        // it was built under.
        std::string path = std::filesystem::absolute(arg, ec).string();
        if (ec) path = arg;
        // The pages belong to the disks of this one box, so they are replaced before each search;
        // left over, they would be applied to the next box.
        matcher.setDiskCodePages(std::make_shared<const DiskCodePages>(readSidecarCodePages(path)));
        // Through the box's index when it has a current one that narrows the query.
        FileFind found = FileFind::NotCurrent;
        switch (o.noIndex ? IndexFind::NotUsable
                          : findWithIndex(path, boxIndexPath(path), *parsed.query, matcher, work)) {
        case IndexFind::Done:
            found = FileFind::Done;
            break;
        case IndexFind::Stopped:
            found = FileFind::Stopped;
            break;
        case IndexFind::Damaged:
            found = FileFind::Damaged;
            break;
        case IndexFind::NotUsable:
            found = findInBoxFileParallel(path, matcher, work);
            break;
        }
        // The breaks above leave only the switch; this one leaves the loop over the boxes once
        // take has refused more.
        if (found == FileFind::Stopped) break;
        if (found == FileFind::Done) continue;
        // A damaged box: its message as reading it gives it (the hits of the disks before
        // the fault are out). Any other box is read as the box window reads it, and its
        // hits go out in batches of their own.
        StorageBox box;
        // openBox stands first so that it runs for a damaged box too and reports it. The box is
        // then skipped, as searching it again would give its first hits twice.
        if (openBox(arg, box, ctx).grade() == ReadGrade::Unreadable || found == FileFind::Damaged)
            continue;
        std::unique_ptr<FindBatch> batch = collector.makeBatch();
        findInBox(box, matcher, [&](const FindHit& hit) {
            batch->add(hit);
            // The limit is not looked at here; take applies it to the finished batch.
            return true;
        });
        if (!collector.take(*batch)) break;
    }
    // Reached however the loop ends, so the JSON array is closed and the count printed even after
    // a stop at the limit.
    collector.finish();
}

} // namespace

void registerFind(CLI::App& app, Context& ctx) {
    auto* cmd = app.add_subcommand(
        "find", "find files in the boxes by a query (terms, | between alternatives, -term to "
                "leave out, name: comment: disk: box: dir: ext: size: date: in: re:/.../); one "
                "line per hit: box, name, size, date, time, disk title, folder, comment");
    // Shared with the callback, because the options are filled in and runFind is called after this
    // function has returned.
    auto o = std::make_shared<FindOptions>();
    cmd->add_option("QUERY", o->query, "the query; see floppex-cli(1), QUERIES")->required();
    cmd->add_option("BOX", o->boxes, "storage-box files")->required();
    auto* json = cmd->add_flag("--json", o->json, "print a JSON array of the hits (UTF-8)");
    auto* csv = cmd->add_flag("--csv", o->csv, "print CSV lines with a header line (UTF-8)");
    json->excludes(csv);
    auto* count = cmd->add_flag("--count", o->count, "print only the number of hits");
    count->excludes(json)->excludes(csv);
    cmd->add_option("--limit", o->limit, "stop after N hits (with --sort: the first N)")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--sort", o->sort,
                    "order the hits by name, size, date (and time) or disk title; ties keep "
                    "the order of the boxes")
        ->check(CLI::IsMember({"name", "size", "date", "disk"}));
    cmd->add_flag("--no-index", o->noIndex,
                  "read the boxes themselves, even where they have a current index");
    cmd->callback([&ctx, o] { runFind(*o, ctx); });
}

} // namespace floppex::cli
