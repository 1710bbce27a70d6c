// Checksums of images and their files, and the judgement of each dump against the DATs.
#include "diskread/verify.h"

#include "catalogue/records.h"
#include "catalogue/sidecar.h"
#include "diskread/titles.h"
#include "platform/asciicase.h"
#include "platform/atomicfile.h"
#include "platform/charset.h"
#include "platform/fatimage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace floppex {

namespace {

// Hashes disk images and the files on them, looks the results up in an index of DAT entries, and
// derives verdicts, set listings and title offers. verifyBox drives it: hashImages reads the
// images on worker threads, then a single thread writes the checksums into each disk's facts, has
// verifyDump judge them, and gathers the sets. The workers share only counters, a stop flag and
// the pre-sized result vector. Verdicts point into the index, so it must outlive them and gain no
// entries meanwhile.
std::string crcSizeKey(std::uint32_t crc, std::uint64_t size) {
    return crc32Text(crc) + ":" + std::to_string(size);
}

// The last part of a DOS or DAT path, the way names are compared: letter case aside.
std::string baseName(std::string_view path) {
    // Both separators count, since DOS paths use "\" and DAT names may use "/": "\GAME\start.exe"
    // and "game/START.EXE" both give "START.EXE". A path without a separator is taken whole.
    std::size_t at = path.find_last_of("\\/");
    return asciiUpper(at == std::string_view::npos ? path : path.substr(at + 1));
}

void fileCrcs(Volume& v, const std::string& path, int depth, std::vector<FileCrc>& out) {
    std::vector<DirEntry> entries;
    v.list(path, entries);
    std::vector<std::uint8_t> bytes;
    for (const DirEntry& e : entries) {
        if (e.attribute & attr::VolumeLabel) continue;
        if (e.attribute & attr::Directory) {
            // The depth limit ends the recursion on a damaged image whose directories lead back
            // into themselves. The path passed down must end in a backslash, because names are
            // appended to it directly.
            if (depth < 32) fileCrcs(v, path + e.name + "\\", depth + 1, out);
            continue;
        }
        auto f = v.open(path, e.name);
        if (!f) continue;
        bytes.resize(static_cast<std::size_t>(f->size()));
        // Shrinks the buffer to what was really read, so after a short read the CRC and the
        // recorded size both cover just those bytes.
        bytes.resize(f->readAt(0, bytes.data(), bytes.size()));
        out.push_back({path + e.name, crc32Of(bytes), bytes.size()});
    }
}

} // namespace

void DatIndex::add(const DatFile& dat, const std::string& fileName) {
    for (const DatEntry& e : dat.entries) {
        // The maps hold positions rather than pointers because m_entries may move its elements as
        // it grows. Pointers handed out by the lookups do not survive a later add for the same
        // reason.
        const std::size_t i = m_entries.size();
        m_entries.push_back({e, dat.name.empty() ? fileName : dat.name});
        for (const DatRom& r : e.roms) {
            // Absent checksums are not stored: under an empty key, entries lacking a SHA-1 would
            // match any image whose SHA-1 is empty too.
            if (!r.sha1.empty()) m_sha1.emplace(r.sha1, i);
            if (!r.md5.empty()) m_md5.emplace(r.md5, i);
            // CRC32 with size identifies a whole image in byChecksums; CRC32 alone, stored next,
            // is the looser key that byFile uses.
            if (r.crc32 && r.size) m_crcSize.emplace(crcSizeKey(*r.crc32, *r.size), i);
            if (r.crc32) m_crc.emplace(*r.crc32, i);
            m_names.emplace(baseName(r.name), i);
        }
    }
}

std::vector<const DatIndex::Entry*> DatIndex::byChecksums(const Checksums& c) const {
    // A multimap keeps equal keys in insertion order, so the entry added first comes first in the
    // result; verifyDump relies on this when it takes the front one.
    auto collect = [this](const auto& map, const auto& key) {
        std::vector<const Entry*> out;
        auto [a, b] = map.equal_range(key);
        for (auto it = a; it != b; ++it)
            out.push_back(&m_entries[it->second]);
        return out;
    };
    // Each weaker key is tried only when the stronger one finds nothing, so a CRC32 match never
    // competes with a SHA-1 match.
    if (auto v = collect(m_sha1, c.sha1); !v.empty()) return v;
    if (auto v = collect(m_md5, c.md5); !v.empty()) return v;
    return collect(m_crcSize, crcSizeKey(c.crc32, c.size));
}

std::vector<const DatIndex::Entry*> DatIndex::byFile(const FileCrc& f) const {
    // The set merges an entry found by both name and CRC32, so one file adds at most one point to
    // its score in verifyDump.
    std::set<std::size_t> found;
    auto [a, b] = m_names.equal_range(baseName(f.path));
    for (auto it = a; it != b; ++it)
        found.insert(it->second);
    auto [c, d] = m_crc.equal_range(f.crc);
    for (auto it = c; it != d; ++it)
        found.insert(it->second);
    std::vector<const Entry*> out;
    out.reserve(found.size());
    for (std::size_t i : found)
        out.push_back(&m_entries[i]);
    return out;
}

ImageHashes hashImage(const std::string& path) {
    ImageHashes h;
    Result<std::vector<std::uint8_t>> bytes = readFileBytes(path);
    if (!bytes) {
        h.problem = bytes.status.text();
        return h;
    }
    h.read = true;
    // Must come before the bytes are moved into the volume below. An image that does not open as
    // FAT still counts as read; its file list just stays empty.
    h.image = checksumsOf(*bytes);
    // The files of the image from the bytes just read: the image is read once.
    if (auto v = FatImageVolume::openBytes(path, std::move(*bytes)))
        fileCrcs(**v, "\\", 0, h.files);
    return h;
}

Status addDatFile(DatIndex& index, const std::string& path) {
    Result<std::vector<std::uint8_t>> bytes = readFileBytes(path);
    // A failed read carries its status into dat, so the single test below returns the reason for
    // either failure.
    Result<DatFile> dat = bytes ? parseDatFile(*bytes) : Result<DatFile>(bytes.status);
    if (!dat) return dat.status;
    const std::size_t slash = path.find_last_of('/');
    index.add(*dat, slash == std::string::npos ? path : path.substr(slash + 1));
    return {};
}

std::vector<ImageHashes> hashImages(const std::vector<std::string>& paths, int jobs,
                                    const HashProgress& progress, bool* cancelled) {
    using namespace std::chrono_literals;
    std::vector<ImageHashes> out(paths.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex m;
    std::condition_variable changed;
    auto work = [&] {
        // Each worker claims the next index atomically, so no two hash the same image, and each
        // writes only its own element of out, which needs no lock because the vector is never
        // resized. After stop, an index just claimed is given up unread and its result stays at
        // the defaults.
        for (std::size_t i = next++; i < paths.size() && !stop; i = next++) {
            out[i] = hashImage(paths[i]);
            {
                std::lock_guard lock(m);
                ++done;
            }
            changed.notify_one();
        }
    };
    // At least one worker even for jobs of 0 or no paths, and never more workers than paths when
    // there are any: 8 jobs for 3 images give 3.
    const int n = std::max(1, std::min<int>(jobs, static_cast<int>(paths.size())));
    std::vector<std::thread> pool;
    // Without progress the calling thread is one of the workers; with it, it reports.
    for (int i = progress ? 0 : 1; i < n; ++i)
        pool.emplace_back(work);
    if (!progress) {
        work();
    } else {
        std::unique_lock lock(m);
        for (;;) {
            // The timeout matters: a notification sent while progress runs is missed, as nobody is
            // waiting then, and the new count is picked up at most about 100 ms later.
            changed.wait_for(lock, 100ms);
            const std::size_t d = done;
            // Released during the callback, or workers finishing an image would block on the mutex
            // until it returned.
            lock.unlock();
            const bool goOn = progress(d, paths.size());
            lock.lock();
            if (!goOn) {
                stop = true;
                break;
            }
            if (d == paths.size()) break;
        }
    }
    // The workers use this function's locals by reference, so all must have ended before it
    // returns, after a stop as well.
    for (std::thread& t : pool)
        t.join();
    if (cancelled) *cancelled = stop;
    return out;
}

Verification verifyDump(const DatIndex& index, const Checksums& image,
                        const std::vector<FileCrc>& files) {
    Verification v;
    if (auto whole = index.byChecksums(image); !whole.empty()) {
        // When several entries share the checksum, the one added to the index first decides.
        v.entry = whole.front();
        v.verdict = v.entry->entry.badDump() ? Verdict::BadDump : Verdict::Verified;
        if (v.verdict == Verdict::BadDump) v.note = "the DAT lists this dump as a bad dump";
        return v;
    }
    // By the files: the entry whose roms the disk's files match most; it is the dump when
    // every one of them matches by name and CRC32.
    std::map<const DatIndex::Entry*, int> score;
    for (const FileCrc& f : files)
        for (const DatIndex::Entry* e : index.byFile(f))
            ++score[e];
    const DatIndex::Entry* best = nullptr;
    int bestScore = 0;
    for (const auto& [e, s] : score)
        if (s > bestScore || (s == bestScore && best && e->entry.name < best->entry.name)) {
            best = e;
            bestScore = s;
        }
    // No file matched any entry by name or CRC32: the verdict stays Unknown and entry stays null.
    if (!best) return v;
    v.entry = best;
    std::vector<std::string> differ, missing;
    for (const DatRom& r : best->entry.roms) {
        const std::string name = baseName(r.name);
        auto same = std::find_if(files.begin(), files.end(),
                                 [&](const FileCrc& f) { return baseName(f.path) == name; });
        if (same == files.end())
            missing.push_back(r.name);
        else if (!r.crc32 || *r.crc32 != same->crc || (r.size && *r.size != same->size))
            differ.push_back(r.name);
    }
    // Only the roms of the entry are checked, so extra files on the disk do not prevent a match.
    if (differ.empty() && missing.empty() && !best->entry.roms.empty()) {
        v.verdict = best->entry.badDump() ? Verdict::BadDump : Verdict::Verified;
        if (v.verdict == Verdict::BadDump) v.note = "the DAT lists this dump as a bad dump";
        return v;
    }
    v.verdict = Verdict::Differs;
    auto list = [](const std::vector<std::string>& names) {
        std::string s;
        for (const std::string& n : names)
            s += (s.empty() ? "" : ", ") + n;
        return s;
    };
    // With both kinds the note reads "differ: A.EXE, B.DAT; missing: C.TXT".
    if (!differ.empty()) v.note = "differ: " + list(differ);
    if (!missing.empty())
        v.note += (v.note.empty() ? "" : "; ") + std::string("missing: ") + list(missing);
    return v;
}

std::optional<DiskOfSet> diskOfSet(std::string_view name) {
    const std::string_view tag = "(Disk ";
    std::size_t at = name.find(tag);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t close = name.find(')', at);
    if (close == std::string_view::npos) return std::nullopt;
    // For "(Disk 2 of 3)" the closing bracket lies 12 characters after at; less the 6 of the tag,
    // that leaves the 6 characters "2 of 3".
    std::string_view inside = name.substr(at + tag.size(), close - at - tag.size());
    std::size_t of = inside.find(" of ");
    if (of == std::string_view::npos) return std::nullopt;
    DiskOfSet d;
    // std::stoi throws when no number is there or it does not fit an int; such a name is simply
    // not a disk of a set.
    try {
        d.number = std::stoi(std::string(inside.substr(0, of)));
        d.count = std::stoi(std::string(inside.substr(of + 4)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Refuses "0 of 3" and "4 of 3". The upper bound also limits verifyBox, which searches the
    // index for each missing number up to the count.
    if (d.number < 1 || d.count < d.number || d.count > 999) return std::nullopt;
    // The flags after the disk number ("[b]", "[a2]") are the one dump's, not the set's.
    std::string set(name.substr(0, at));
    while (!set.empty() && set.back() == ' ')
        set.pop_back();
    d.set = set;
    return d;
}

std::string titleFromDatName(std::string_view datName) {
    // A disk of a set keeps its number: "Game (1990)(Maker)(Disk 2 of 3)" is "Game (2/3)".
    if (auto part = diskOfSet(datName)) {
        // Keeps only the text before the first " (", dropping year and maker; without one, find
        // gives npos and the whole set name stays.
        std::string base = part->set.substr(0, part->set.find(" ("));
        const std::string number =
            " (" + std::to_string(part->number) + "/" + std::to_string(part->count) + ")";
        std::string cp = utf8ToCp1252(base);
        // The number is kept whole and the name gives way: " (2/3)" takes 6 of a title's 20
        // characters, leaving 14. Cutting after the conversion to Windows-1252, one byte per
        // character, cannot split a character.
        const std::size_t room =
            DiskTitle::maxChars > number.size() ? DiskTitle::maxChars - number.size() : 0;
        if (cp.size() > room) cp.resize(room);
        return DiskTitle(cp + number).str();
    }
    return DiskTitle(utf8ToCp1252(datName)).str();
}

BoxVerification verifyBox(StorageBox& box, const DatIndex& index, int jobs,
                          const HashProgress& progress) {
    BoxVerification out;
    std::vector<std::string> paths;
    for (const auto& d : box.disks) {
        const DiskFacts* f = factsOf(box, *d);
        if (!f || f->imagePath.empty()) {
            ++out.notFromImages;
            continue;
        }
        // Pushed together with its path, so disks[i], paths[i] and later hashes[i] belong to the
        // same disk. The record stays owned by box.
        out.disks.push_back({d.get(), false, {}, {}});
        paths.push_back(f->imagePath);
    }
    std::vector<ImageHashes> hashes = hashImages(paths, jobs, progress, &out.cancelled);
    // Leaves before any facts are touched; the disks already listed remain unjudged.
    if (out.cancelled) return out;

    struct SetSeen {
        int count = 0;
        std::set<int> have;
    };
    std::map<std::string, SetSeen> sets;
    for (std::size_t i = 0; i < out.disks.size(); ++i) {
        BoxVerification::Disk& disk = out.disks[i];
        DiskRecord& d = *disk.disk;
        DiskFacts& f = changeFacts(box, d);
        if (hashes[i].read) {
            f.imageSize = hashes[i].image.size;
            f.crc32 = crc32Text(hashes[i].image.crc32);
            f.md5 = hashes[i].image.md5;
            f.sha1 = hashes[i].image.sha1;
            f.fileCrcs = hashes[i].files;
        } else if (f.sha1.empty()) {
            disk.problem = "image " + f.imagePath + ": " + hashes[i].problem;
            continue;
        }
        // Built from the facts, not from hashes[i], so fresh and kept checksums take the same
        // route; the CRC32 is kept as hexadecimal text and turned back into a number here.
        Checksums image{f.imageSize,
                        static_cast<std::uint32_t>(std::strtoul(f.crc32.c_str(), nullptr, 16)),
                        f.md5, f.sha1};
        disk.judged = true;
        disk.result = verifyDump(index, image, f.fileCrcs);
        const Verification& v = disk.result;
        f.verdict = v.verdict;
        f.datEntry = v.entry ? v.entry->entry.name : "";
        f.datFile = v.entry ? v.entry->datFile : "";
        f.verifyNote = v.note;
        if (!v.entry) continue;
        if (auto part = diskOfSet(v.entry->entry.name)) {
            SetSeen& seen = sets[part->set];
            // If entries disagree on the size of a set, the largest counts: "1 of 3" and "2 of 4"
            // make a set of 4. Disks that merely come nearest to an entry are counted as present
            // too.
            seen.count = std::max(seen.count, part->count);
            seen.have.insert(part->number);
        }
        // A title is offered only when the entry was matched fully, bad dumps included; the
        // nearest entry of a differing disk is not enough.
        if (v.verdict != Verdict::Differs) {
            std::string offered = titleFromDatName(v.entry->entry.name);
            if (!sameTitle(offered, d.title.view())) out.offers.push_back({&d, offered});
        }
    }
    // The sets of several disks, with the disks the box lacks named from the DATs.
    for (const auto& [name, seen] : sets) {
        std::string have, missing;
        for (int n = 1; n <= seen.count; ++n) {
            if (seen.have.count(n)) {
                have += (have.empty() ? "" : ", ") + std::to_string(n);
                continue;
            }
            // The plain "(Disk 2 of 3)" remains when no entry in the index names that disk;
            // otherwise the first entry of the same set and number replaces it.
            std::string listed =
                "(Disk " + std::to_string(n) + " of " + std::to_string(seen.count) + ")";
            for (const auto& e : index.entries())
                if (auto part = diskOfSet(e.entry.name);
                    part && part->set == name && part->number == n) {
                    listed = e.entry.name;
                    break;
                }
            missing += (missing.empty() ? "" : "; ") + listed;
        }
        std::string line = "Set " + name;
        line += ": disks " + have;
        line += " of " + std::to_string(seen.count);
        if (!missing.empty()) line += "; missing: " + missing;
        out.sets.push_back(std::move(line));
    }
    return out;
}

std::string verificationLine(const BoxVerification::Disk& d) {
    const std::string title = cp1252ToUtf8(d.disk->title.view());
    // The two tabs leave the DAT entry column empty, so the problem lands in the same fourth
    // column as the note of a judged disk.
    if (!d.judged) return title + "\tnot verified\t\t" + d.problem;
    const Verification& v = d.result;
    return title + "\t" + std::string(verdictName(v.verdict)) + "\t" +
           (v.entry ? v.entry->entry.name : "") + "\t" + v.note;
}

} // namespace floppex
