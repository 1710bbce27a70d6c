// Arbitrary bytes as a whole disk: a tree of directories and files (descript.ion files,
// GIF heads, archives, odd attribute bits and names) scanned, then updated from itself.
#include "diskread/diskupdate.h"
#include "fuzz/targets.h"

#include <map>

namespace {

using namespace floppex;

// Builds a volume in memory from the input, scans it as a new disk, then updates that disk from
// the same volume. Each round of the loop takes an operation byte and an attribute byte, then
// enters a new directory, leaves the current one, or adds a file whose content is cut from the
// bytes that follow. Message boxes are answered Ok, so nothing waits for a user.
struct QuietPort : UserInterfacePort {
    Answer messageBox(const MessageRequest&) override { return Answer::Ok; }
};

class BytesVolume : public Volume {
public:
    std::string description() const override { return "fuzz"; }
    bool ready() override { return true; }
    std::int64_t freeBytes() override { return 1; }
    bool list(std::string_view p, std::vector<DirEntry>& out) override {
        // The asked path is folded to upper case but the keys are not; they match because every
        // name built below is upper case already.
        auto it = dirs.find(asciiUpper(p));
        if (it == dirs.end()) return false;
        out.insert(out.end(), it->second.begin(), it->second.end());
        return true;
    }
    std::unique_ptr<VolumeFile> open(std::string_view p, std::string_view n) override {
        auto it = files.find(asciiUpper(p) + asciiUpper(n));
        if (it == files.end()) return nullptr;
        return std::make_unique<MemoryFile>(it->second);
    }
    std::map<std::string, std::vector<DirEntry>> dirs{{"\\", {}}};
    std::map<std::string, std::vector<std::uint8_t>> files;
};

} // namespace

int floppex::fuzz::scanDisk(const std::uint8_t* data, std::size_t size) {
    static const char* const kNames[] = {"DESCRIPT.ION", "A.GIF", "B.ZIP", "C.ARC", "D.PAK",
                                         "E.ZOO",        "F.LZH", "G.ARJ", "H.TXT"};
    BytesVolume v;
    std::vector<std::string> stack = {"\\"};
    std::size_t i = 0;
    int serial = 0;
    // Gives 0 past the end, so a last lone operation byte still gets an attribute.
    auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        std::uint8_t op = next();
        std::string& here = stack.back();
        DirEntry e;
        e.attribute = next();
        // A directory operation that cannot be done falls through to the file branch: 6 at the
        // root (6 % 4 = 2) adds F.LZH.
        if (op % 4 == 1 && stack.size() < 12) {
            e.name = "DIR" + std::to_string(serial++);
            e.attribute |= attr::Directory;
            v.dirs[here].push_back(e);
            // Built before the push, which may move the strings and leave here dangling.
            std::string sub = here + e.name + "\\";
            // Creates the empty listing; without it list would report the new directory as
            // missing.
            v.dirs[sub];
            stack.push_back(sub);
        } else if (op % 4 == 2 && stack.size() > 1) {
            stack.pop_back();
        } else {
            e.attribute &= static_cast<std::uint8_t>(~attr::Directory);
            e.name = kNames[op % 9];
            // Only these names are unique; another one repeated in a directory is listed twice,
            // with the later content.
            if (op % 4 == 3) e.name = std::to_string(serial++) + e.name;
            // The length byte is taken before what is left is measured.
            const std::size_t wanted = std::size_t{next()} * 4;
            const std::size_t len = std::min<std::size_t>(wanted, size - i);
            std::vector<std::uint8_t> content(data + i, data + i + len);
            i += len;
            e.size = static_cast<std::int32_t>(len);
            v.dirs[here].push_back(e);
            v.files[here + e.name] = std::move(content);
        }
    }
    QuietPort port;
    StorageBox box;
    box.disks.append(scanNewDisk(v, "Fuzz", "/h", {}, port));
    updateDisk(box, 0, v, "/h", {}, port);
    return 0;
}
