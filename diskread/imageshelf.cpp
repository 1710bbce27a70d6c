// Listing a shelf, reading its images with a pool of workers, and giving the disks titles
// that no other disk of the box has.
#include "diskread/imageshelf.h"

#include "diskread/scanfacts.h"
#include "diskread/titles.h"
#include "diskread/volumelabel.h"
#include "platform/charset.h"
#include "platform/fatimage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace floppex {

namespace fs = std::filesystem;

namespace {

bool isHidden(const fs::path& p) {
    std::string name = p.filename().string();
    return !name.empty() && name[0] == '.';
}

void listFolder(const fs::path& dir, const std::string& relative, ShelfDepth depth,
                std::set<fs::path>& entered, ShelfListing& out) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) {
        out.unreadable.push_back({relative, ec.message()});
        return;
    }
    for (; it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (isHidden(p)) continue;
        std::string rel = (relative.empty() ? "" : relative + "/") + p.filename().string();
        std::error_code sec;
        fs::file_status st = fs::status(p, sec); // follows links
        if (sec) {
            out.unreadable.push_back({rel, sec.message()});
            continue;
        }
        if (fs::is_regular_file(st)) {
            out.files.push_back({p.string(), rel});
        } else if (fs::is_directory(st) && depth == ShelfDepth::Recursive) {
            // A link back to a folder listed already would list it again, or without end.
            fs::path real = fs::canonical(p, sec);
            if (sec) {
                out.unreadable.push_back({rel, sec.message()});
                continue;
            }
            if (entered.insert(real).second) listFolder(p, rel, depth, entered, out);
        }
    }
    if (ec) out.unreadable.push_back({relative, ec.message()});
}

// What a scan would have shown, kept for the caller: each worker has one of its own.
class CollectingPort : public UserInterfacePort {
public:
    Answer messageBox(const MessageRequest& r) override {
        shown.push_back(r);
        return r.buttons == Buttons::Ok || r.buttons == Buttons::OkCancel ? Answer::Ok : Answer::No;
    }
    std::vector<MessageRequest> shown;
};

std::string withoutControls(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return text;
}

// FatImageVolume names the file in front of its reasons; the shelf names it already.
std::string reasonWithoutPath(const std::string& reason, const std::string& path) {
    std::string prefix = path + ": ";
    return reason.compare(0, prefix.size(), prefix) == 0 ? reason.substr(prefix.size()) : reason;
}

ShelfImage readImage(const ShelfFile& file, const ShelfOptions& options) {
    ShelfImage image;
    image.file = file;
    auto opened = FatImageVolume::open(file.path);
    if (!opened) {
        image.skipReason = reasonWithoutPath(opened.status.text(), file.path);
        return image;
    }
    Volume& volume = **opened;
    CollectingPort port;
    ScanOptions scan;
    scan.archives = options.archives;
    image.disk = scanDisk(volume, "", options.homeDir, scan, port, &image.report);
    image.disk->entryDate = image.disk->updateDate = options.stamp;
    if (options.titles == ShelfTitles::Label) {
        VolumeLabelText label = readVolumeLabel(volume);
        image.wantedTitle = withoutControls(
            DiskTitle(
                titleFromLabel(label.found ? std::optional<std::string>(label.text) : std::nullopt))
                .str());
    } else {
        image.wantedTitle = titleFromFileName(fs::path(file.path).filename().string());
    }
    image.messages = std::move(port.shown);
    return image;
}

ShelfImage readImageSafely(const ShelfFile& file, const ShelfOptions& options) {
    try {
        return readImage(file, options);
    } catch (const std::exception& e) {
        // Out of memory on one image is no reason to lose the others.
        ShelfImage image;
        image.file = file;
        image.skipReason = e.what();
        return image;
    }
}

// Titles compared as Add compares them: letter case aside, and blanks at the end too, since
// a title from a label carries them.
std::string titleKey(std::string_view title) {
    while (!title.empty() && title.back() == ' ')
        title.remove_suffix(1);
    return asciiUpper(title);
}

} // namespace

ShelfListing listShelf(const std::string& dir, ShelfDepth depth) {
    ShelfListing out;
    std::error_code ec;
    fs::path root(dir);
    if (!fs::is_directory(root, ec)) {
        out.status =
            Status::failure(status::InitError, dir + ": " + (ec ? ec.message() : "not a folder"));
        return out;
    }
    fs::directory_iterator probe(root, ec);
    if (ec) {
        out.status = Status::failure(status::InitError, dir + ": " + ec.message());
        return out;
    }
    std::set<fs::path> entered;
    entered.insert(fs::canonical(root, ec));
    listFolder(root, "", depth, entered, out);
    std::sort(out.files.begin(), out.files.end(),
              [](const ShelfFile& a, const ShelfFile& b) { return a.relative < b.relative; });
    std::sort(out.unreadable.begin(), out.unreadable.end(),
              [](const ShelfSkip& a, const ShelfSkip& b) { return a.relative < b.relative; });
    return out;
}

int defaultShelfJobs() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

ShelfRead readShelf(std::span<const ShelfFile> files, const ShelfOptions& options,
                    const ShelfProgressCallback& progress) {
    using namespace std::chrono_literals;
    ShelfRead out;
    const int total = static_cast<int>(files.size());
    out.images.resize(files.size());
    auto report = [&](int done, int last) {
        if (!progress) return true;
        std::string_view current =
            last >= 0 ? std::string_view(files[static_cast<std::size_t>(last)].relative) : "";
        return progress({done, total, current});
    };

    int jobs = std::min(options.jobs > 0 ? options.jobs : defaultShelfJobs(), std::max(total, 1));
    if (jobs <= 1) {
        for (int i = 0; i < total; ++i) {
            out.images[static_cast<std::size_t>(i)] =
                readImageSafely(files[static_cast<std::size_t>(i)], options);
            if (!report(i + 1, i)) {
                out.cancelled = true;
                break;
            }
        }
        return out;
    }

    // Each worker takes the next file and fills that file's own slot of out.images; the
    // slots are looked at only after every worker has ended.
    std::atomic<int> next{0};
    std::atomic<bool> cancel{false};
    std::mutex m;
    std::condition_variable changed;
    int done = 0, last = -1;
    auto work = [&] {
        for (;;) {
            if (cancel.load(std::memory_order_relaxed)) return;
            int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= total) return;
            out.images[static_cast<std::size_t>(i)] =
                readImageSafely(files[static_cast<std::size_t>(i)], options);
            {
                std::lock_guard lock(m);
                ++done;
                last = i;
            }
            changed.notify_one();
        }
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(static_cast<std::size_t>(jobs));
        for (int j = 0; j < jobs; ++j)
            workers.emplace_back(work);
        std::unique_lock lock(m);
        for (;;) {
            changed.wait_for(lock, 100ms);
            int d = done, l = last;
            lock.unlock();
            bool goOn = report(d, l);
            lock.lock();
            // A cancel is the user's word even when the last image came in meanwhile.
            if (!goOn) {
                cancel = true;
                break;
            }
            if (d == total) break;
        }
        lock.unlock();
    } // the workers end their current image and are joined here
    out.cancelled = cancel.load();
    return out;
}

std::string titleFromFileName(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos && dot > 0) fileName = fileName.substr(0, dot);
    return DiskTitle(withoutControls(utf8ToCp1252(fileName))).str();
}

std::string titleFromFolderName(std::string_view folderName) {
    return DiskTitle(withoutControls(utf8ToCp1252(folderName))).str();
}

std::string uniqueTitle(std::string_view wanted,
                        const std::function<bool(std::string_view)>& taken) {
    std::string title = DiskTitle(wanted).str();
    if (!taken(title)) return title;
    std::string base = title;
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    // Counting on as Add proposes titles; a count that no longer fits the title would be
    // cut and mean another title, so it ends the counting.
    std::string counted = base;
    for (int i = 0; i < kMaxListItems + 1; ++i) {
        auto next = nextTitle(counted);
        if (!next || next->size() > DiskTitle::maxChars) break;
        counted = *next;
        if (!taken(counted)) return counted;
    }
    for (int n = 2;; ++n) {
        std::string suffix = " " + std::to_string(n);
        std::string cut =
            base.substr(0, std::min(base.size(), DiskTitle::maxChars - suffix.size()));
        while (!cut.empty() && cut.back() == ' ')
            cut.pop_back();
        std::string candidate = cut + suffix;
        if (!taken(candidate)) return candidate;
    }
}

ShelfAdded addShelfToBox(StorageBox& box, ShelfRead& read) {
    ShelfAdded added;
    std::unordered_set<std::string> inBox;
    for (const auto& d : box.disks)
        inBox.insert(titleKey(d->title.view()));
    // The titles that images still to come ask for: a title counted on passes over them,
    // so that no image takes the name of another.
    std::unordered_map<std::string, int> askedLater;
    for (const ShelfImage& image : read.images)
        if (image.disk) ++askedLater[titleKey(image.wantedTitle)];

    for (ShelfImage& image : read.images) {
        if (!image.disk) {
            if (!image.file.relative.empty() || !image.skipReason.empty())
                added.skipped.push_back({image.file.relative, image.skipReason});
            continue;
        }
        std::string wantedKey = titleKey(image.wantedTitle);
        if (--askedLater[wantedKey] == 0) askedLater.erase(wantedKey);
        std::string title = image.wantedTitle;
        // A name of blanks alone gives no title to read; such a disk counts from Disk 1.
        if (wantedKey.empty() || inBox.count(wantedKey)) {
            title = uniqueTitle(wantedKey.empty() ? std::string_view("Disk 1") : title,
                                [&](std::string_view t) {
                                    std::string k = titleKey(t);
                                    return inBox.count(k) > 0 || askedLater.count(k) > 0;
                                });
        }
        image.disk->title = title;
        if (!box.disks.append(std::move(image.disk))) {
            added.skipped.push_back({image.file.relative, "the storage box holds " +
                                                              std::to_string(kMaxListItems) +
                                                              " disks, as many as it can"});
            continue;
        }
        box.clean = false;
        keepScanFacts(box, *box.disks.back(), image.report);
        inBox.insert(titleKey(title));
        added.titles.push_back(title);
    }
    return added;
}

} // namespace floppex
