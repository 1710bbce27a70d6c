// Checksums of images and their files, and the judgement of each dump against the DATs.
#include "diskread/verify.h"

#include "catalogue/records.h"
#include "platform/asciicase.h"
#include "platform/atomicfile.h"
#include "platform/charset.h"
#include "platform/fatimage.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

namespace floppex {

namespace {

std::string crcSizeKey(std::uint32_t crc, std::uint64_t size) {
    return crc32Text(crc) + ":" + std::to_string(size);
}

// The last part of a DOS or DAT path, the way names are compared: letter case aside.
std::string baseName(std::string_view path) {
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
            if (depth < 32) fileCrcs(v, path + e.name + "\\", depth + 1, out);
            continue;
        }
        auto f = v.open(path, e.name);
        if (!f) continue;
        bytes.resize(static_cast<std::size_t>(f->size()));
        bytes.resize(f->readAt(0, bytes.data(), bytes.size()));
        out.push_back({path + e.name, crc32Of(bytes), bytes.size()});
    }
}

} // namespace

void DatIndex::add(const DatFile& dat, const std::string& fileName) {
    for (const DatEntry& e : dat.entries) {
        const std::size_t i = m_entries.size();
        m_entries.push_back({e, dat.name.empty() ? fileName : dat.name});
        for (const DatRom& r : e.roms) {
            if (!r.sha1.empty()) m_sha1.emplace(r.sha1, i);
            if (!r.md5.empty()) m_md5.emplace(r.md5, i);
            if (r.crc32 && r.size) m_crcSize.emplace(crcSizeKey(*r.crc32, *r.size), i);
            if (r.crc32) m_crc.emplace(*r.crc32, i);
            m_names.emplace(baseName(r.name), i);
        }
    }
}

std::vector<const DatIndex::Entry*> DatIndex::byChecksums(const Checksums& c) const {
    auto collect = [this](const auto& map, const auto& key) {
        std::vector<const Entry*> out;
        auto [a, b] = map.equal_range(key);
        for (auto it = a; it != b; ++it)
            out.push_back(&m_entries[it->second]);
        return out;
    };
    if (auto v = collect(m_sha1, c.sha1); !v.empty()) return v;
    if (auto v = collect(m_md5, c.md5); !v.empty()) return v;
    return collect(m_crcSize, crcSizeKey(c.crc32, c.size));
}

std::vector<const DatIndex::Entry*> DatIndex::byFile(const FileCrc& f) const {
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
    h.image = checksumsOf(*bytes);
    // The files of the image from the bytes just read: the image is read once.
    if (auto v = FatImageVolume::openBytes(path, std::move(*bytes)))
        fileCrcs(**v, "\\", 0, h.files);
    return h;
}

std::vector<ImageHashes> hashImages(const std::vector<std::string>& paths, int jobs) {
    std::vector<ImageHashes> out(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++)
            out[i] = hashImage(paths[i]);
    };
    const int n = std::max(1, std::min<int>(jobs, static_cast<int>(paths.size())));
    std::vector<std::thread> pool;
    for (int i = 1; i < n; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return out;
}

Verification verifyDump(const DatIndex& index, const Checksums& image,
                        const std::vector<FileCrc>& files) {
    Verification v;
    if (auto whole = index.byChecksums(image); !whole.empty()) {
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
    std::string_view inside = name.substr(at + tag.size(), close - at - tag.size());
    std::size_t of = inside.find(" of ");
    if (of == std::string_view::npos) return std::nullopt;
    DiskOfSet d;
    try {
        d.number = std::stoi(std::string(inside.substr(0, of)));
        d.count = std::stoi(std::string(inside.substr(of + 4)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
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
        std::string base = part->set.substr(0, part->set.find(" ("));
        const std::string number =
            " (" + std::to_string(part->number) + "/" + std::to_string(part->count) + ")";
        std::string cp = utf8ToCp1252(base);
        const std::size_t room =
            DiskTitle::maxChars > number.size() ? DiskTitle::maxChars - number.size() : 0;
        if (cp.size() > room) cp.resize(room);
        return DiskTitle(cp + number).str();
    }
    return DiskTitle(utf8ToCp1252(datName)).str();
}

} // namespace floppex
