// Find over boxes in memory and over box files.
#include "listings/find.h"

#include "catalogue/boxfile.h"
#include "catalogue/boxformat.h"
#include "listings/search.h"
#include "listings/textforms.h"
#include "platform/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace floppex {

std::string_view FindHit::comment() const {
    const int i = entry.commentIndex;
    if (i < 0 || i >= disk->comments.size()) return {};
    return disk->comments[i].text.view();
}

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

void appendFindLine(std::string& out, const FindFields& f, DateOrder order) {
    for (int c = 0; c < kFindColumns; ++c) {
        if (c) out += '\t';
        out += findCell(f, c, order);
    }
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

// In double quotes, a double quote inside doubled.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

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

bool findInBox(const StorageBox& box, QueryMatcher& matcher, const FindSink& sink) {
    matcher.beginBox(box.path);
    FindHit hit;
    hit.boxPath = box.path;
    for (int d = 0; d < box.disks.size(); ++d) {
        const DiskRecord& disk = *box.disks[d];
        if (!matcher.beginDisk(disk)) continue;
        hit.disk = &disk;
        hit.diskIndex = d;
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

namespace bf = boxformat;

// The box file is read in pieces of a megabyte; a disk record is at most about 2.3 MB.
constexpr std::size_t kPiece = std::size_t(1) << 20;
constexpr int kMostThreads = 4;

// Bytes read from the file: grown without filling, kept from batch to batch.
class Bytes {
public:
    std::uint8_t* data() { return m_data.get(); }
    std::size_t size() const { return m_size; }
    std::span<const std::uint8_t> span() const { return {m_data.get(), m_size}; }
    // Room for n bytes, those held kept; the new ones are not set.
    void resize(std::size_t n) {
        if (n > m_capacity) {
            std::size_t grown = std::max(n, m_capacity * 2);
            auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
            if (m_size) std::memcpy(bigger.get(), m_data.get(), m_size);
            m_data = std::move(bigger);
            m_capacity = grown;
        }
        m_size = n;
    }
    void assign(const std::uint8_t* from, std::size_t n) {
        resize(0);
        resize(n);
        if (n) std::memmove(m_data.get(), from, n);
    }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

struct DiskSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
    int index = 0;
};

struct Batch {
    Bytes bytes;
    std::vector<DiskSpan> disks;
    /// The disk after the last one cannot be read: the scan ends with this batch.
    bool damagedAfter = false;
    // Set by the worker:
    int damagedAt = -1; // the first disk of the batch that could not be read
    std::unique_ptr<FindBatch> hits;
    bool done = false;
};

// The disks of a box file, read piece by piece into batches in file order.
class PieceReader {
public:
    PieceReader(int fd, std::uint64_t size, std::size_t piece)
        : m_fd(fd), m_size(size), m_piece(piece) {}

    // The DiskList header, checked as reading the box checks it; false when damaged.
    bool start() {
        std::uint8_t head[bf::ListHeaderSize] = {};
        const std::size_t n = readAt(0, head, sizeof head);
        m_offset = n;
        if (n < 2) return false;
        const std::uint16_t type = std::uint16_t(head[0] | head[1] << 8);
        if (type == stype::None) {
            m_offset = 2;
            return true;
        }
        if (type != stype::List || n < sizeof head) return false;
        const auto count = static_cast<std::int16_t>(head[2] | head[3] << 8);
        if (count < 0 || count > kMaxListItems ||
            std::uint64_t(count) * bf::DiskMinSize > m_size - sizeof head)
            return false;
        m_left = count;
        return true;
    }

    bool more() const { return m_left > 0; }
    bool readFailed() const { return m_failed; }

    // The next batch of whole disks; what is cut at the end of a piece goes to the next.
    void fill(Batch& b) {
        b.bytes.assign(m_carry.data(), m_carry.size());
        m_carry.resize(0);
        b.disks.clear();
        b.damagedAfter = false;
        std::size_t at = 0;
        while (m_left > 0) {
            StoredDiskExtent e = storedDiskExtent(b.bytes.span().subspan(at));
            if (e.kind == StoredDiskExtent::Kind::Whole) {
                b.disks.push_back({at, e.bytes, m_next++});
                at += e.bytes;
                --m_left;
                continue;
            }
            if (e.kind == StoredDiskExtent::Kind::Damaged || m_offset >= m_size) {
                b.damagedAfter = true;
                m_left = 0;
                break;
            }
            if (!b.disks.empty() && b.bytes.size() >= m_piece) {
                m_carry.assign(b.bytes.data() + at, b.bytes.size() - at);
                b.bytes.resize(at);
                break;
            }
            const std::size_t have = b.bytes.size() - at;
            std::size_t want = std::max(m_piece, e.bytes > have ? e.bytes - have : 0);
            want = std::size_t(std::min<std::uint64_t>(want, m_size - m_offset));
            const std::size_t old = b.bytes.size();
            b.bytes.resize(old + want);
            const std::size_t got = readAt(m_offset, b.bytes.data() + old, want);
            b.bytes.resize(old + got);
            m_offset += got;
            if (got < want) {
                // The file ended early or could not be read: what is there is all.
                m_size = m_offset;
                m_failed = m_failed || got == 0;
            }
        }
    }

private:
    std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            ssize_t r = ::pread(m_fd, to + done, n - done, off_t(offset + done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                if (r < 0) m_failed = true;
                break;
            }
            done += std::size_t(r);
        }
        return done;
    }

    int m_fd;
    std::uint64_t m_size;
    std::size_t m_piece;
    std::uint64_t m_offset = 0;
    int m_left = 0;
    int m_next = 0;
    bool m_failed = false;
    Bytes m_carry;
};

// Searches the disks of a batch with the worker's own matcher.
void searchBatch(Batch& b, QueryMatcher& matcher, std::string_view boxPath, DiskRecord& disk) {
    FindHit hit;
    hit.boxPath = boxPath;
    hit.disk = &disk;
    for (std::size_t k = 0; k < b.disks.size(); ++k) {
        const DiskSpan& s = b.disks[k];
        InStream in(b.bytes.span().subspan(s.offset, s.size));
        std::span<const std::uint8_t> records;
        if (!readStoredDisk(in, disk, records)) {
            b.damagedAt = int(k);
            return;
        }
        if (!matcher.beginDisk(disk)) continue;
        hit.diskIndex = s.index;
        matcher.scanRecords(records,
                            [&](std::size_t i, const EntryView& e, const EntryView* archive) {
                                hit.entryIndex = int(i);
                                hit.entry = e;
                                hit.archive = archive;
                                b.hits->add(hit);
                                return true;
                            });
    }
}

class Workers {
public:
    Workers(const QueryMatcher& matcher, std::string_view boxPath)
        : m_prototype(matcher), m_boxPath(boxPath) {}
    ~Workers() {
        {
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
        m_finished.wait(lock, [b] { return b->done; });
    }

    bool isDone(Batch* b) {
        std::lock_guard lock(m_mutex);
        return b->done;
    }

    // The same work on the calling thread, when no workers run.
    void searchHere(Batch* b) {
        if (!m_here) m_here.emplace(m_prototype);
        m_here->beginBox(m_boxPath);
        searchBatch(*b, *m_here, m_boxPath, m_hereDisk);
        b->done = true;
    }

private:
    void run() {
        QueryMatcher matcher(m_prototype);
        matcher.beginBox(m_boxPath);
        DiskRecord disk;
        for (;;) {
            Batch* b = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || !m_todo.empty(); });
                if (m_quit) return;
                b = m_todo.front();
                m_todo.pop_front();
            }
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
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileFind::NotCurrent;
    std::uint8_t head[bf::BoxFirstDisk + 1] = {};
    if (::pread(fd.get(), head, sizeof head, 0) < 0 ||
        recogniseBoxBytes(std::span<const std::uint8_t>(
            head, std::min<std::size_t>(sizeof head, st.st_size))) != BoxFormat::Current)
        return FileFind::NotCurrent;
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const std::size_t piece = work.pieceBytes ? work.pieceBytes : kPiece;
    PieceReader reader(fd.get(), std::uint64_t(st.st_size), piece);
    if (!reader.start()) return FileFind::Damaged;
    int threads = work.threads > 0
                      ? work.threads
                      : int(std::min(unsigned(kMostThreads),
                                     std::max(1u, std::thread::hardware_concurrency())));
    // No more threads than the file has pieces.
    threads =
        int(std::min<std::uint64_t>(std::uint64_t(threads), std::uint64_t(st.st_size) / piece + 1));

    Workers workers(matcher, path);
    std::vector<std::unique_ptr<Batch>> pool;
    std::deque<Batch*> inFlight, idle;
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
        return nullptr;
    };
    FileFind outcome = FileFind::Done;
    bool ended = false; // stopped, or damaged: nothing further is delivered
    // Hands on the finished batch at the front; false once the scan ends.
    auto deliverFront = [&] {
        Batch* b = inFlight.front();
        inFlight.pop_front();
        if (!ended) {
            if (!work.deliver(*b->hits)) {
                outcome = FileFind::Stopped;
                ended = true;
            } else if (b->damagedAt >= 0 || b->damagedAfter) {
                outcome = FileFind::Damaged;
                ended = true;
            }
        }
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
        reader.fill(*b);
        inFlight.push_back(b);
        if (threads > 1 && !workers.running() && reader.more()) workers.start(threads);
        if (workers.running())
            workers.post(b);
        else
            workers.searchHere(b);
        while (!inFlight.empty() && workers.isDone(inFlight.front()))
            if (!deliverFront()) break;
    }
    while (!inFlight.empty()) {
        workers.waitFor(inFlight.front());
        deliverFront();
    }
    if (outcome == FileFind::Done && reader.readFailed()) outcome = FileFind::Damaged;
    return outcome;
}

} // namespace floppex
