// Find over boxes in memory and over box files.
#include "listings/find.h"

#include "platform/charset.h"
#include "platform/codepage.h"

#include "catalogue/boxfile.h"
#include "catalogue/boxpieces.h"
#include "listings/search.h"
#include "listings/textforms.h"
#include "platform/charset.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace floppex {

// An index that is negative or past the disk's comments gives an empty text. The view refers to
// the text kept by the disk record, so it must be used before that record is read anew for the
// next disk.
std::string_view FindHit::comment() const {
    const int i = entry.commentIndex;
    if (i < 0 || i >= disk->comments.size()) return {};
    return disk->comments[i].text.view();
}

// For an archive member the folder is the archive's own directory, the archive's name and a
// closing backslash: "\Games\" and "Pack.zip" give "\Games\Pack.zip\". No separator is put between
// the first two, so directory paths have to end in a backslash themselves. An index out of range
// counts as an empty path.
std::string FindHit::folder() const {
    auto directory = [this](int i) -> std::string_view {
        if (i < 0 || i >= disk->directories.size()) return {};
        return disk->directories[i].path.view();
    };
    if (!archive) return std::string(directory(entry.directoryIndex));
    std::string f(directory(archive->directoryIndex));
    f += archive->nameView();
    f += '\\';
    return f;
}

FindFields FindFields::of(const FindHit& hit) {
    FindFields f;
    f.codePage = hit.codePage;
    f.boxName = boxNameOf(hit.boxPath);
    f.name = hit.name();
    f.diskTitle = hit.disk->title.view();
    f.folder = hit.folder();
    f.comment = hit.comment();
    f.size = hit.entry.size;
    f.dateTime = hit.entry.dateTime;
    f.attribute = hit.entry.attribute;
    return f;
}

// The column numbers follow the order in which appendFindLine writes its fields, and findCellUtf8
// picks out 1, 6 and 7 by number, so the three must change together. Control characters are left
// as they are here, unlike in the line.
std::string findCell(const FindFields& f, int column, DateOrder order) {
    switch (column) {
    case 0:
        return std::string(f.boxName);
    case 1:
        return std::string(f.name);
    case 2:
        return sizeText(f.size);
    case 3:
        return dateText(f.dateTime, order);
    case 4:
        return timeText(f.dateTime);
    case 5:
        return std::string(f.diskTitle);
    case 6:
        return f.folder;
    case 7:
        return std::string(f.comment);
    default:
        return {};
    }
}

// The texts come from disks and go to terminals: their control characters as \xHH.
void appendFindLine(std::string& out, const FindFields& f, DateOrder order) {
    appendEscapedControls(out, f.boxName);
    out += '\t';
    appendEscapedControls(out, f.name);
    out += '\t';
    appendSizeText(out, f.size);
    out += '\t';
    appendDateText(out, f.dateTime, order);
    out += '\t';
    appendTimeText(out, f.dateTime);
    out += '\t';
    appendEscapedControls(out, f.diskTitle);
    out += '\t';
    appendEscapedControls(out, f.folder);
    out += '\t';
    appendEscapedControls(out, f.comment);
}

std::string_view findCsvHeader() {
    return "box,disk,folder,name,size,date,time,comment";
}

std::string isoDate(PackedDateTime v) {
    DateTimeParts p = unpackDateTime(v);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

std::string isoTime(PackedDateTime v) {
    DateTimeParts p = unpackDateTime(v);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

namespace {

// In double quotes, a double quote inside doubled, a control character as \xHH.
void appendQuoted(std::string& out, std::string_view text) {
    // Each piece is appended up to and including a double quote, then a second one follows: for
    // a"b the pieces are a" and ", and the rest, b, comes after the loop.
    out += '"';
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        appendEscapedControls(out, text.substr(from, i + 1 - from));
        out += '"';
        from = i + 1;
    }
    appendEscapedControls(out, text.substr(from));
    out += '"';
}

} // namespace

// The order of the fields is that of findCsvHeader, not that of appendFindLine. Size, date and
// time are written in fixed forms without quotes, whatever date order the user has. The caller
// adds the line end.
void appendFindCsv(std::string& out, const FindFields& f) {
    appendQuoted(out, f.boxName);
    out += ',';
    appendQuoted(out, f.diskTitle);
    out += ',';
    appendQuoted(out, f.folder);
    out += ',';
    appendQuoted(out, f.name);
    out += ',';
    out += std::to_string(f.size);
    out += ',';
    out += isoDate(f.dateTime);
    out += ',';
    out += isoTime(f.dateTime);
    out += ',';
    appendQuoted(out, f.comment);
}

// One FindHit is reused for the whole box, so a sink that keeps hits must copy what it needs.
// Returns false only when the sink stopped the run; a disk that beginDisk turns down is merely
// skipped.
bool findInBox(const StorageBox& box, QueryMatcher& matcher, const FindSink& sink) {
    matcher.setDiskCodePages(diskCodePagesOf(box));
    matcher.beginBox(box.path);
    FindHit hit;
    hit.boxPath = box.path;
    for (int d = 0; d < box.disks.size(); ++d) {
        const DiskRecord& disk = *box.disks[d];
        if (!matcher.beginDisk(disk)) continue;
        hit.disk = &disk;
        hit.diskIndex = d;
        // Asked for only after beginDisk, since the code page belongs to the disk the matcher is
        // at.
        hit.codePage = matcher.codePage();
        bool go = matcher.scan(disk.files.items(),
                               [&](std::size_t i, const EntryView& e, const EntryView* archive) {
                                   hit.entryIndex = static_cast<int>(i);
                                   hit.entry = e;
                                   hit.archive = archive;
                                   return sink(hit);
                               });
        if (!go) return false;
    }
    return true;
}

} // namespace floppex

namespace floppex {
namespace {

// Limits only the count chosen from the hardware; a count given in work.threads may be higher.
constexpr int kMostThreads = 4;

// A piece of the box file and the hits found in it. It goes round: filled by the reader, searched
// by one thread, delivered, cleared and filled again. Between post and done it belongs to the
// worker, and no other thread may touch its contents.
struct Batch {
    DiskBatch read;
    // Set by the worker:
    int damagedAt = -1; // the first disk of the batch that could not be read
    std::unique_ptr<FindBatch> hits;
    bool done = false;
};

// Searches the disks of a batch with the worker's own matcher.
void searchBatch(Batch& b, QueryMatcher& matcher, std::string_view boxPath, DiskRecord& disk) {
    FindHit hit;
    hit.boxPath = boxPath;
    hit.disk = &disk;
    for (std::size_t k = 0; k < b.read.disks.size(); ++k) {
        const StoredDiskSpan& s = b.read.disks[k];
        InStream in(b.read.bytes.span().subspan(s.offset, s.size));
        std::span<const std::uint8_t> records;
        // The first disk that cannot be read ends the batch, but the hits of the disks before it
        // stay in b.hits and are still delivered.
        if (!readStoredDisk(in, disk, records)) {
            b.damagedAt = int(k);
            return;
        }
        if (!matcher.beginDisk(disk)) continue;
        // The disk's index in the box, not k, which counts from the start of this batch.
        hit.diskIndex = s.index;
        hit.codePage = matcher.codePage();
        matcher.scanRecords(records,
                            [&](std::size_t i, const EntryView& e, const EntryView* archive) {
                                hit.entryIndex = int(i);
                                hit.entry = e;
                                hit.archive = archive;
                                b.hits->add(hit);
                                // A batch is searched to its end; a wish to stop takes effect only
                                // when its hits are delivered.
                                return true;
                            });
    }
}

// Threads that take batches from one queue. Batches may finish in any order, so the caller keeps
// its own queue to deliver them in file order. The matcher and the path are only referred to and
// must outlive this object.
class Workers {
public:
    Workers(const QueryMatcher& matcher, std::string_view boxPath)
        : m_prototype(matcher), m_boxPath(boxPath) {}
    ~Workers() {
        {
            // The flag is set under the lock so that a worker that has just found nothing to do
            // cannot miss the wake-up and sleep on, which would leave join waiting forever.
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

    void start(int count) {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { run(); });
    }
    bool running() const { return !m_threads.empty(); }

    void post(Batch* b) {
        {
            std::lock_guard lock(m_mutex);
            m_todo.push_back(b);
        }
        m_wake.notify_one();
    }

    void waitFor(Batch* b) {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping, so a batch that is already done returns at
        // once.
        m_finished.wait(lock, [b] { return b->done; });
    }

    bool isDone(Batch* b) {
        std::lock_guard lock(m_mutex);
        return b->done;
    }

    // The same work on the calling thread, when no workers run.
    void searchHere(Batch* b) {
        // Made on first use, as a box searched by workers from the start never needs it.
        if (!m_here) m_here.emplace(m_prototype);
        m_here->beginBox(m_boxPath);
        searchBatch(*b, *m_here, m_boxPath, m_hereDisk);
        b->done = true;
    }

private:
    void run() {
        // Each thread has its own copy, because a matcher carries the box and disk it is at. The
        // prototype must therefore stay unchanged while threads start.
        QueryMatcher matcher(m_prototype);
        matcher.beginBox(m_boxPath);
        DiskRecord disk;
        for (;;) {
            Batch* b = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || !m_todo.empty(); });
                // Quitting comes before the queue: batches still waiting are dropped, so whoever
                // needs them must wait for them before the Workers object goes.
                if (m_quit) return;
                b = m_todo.front();
                m_todo.pop_front();
            }
            // Searched without the lock, so that several batches run at once. Setting done under
            // the lock afterwards is what makes the hits visible to the thread that waits.
            searchBatch(*b, matcher, m_boxPath, disk);
            {
                std::lock_guard lock(m_mutex);
                b->done = true;
            }
            m_finished.notify_all();
        }
    }

    const QueryMatcher& m_prototype;
    std::string_view m_boxPath;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::deque<Batch*> m_todo;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
    std::optional<QueryMatcher> m_here;
    DiskRecord m_hereDisk;
};

} // namespace

FileFind findInBoxFileParallel(const std::string& path, const QueryMatcher& matcher,
                               FileFindWork& work) {
    BoxPieceReader reader;
    const std::size_t piece = work.pieceBytes ? work.pieceBytes : BoxPieceReader::kPiece;
    switch (reader.open(path, piece)) {
    case BoxPieceReader::Opened::NotCurrent:
        return FileFind::NotCurrent;
    case BoxPieceReader::Opened::Damaged:
        return FileFind::Damaged;
    case BoxPieceReader::Opened::Current:
        break;
    }
    // Without a given count, 8 hardware threads give 4, 2 give 2, and an unknown number, reported
    // as 0, gives 1.
    int threads = work.threads > 0
                      ? work.threads
                      : int(std::min(unsigned(kMostThreads),
                                     std::max(1u, std::thread::hardware_concurrency())));
    // No more threads than the file has pieces.
    threads = int(std::min<std::uint64_t>(std::uint64_t(threads), reader.fileSize() / piece + 1));

    Workers workers(matcher, path);
    std::vector<std::unique_ptr<Batch>> pool;
    std::deque<Batch*> inFlight, idle;
    // Two batches a thread let workers go on while finished ones wait for delivery, and bound the
    // memory: 4 threads hold at most 8 pieces. With one thread a single batch is searched and
    // delivered before the next is read.
    const std::size_t poolSize = threads > 1 ? std::size_t(threads) * 2 : 1;
    auto nextIdle = [&]() -> Batch* {
        if (!idle.empty()) {
            Batch* b = idle.front();
            idle.pop_front();
            return b;
        }
        if (pool.size() < poolSize) {
            pool.push_back(std::make_unique<Batch>());
            pool.back()->hits = work.makeBatch();
            return pool.back().get();
        }
        // All batches are in flight, so inFlight is not empty and the caller can wait for its
        // front.
        return nullptr;
    };
    FileFind outcome = FileFind::Done;
    bool ended = false; // stopped, or damaged: nothing further is delivered
    // Hands on the finished batch at the front; false once the scan ends.
    auto deliverFront = [&] {
        Batch* b = inFlight.front();
        inFlight.pop_front();
        if (!ended) {
            // The hits are delivered before the damage is looked at, so those found ahead of the
            // damaged place still arrive. If deliver stops the run here, the outcome is Stopped
            // even when the batch is damaged too.
            if (!work.deliver(*b->hits)) {
                outcome = FileFind::Stopped;
                ended = true;
            } else if (b->damagedAt >= 0 || b->read.damagedAfter) {
                outcome = FileFind::Damaged;
                ended = true;
            }
        }
        // Reset even when nothing was delivered, since a batch in idle must be ready to be filled
        // again.
        b->hits->clear();
        b->damagedAt = -1;
        b->done = false;
        idle.push_back(b);
        return !ended;
    };
    while (!ended && reader.more()) {
        Batch* b = nextIdle();
        if (!b) {
            workers.waitFor(inFlight.front());
            deliverFront();
            continue;
        }
        reader.fill(b->read);
        inFlight.push_back(b);
        // Threads start only once a second piece is known to follow, so a box that fits in one
        // piece is searched on the calling thread without their cost.
        if (threads > 1 && !workers.running() && reader.more()) workers.start(threads);
        if (workers.running())
            workers.post(b);
        else
            workers.searchHere(b);
        // Delivers the finished batches at the front and halts at the first unfinished one, even
        // if later ones are done; this keeps the hits in search order.
        while (!inFlight.empty() && workers.isDone(inFlight.front()))
            if (!deliverFront()) break;
    }
    // Needed after a stop or damage too: workers may still be writing to these batches, which are
    // freed when this function returns.
    while (!inFlight.empty()) {
        workers.waitFor(inFlight.front());
        deliverFront();
    }
    // A failed read also ends the loop above, and would otherwise pass for the end of the file. An
    // earlier Stopped or Damaged stands.
    if (outcome == FileFind::Done && reader.readFailed()) outcome = FileFind::Damaged;
    return outcome;
}

namespace {

// A hit's texts in UTF-8, for the fields that refer to them.
struct Utf8Texts {
    explicit Utf8Texts(const FindFields& f)
        : boxName(cp1252ToUtf8(f.boxName)), name(codePageToUtf8(f.name, f.codePage)),
          diskTitle(cp1252ToUtf8(f.diskTitle)), folder(codePageToUtf8(f.folder, f.codePage)),
          comment(codePageToUtf8(f.comment, f.codePage)), fields(f) {
        // The copied fields still refer to the hit's own bytes until they are pointed at the
        // converted texts here.
        fields.boxName = boxName;
        fields.name = name;
        fields.diskTitle = diskTitle;
        fields.folder = folder;
        fields.comment = comment;
    }
    // A copy's fields would go on referring to the texts of the object it was copied from.
    Utf8Texts(const Utf8Texts&) = delete;
    Utf8Texts& operator=(const Utf8Texts&) = delete;
    std::string boxName, name, diskTitle, folder, comment;
    FindFields fields;
};

} // namespace

// Name, folder and comment are in the disk's code page; box name and disk title are Windows-1252,
// as are the texts made here for size, date and time.
std::string findCellUtf8(const FindFields& f, int column, DateOrder order) {
    switch (column) {
    case 1:
        return codePageToUtf8(f.name, f.codePage);
    case 6:
        return codePageToUtf8(f.folder, f.codePage);
    case 7:
        return codePageToUtf8(f.comment, f.codePage);
    default:
        return cp1252ToUtf8(findCell(f, column, order));
    }
}

void appendFindLineUtf8(std::string& out, const FindFields& f, DateOrder order) {
    const Utf8Texts texts(f);
    appendFindLine(out, texts.fields, order);
}

void appendFindCsvUtf8(std::string& out, const FindFields& f) {
    const Utf8Texts texts(f);
    appendFindCsv(out, texts.fields);
}

} // namespace floppex
