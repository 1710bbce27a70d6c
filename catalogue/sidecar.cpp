// The sidecar database: three tables keyed by the disk's title key, read whole when a box
// opens, changed in one transaction after each save and written back as a whole new file.
#include "catalogue/sidecar.h"

#include "platform/atomicfile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace floppex {

namespace {

// Keeps extra facts about a box's disks in an SQLite file beside the box. loadSidecar reads them
// into box.facts, matching rows to disks by title key; in memory they are held by the record's
// serial, and storedKey remembers the key they came from. changeFacts marks facts as changed, and
// SidecarWrite brings the file up to date in two steps: prepare builds the new database in memory,
// and commit puts it in place and then settles the flags in the box. Facts carry a stamp of the
// record's dates and entry count, and factsOf withholds them once the record no longer matches.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS floppex_sidecar(version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS disk(
  key TEXT PRIMARY KEY, title BLOB NOT NULL, entry_date INTEGER, update_date INTEGER,
  entries INTEGER, image_path TEXT, image_kind TEXT, flux_kept INTEGER, damage_known INTEGER,
  code_page INTEGER, image_size INTEGER, crc32 TEXT, md5 TEXT, sha1 TEXT,
  verdict TEXT, dat_entry TEXT, dat_file TEXT, verify_note TEXT);
CREATE TABLE IF NOT EXISTS damage(
  key TEXT NOT NULL, seq INTEGER, area TEXT, path BLOB, cause TEXT, sectors INTEGER);
CREATE TABLE IF NOT EXISTS file_crc(key TEXT NOT NULL, path BLOB, crc INTEGER, size INTEGER);
CREATE INDEX IF NOT EXISTS damage_key ON damage(key);
CREATE INDEX IF NOT EXISTS file_crc_key ON file_crc(key);
)";
constexpr int kVersion = 1;

// Owns one connection. Declare it before the statements that use it: they are then destroyed
// first, and sqlite3_close refuses to close a connection that still has unfinalised statements.
struct Db {
    sqlite3* db = nullptr;
    ~Db() {
        if (db) sqlite3_close(db);
    }
    // A failed open normally still leaves a handle that carries the message and needs closing; the
    // handle is null when SQLite could not allocate it.
    std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

// One prepared statement. SQL that does not compile leaves st null, which callers test with the
// bool operator; finalising a null statement does nothing.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Statement() { sqlite3_finalize(st); }
    explicit operator bool() const { return st != nullptr; }
    void text(int i, std::string_view s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may be gone
        // by the time the statement runs.
        sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    // Windows-1252 bytes are kept as they are, never as text SQLite might re-encode.
    void blob(int i, std::string_view s) {
        sqlite3_bind_blob(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void integer(int i, std::int64_t v) { sqlite3_bind_int64(st, i, v); }
    bool run() {
        int rc = sqlite3_step(st);
        // The reset makes the statement ready for new bindings, so one INSERT or DELETE serves
        // many rows. The result is taken before it, and a step that yields a row counts as failure
        // here.
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    }
    bool row() { return sqlite3_step(st) == SQLITE_ROW; }
    std::string column(int i) const {
        // The blob is fetched before its length, because the length refers to the form the last
        // fetch produced. SQL NULL and a zero-length blob both give a null pointer and come out as
        // an empty string.
        const void* p = sqlite3_column_blob(st, i);
        int n = sqlite3_column_bytes(st, i);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : "";
    }
    std::int64_t number(int i) const { return sqlite3_column_int64(st, i); }
};

// These words are stored in the damage table, unlike those of damageAreaName, which differ ("boot"
// here, "boot sector" there). Changing one would make existing rows read back as free space.
std::string_view areaKey(DamageArea a) {
    switch (a) {
    case DamageArea::BootSector:
        return "boot";
    case DamageArea::Fat:
        return "fat";
    case DamageArea::Directory:
        return "directory";
    case DamageArea::File:
        return "file";
    case DamageArea::FreeSpace:
        return "free";
    }
    // Reached by a value outside the enumerators; areaFromKey falls back to the same area.
    return "free";
}

DamageArea areaFromKey(std::string_view k) {
    if (k == "boot") return DamageArea::BootSector;
    if (k == "fat") return DamageArea::Fat;
    if (k == "directory") return DamageArea::Directory;
    if (k == "file") return DamageArea::File;
    return DamageArea::FreeSpace;
}

// The stored form of a cause, again apart from the wording of damageCauseName: "error" here is
// "data error" there, and "fill" is "bad-sector fill".
std::string_view causeKey(DamageCause c) {
    switch (c) {
    case DamageCause::Missing:
        return "missing";
    case DamageCause::DataError:
        return "error";
    case DamageCause::Deleted:
        return "deleted";
    case DamageCause::Fill:
        return "fill";
    }
    return "missing";
}

// A word it does not know, or an empty column, becomes Missing.
DamageCause causeFromKey(std::string_view k) {
    if (k == "error") return DamageCause::DataError;
    if (k == "deleted") return DamageCause::Deleted;
    if (k == "fill") return DamageCause::Fill;
    return DamageCause::Missing;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Opens the sidecar for reading.
Status openDb(const std::string& path, Db& d) {
    // Opened read-only, so reading can never create a sidecar or alter one.
    if (sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return Status::failure(status::InitError, path + ": " + d.error());
    // Waits up to five seconds for a lock held by another connection before a query fails.
    sqlite3_busy_timeout(d.db, 5000);
    // The version table doubles as the mark of a sidecar: if the file is no database or lacks the
    // table, this statement does not compile.
    Statement v(d.db, "SELECT version FROM floppex_sidecar");
    if (!v) return Status::failure(status::ReadError, path + ": not a Floppex sidecar");
    // With kVersion 1, a stored 1 passes and a stored 2 is refused. A table without a row passes
    // too.
    if (v.row() && v.number(0) > kVersion)
        return Status::failure(status::ReadError, path + ": written by a newer Floppex (version " +
                                                      std::to_string(v.number(0)) + ")");
    return {};
}

// Records the three values that factsOf compares. It has to run whenever facts are brought up to
// date with their record, or they would be taken for facts of an earlier state.
void stamp(DiskFacts& f, const DiskRecord& d) {
    f.entryDate = d.entryDate;
    f.updateDate = d.updateDate;
    f.entries = d.files.size();
}

} // namespace

// These names are also what prepare stores in the verdict column, so a changed wording would turn
// verdicts already stored into None.
std::string_view verdictName(Verdict v) {
    switch (v) {
    case Verdict::None:
        return "";
    case Verdict::Verified:
        return "verified";
    case Verdict::Differs:
        return "differs";
    case Verdict::Unknown:
        return "unknown";
    case Verdict::BadDump:
        return "bad dump";
    }
    return "";
}

Verdict verdictFromName(std::string_view name) {
    // None is not in the list because it is the result for an empty or unknown name anyway.
    for (Verdict v : {Verdict::Verified, Verdict::Differs, Verdict::Unknown, Verdict::BadDump})
        if (verdictName(v) == name) return v;
    return Verdict::None;
}

std::string_view damageCauseName(DamageCause c) {
    switch (c) {
    case DamageCause::Missing:
        return "missing";
    case DamageCause::DataError:
        return "data error";
    case DamageCause::Deleted:
        return "deleted";
    case DamageCause::Fill:
        return "bad-sector fill";
    }
    return "missing";
}

std::string_view damageAreaName(DamageArea a) {
    switch (a) {
    case DamageArea::BootSector:
        return "boot sector";
    case DamageArea::Fat:
        return "FAT";
    case DamageArea::Directory:
        return "directory";
    case DamageArea::File:
        return "file";
    case DamageArea::FreeSpace:
        return "free space";
    }
    return "free space";
}

std::string sidecarPath(const std::string& boxPath) {
    return boxPath + ".meta";
}

// "Disk 1  " and "DISK 1" both give "DISK 1", so a title changed in letter case or trailing blanks
// alone still finds its rows.
std::string sidecarKey(std::string_view title) {
    while (!title.empty() && title.back() == ' ')
        title.remove_suffix(1);
    return asciiUpper(title);
}

// Reads the code pages without needing a loaded box. Any failure gives an empty map and is not
// reported here; loadSidecar is the one that sets sidecarProblem.
DiskCodePages readSidecarCodePages(const std::string& boxPath) {
    DiskCodePages pages;
    const std::string path = sidecarPath(boxPath);
    if (!exists(path)) return pages;
    Db d;
    if (!openDb(path, d).ok()) return pages;
    // 0 stands for no code page, as in codePageOf, so those rows are left out; a NULL fails the
    // comparison and is left out as well.
    Statement q(d.db, "SELECT key, code_page FROM disk WHERE code_page <> 0");
    if (!q) return pages;
    while (q.row())
        pages.emplace(q.column(0), static_cast<int>(q.number(1)));
    return pages;
}

// Needs the box's path and disks to be in place already, since rows are attached to the records
// found there. A box without a sidecar ends with no facts and no problem.
void loadSidecar(StorageBox& box) {
    box.facts.clear();
    box.sidecarProblem.clear();
    const std::string path = sidecarPath(box.path);
    if (!exists(path)) return;
    Db d;
    if (Status s = openDb(path, d); !s.ok()) {
        box.sidecarProblem = s.reason;
        return;
    }
    // The file knows disks by title key, while the box keeps facts by serial, which is new for
    // each record made in a run; this map leads from one to the other. Where two titles give the
    // same key, the first disk keeps it.
    std::map<std::string, DiskRecord*> byKey;
    for (const auto& disk : box.disks)
        byKey.emplace(sidecarKey(disk->title.view()), disk.get());
    // Points at facts inside box.facts so that the two queries below can add to them. The pointers
    // hold while more disks are added, because inserting into a std::map does not move its
    // elements.
    std::map<std::string, DiskFacts*> loaded;
    Statement q(d.db, "SELECT key, entry_date, update_date, entries, image_path, image_kind, "
                      "flux_kept, damage_known, code_page, image_size, crc32, md5, sha1, verdict, "
                      "dat_entry, dat_file, verify_note FROM disk");
    if (!q) {
        box.sidecarProblem = path + ": " + d.error();
        return;
    }
    while (q.row()) {
        std::string key = q.column(0);
        auto it = byKey.find(key);
        // Rows of a disk the box does not have are skipped here and stay in the file until the
        // next prepare deletes them.
        if (it == byKey.end()) continue;
        StorageBox::KeptFacts& kept = box.facts[it->second->serial];
        // Equal to the disk's present key, and with changed left false this tells prepare that the
        // stored rows need no rewriting.
        kept.storedKey = key;
        DiskFacts& f = kept.facts;
        f.entryDate = static_cast<PackedDateTime>(q.number(1));
        f.updateDate = static_cast<PackedDateTime>(q.number(2));
        f.entries = static_cast<int>(q.number(3));
        f.imagePath = q.column(4);
        f.imageKind = q.column(5);
        f.fluxKept = q.number(6) != 0;
        f.damageKnown = q.number(7) != 0;
        f.codePage = static_cast<int>(q.number(8));
        f.imageSize = static_cast<std::uint64_t>(q.number(9));
        f.crc32 = q.column(10);
        f.md5 = q.column(11);
        f.sha1 = q.column(12);
        f.verdict = verdictFromName(q.column(13));
        f.datEntry = q.column(14);
        f.datFile = q.column(15);
        f.verifyNote = q.column(16);
        loaded.emplace(key, &f);
    }
    Statement dq(d.db, "SELECT key, area, path, cause, sectors FROM damage ORDER BY key, seq");
    while (dq && dq.row())
        if (auto it = loaded.find(dq.column(0)); it != loaded.end())
            it->second->damage.push_back({areaFromKey(dq.column(1)), dq.column(2),
                                          causeFromKey(dq.column(3)),
                                          static_cast<std::uint32_t>(dq.number(4))});
    // file_crc has no sequence column, so the rowid brings back the order in which prepare
    // inserted the rows.
    Statement cq(d.db, "SELECT key, path, crc, size FROM file_crc ORDER BY key, rowid");
    while (cq && cq.row())
        if (auto it = loaded.find(cq.column(0)); it != loaded.end())
            it->second->fileCrcs.push_back({cq.column(1), static_cast<std::uint32_t>(cq.number(2)),
                                            static_cast<std::uint64_t>(cq.number(3))});
}

namespace {

// The stored database whole, in memory, to be changed there and written back in one piece.
// A write-ahead log or a rollback journal beside it (left by an earlier Floppex, or by one
// that stopped part way) is applied by SQLite first; the copy is a plain database file.
Status loadStored(const std::string& path, Db& d, bool& hadLog) {
    // Passed on to prepare, which then writes a new file even when no row changed, so that commit
    // can remove the logs.
    hadLog = exists(path + "-wal") || exists(path + "-journal");
    sqlite3_int64 size = 0;
    unsigned char* bytes = nullptr;
    if (hadLog) {
        Db file;
        // Opened for writing because SQLite may have to roll back a leftover journal before the
        // contents can be read.
        if (sqlite3_open_v2(path.c_str(), &file.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return Status::failure(status::InitError, path + ": " + file.error());
        sqlite3_busy_timeout(file.db, 5000);
        // Serialising goes through SQLite, so pages that are still in a write-ahead log are part
        // of the copy.
        bytes = sqlite3_serialize(file.db, "main", &size, 0);
        if (!bytes) return Status::failure(status::ReadError, path + ": " + file.error());
    } else {
        Result<std::vector<std::uint8_t>> read = readFileBytes(path);
        if (!read) return Status::failure(status::ReadError, path + ": " + read.status.reason);
        size = static_cast<sqlite3_int64>(read->size());
        // The buffer must come from SQLite's allocator, as the in-memory database takes it over,
        // may resize it and frees it. An empty file still asks for one byte, because a request for
        // none returns null and would pass for lack of memory.
        bytes = static_cast<unsigned char*>(sqlite3_malloc64(read->empty() ? 1 : read->size()));
        if (!bytes) return Status::failure(status::ReadError, path + ": out of memory");
        std::copy(read->begin(), read->end(), bytes);
    }
    // A database kept in write-ahead mode says so at bytes 18 and 19; in memory it is kept
    // in the plain mode, as the file written from it will be.
    if (size >= 20 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
    if (sqlite3_open_v2(":memory:", &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // The buffer still belongs to this function at this point. From sqlite3_deserialize on it
        // is SQLite's, even if that call fails, so the branch below must not free it.
        sqlite3_free(bytes);
        return Status::failure(status::InitError, path + ": " + d.error());
    }
    // RESIZEABLE lets the database grow beyond the size read; without it, inserts that need new
    // pages would fail.
    if (sqlite3_deserialize(d.db, "main", bytes, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
        SQLITE_OK)
        return Status::failure(status::ReadError, path + ": " + d.error());
    return {};
}

// The tables of a new sidecar, or the version check of one read; a newer Floppex's sidecar
// is left alone.
Status prepareSchema(const std::string& path, Db& d) {
    // Every statement of the schema says IF NOT EXISTS, so on an existing sidecar it adds what is
    // absent and leaves the tables and their rows alone.
    if (sqlite3_exec(d.db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Status::failure(status::ReadError,
                               path + ": not a Floppex sidecar (" + d.error() + ")");
    Statement v(d.db, "SELECT version FROM floppex_sidecar");
    if (!v) return Status::failure(status::ReadError, path + ": not a Floppex sidecar");
    if (v.row()) {
        if (v.number(0) > kVersion)
            return Status::failure(status::ReadError, path +
                                                          ": written by a newer Floppex (version " +
                                                          std::to_string(v.number(0)) + ")");
        return {};
    }
    // Reached when the version table has no row, as in a database just created.
    Statement put(d.db, "INSERT INTO floppex_sidecar(version) VALUES (?)");
    put.integer(1, kVersion);
    if (!put.run()) return Status::failure(status::WriteError, path + ": " + d.error());
    return {};
}

} // namespace

// The first half of a save: it works out the new sidecar and leaves the outcome in m_step, without
// changing anything in the box. Errors are not returned; they wait in m_status for commit.
void SidecarWrite::prepare(StorageBox& box) {
    // Drops what an earlier prepare left uncommitted, so the same object can be used again.
    abort();
    m_status = {};
    m_path = sidecarPath(box.path);
    const std::string& path = m_path;
    // Which facts go where: the disks of the box as saved, under their titles now.
    std::set<std::string> keys;
    bool anyChange = false;
    for (const auto& disk : box.disks) {
        keys.insert(sidecarKey(disk->title.view()));
        auto it = box.facts.find(disk->serial);
        // A differing key counts as a change even when the facts are the same: a disk renamed from
        // Games to Tools has storedKey GAMES but now needs TOOLS. Facts never stored have an empty
        // storedKey.
        if (it != box.facts.end() &&
            (it->second.changed || it->second.storedKey != sidecarKey(disk->title.view())))
            anyChange = true;
    }
    const bool present = exists(path);
    // The step is still Nothing, so commit does nothing either, and a box without facts gets no
    // sidecar.
    if (!present && !anyChange) return;
    // Holds until something is found to write or remove. With Keep, commit leaves the file alone
    // but still settles the flags in the box.
    m_step = Step::Keep;

    // The whole database is changed in memory and written back as one new file: a save
    // then waits for the disk once for it, and no journal or log is ever left beside it.
    Db d;
    bool hadLog = false;
    Status opened = present ? loadStored(path, d, hadLog) : Status{};
    if (opened.ok() && !present &&
        sqlite3_open_v2(":memory:", &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
        opened = Status::failure(status::InitError, path + ": " + d.error());
    if (opened.ok()) opened = prepareSchema(path, d);
    if (!opened.ok()) {
        m_step = Step::Failed;
        m_status = opened;
        return;
    }
    // Counted after prepareSchema, so that the comparison further down sees just the rows changed
    // by this save.
    const int changesBefore = sqlite3_total_changes(d.db);
    // The message is taken before the ROLLBACK, which would replace the connection's last error
    // with its own result.
    auto fail = [&]() {
        m_step = Step::Failed;
        m_status = Status::failure(status::WriteError, path + ": " + d.error());
        sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    if (sqlite3_exec(d.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    Statement delDisk(d.db, "DELETE FROM disk WHERE key = ?");
    Statement delDamage(d.db, "DELETE FROM damage WHERE key = ?");
    Statement delCrc(d.db, "DELETE FROM file_crc WHERE key = ?");
    // The tables have no foreign keys between them, so the rows of a disk are deleted from all
    // three here. Deleting a key that has no rows also succeeds.
    auto remove = [&](const std::string& key) {
        delDisk.text(1, key);
        delDamage.text(1, key);
        delCrc.text(1, key);
        return delDisk.run() && delDamage.run() && delCrc.run();
    };
    // Disks no longer in the box take their facts with them.
    {
        // The keys are collected first, so that no row is deleted from the table while the SELECT
        // is still walking through it.
        std::vector<std::string> gone;
        Statement all(d.db, "SELECT key FROM disk");
        while (all && all.row())
            if (!keys.count(all.column(0))) gone.push_back(all.column(0));
        for (const std::string& key : gone)
            if (!remove(key)) return fail();
    }
    Statement putDisk(d.db, "INSERT INTO disk(key, title, entry_date, update_date, entries, "
                            "image_path, image_kind, flux_kept, damage_known, code_page, "
                            "image_size, crc32, md5, sha1, verdict, dat_entry, dat_file, "
                            "verify_note) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Statement putDamage(
        d.db, "INSERT INTO damage(key, seq, area, path, cause, sectors) VALUES (?,?,?,?,?,?)");
    Statement putCrc(d.db, "INSERT INTO file_crc(key, path, crc, size) VALUES (?,?,?,?)");
    if (!putDisk || !putDamage || !putCrc) return fail();
    for (const auto& disk : box.disks) {
        auto it = box.facts.find(disk->serial);
        if (it == box.facts.end()) continue;
        const StorageBox::KeptFacts& kept = it->second;
        const std::string key = sidecarKey(disk->title.view());
        // Rows already stored under the right key are left as they are, which lets a save without
        // changes end with the change counter where it was.
        if (!kept.changed && kept.storedKey == key) continue;
        if (!kept.storedKey.empty() && kept.storedKey != key && !remove(kept.storedKey))
            return fail();
        // The key is the primary key of disk, so the INSERT below would fail on a row left there;
        // old damage and CRC rows would otherwise mix with the new ones.
        if (!remove(key)) return fail();
        // The box's own facts are stamped when the sidecar is in place (commit).
        DiskFacts f = kept.facts;
        // Facts written again just for a new title keep their old stamp. Stamping them too would
        // make facts that no longer fit the record look current.
        if (kept.changed) stamp(f, *disk);
        putDisk.text(1, key);
        putDisk.blob(2, disk->title.view());
        putDisk.integer(3, f.entryDate);
        putDisk.integer(4, f.updateDate);
        putDisk.integer(5, f.entries);
        putDisk.text(6, f.imagePath);
        putDisk.text(7, f.imageKind);
        putDisk.integer(8, f.fluxKept);
        putDisk.integer(9, f.damageKnown);
        putDisk.integer(10, f.codePage);
        // SQLite integers are signed 64-bit; loadSidecar casts back, which restores the same
        // unsigned value.
        putDisk.integer(11, static_cast<std::int64_t>(f.imageSize));
        putDisk.text(12, f.crc32);
        putDisk.text(13, f.md5);
        putDisk.text(14, f.sha1);
        putDisk.text(15, verdictName(f.verdict));
        putDisk.text(16, f.datEntry);
        putDisk.text(17, f.datFile);
        putDisk.text(18, f.verifyNote);
        if (!putDisk.run()) return fail();
        int seq = 0;
        for (const DiskDamage& dm : f.damage) {
            putDamage.text(1, key);
            // Numbered from 0 for each disk; loadSidecar sorts by it to restore the order of the
            // list.
            putDamage.integer(2, seq++);
            putDamage.text(3, areaKey(dm.area));
            putDamage.blob(4, dm.path);
            putDamage.text(5, causeKey(dm.cause));
            putDamage.integer(6, dm.sectors);
            if (!putDamage.run()) return fail();
        }
        for (const FileCrc& c : f.fileCrcs) {
            putCrc.text(1, key);
            putCrc.blob(2, c.path);
            putCrc.integer(3, c.crc);
            putCrc.integer(4, static_cast<std::int64_t>(c.size));
            if (!putCrc.run()) return fail();
        }
    }
    if (sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    // A sidecar that holds what it held already is not written again.
    if (present && !hadLog && sqlite3_total_changes(d.db) == changesBefore) return;

    // Written over the sidecar as one new file, or the sidecar removed when it keeps no
    // disk's facts.
    Statement count(d.db, "SELECT count(*) FROM disk");
    // The version row alone is not worth a file, so a sidecar without disk rows is removed rather
    // than written.
    if (count && count.row() && count.number(0) == 0) {
        m_step = Step::Remove;
        return;
    }
    sqlite3_int64 size = 0;
    // Returns a separate buffer from SQLite's allocator, which is released below before the status
    // is checked, so that success and failure both free it.
    unsigned char* bytes = sqlite3_serialize(d.db, "main", &size, 0);
    if (!bytes) return fail();
    Status s = m_file.open(path);
    if (s.ok())
        s = m_file.write(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size)));
    sqlite3_free(bytes);
    if (!s.ok()) {
        m_step = Step::Failed;
        m_status = Status::failure(s.code, path + ": " + s.reason);
        return;
    }
    // Set last, once the whole content has been handed to m_file; an error on the way has already
    // set Failed.
    m_step = Step::Write;
}

void SidecarWrite::flushAlong(DirectorySyncs& syncs) {
    // No other step has sidecar content waiting in m_file.
    if (m_step == Step::Write) syncs.flushAlong(m_file);
}

Status SidecarWrite::commit(StorageBox& box, DirectorySyncs* later) {
    // Taking the step out means a second commit finds Nothing and returns success without touching
    // the file or the box.
    const Step step = std::exchange(m_step, Step::Nothing);
    if (step == Step::Nothing) return {};
    // Holds the error of a failed prepare, which matches neither branch below and is returned from
    // here.
    Status s = m_status;
    if (step == Step::Remove) {
        // A file that is already gone is the result wanted, so ENOENT is no error.
        if (::unlink(m_path.c_str()) != 0 && errno != ENOENT)
            s = Status::failure(status::AccessError, m_path + ": " + errorText(errno));
    } else if (step == Step::Write) {
        s = m_file.commit(later);
        if (!s.ok()) s.reason = m_path + ": " + s.reason;
    }
    if (!s.ok()) {
        // Returning here leaves the changed flags and stored keys as they were, so the next save
        // tries the same facts again.
        box.sidecarProblem = s.reason;
        return s;
    }
    // The log files an earlier writer left go with the old file.
    if (step != Step::Keep)
        for (const char* end : {"-wal", "-shm", "-journal"})
            ::unlink((m_path + end).c_str());
    for (const auto& disk : box.disks)
        if (auto it = box.facts.find(disk->serial); it != box.facts.end()) {
            // The same rule as in prepare, now applied to the box's own facts, so that memory and
            // file carry the same stamps.
            if (it->second.changed) stamp(it->second.facts, *disk);
            it->second.changed = false;
            // From here on the facts count as stored under the present title, and a later rename
            // shows up as a difference from this key.
            it->second.storedKey = sidecarKey(disk->title.view());
        }
    box.sidecarProblem.clear();
    return {};
}

void SidecarWrite::abort() {
    m_file.abort();
    m_step = Step::Nothing;
}

// Both halves in one call. The outcome of prepare needs no check in between, because commit
// returns its error.
Status syncSidecar(StorageBox& box, DirectorySyncs* later) {
    SidecarWrite write;
    write.prepare(box);
    return write.commit(box, later);
}

// Gives the facts only while they fit the record: stamped with 12 entries, they are withheld once
// the disk has 13, even if the dates are equal. They stay in box.facts all the same.
const DiskFacts* factsOf(const StorageBox& box, const DiskRecord& disk) {
    auto it = box.facts.find(disk.serial);
    if (it == box.facts.end()) return nullptr;
    const DiskFacts& f = it->second.facts;
    // A box read with its headers alone has no entries to count.
    if (f.entryDate != disk.entryDate || f.updateDate != disk.updateDate ||
        (!box.headersOnly && f.entries != disk.files.size()))
        return nullptr;
    return &f;
}

// Skips the stamp check on purpose: the code page stays in force when the other facts no longer
// fit, just as changeFacts carries it over.
int codePageOf(const StorageBox& box, const DiskRecord& disk) {
    auto it = box.facts.find(disk.serial);
    return it == box.facts.end() ? 0 : it->second.facts.codePage;
}

// The way to edit facts: it creates them if there are none, and marks and stamps them before the
// caller has set anything. The next prepare then writes them, and factsOf returns them at once.
DiskFacts& changeFacts(StorageBox& box, const DiskRecord& disk) {
    StorageBox::KeptFacts& kept = box.facts[disk.serial];
    // Facts of a record another program changed start anew, but for the disk's code page.
    if (!factsOf(box, disk)) {
        // Saved before the reset, which sets every field back to its default. For a disk without
        // earlier facts this just carries over the default value.
        const int codePage = kept.facts.codePage;
        kept.facts = DiskFacts{};
        kept.facts.codePage = codePage;
    }
    kept.changed = true;
    stamp(kept.facts, disk);
    return kept.facts;
}

} // namespace floppex
