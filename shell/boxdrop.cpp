// Sorting a drop on a box window and adding its folders and images as disks.
#include "shell/boxdrop.h"

#include "platform/asciicase.h"
#include "platform/charset.h"
#include "platform/fatimage.h"
#include "shell/addimages.h"
#include "shell/framemodel.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace floppex {

namespace fs = std::filesystem;

namespace {

// Sorts dropped paths by what they are on disk and adds the folders and images among them to a
// box. sortDrop gives each path a kind, which dropTaken and addDroppedDisks rely on without
// looking again. Box files get a kind of their own, but addDroppedDisks passes over them. A folder
// that seems to hold images may mean many disks or one, so the user is asked.
bool hasBoxExtension(std::string_view path) {
    if (path.size() < 4) return false;
    std::string ext = asciiLower(path.substr(path.size() - 4));
    return ext == ".box" || ext == ".dta";
}

// A trailing slash leaves an empty filename, so the parent's is used: "/home/disks/" gives
// "disks". For "/" both are empty and the path itself is shown.
std::string shownName(const std::string& path) {
    fs::path p(path);
    std::string name =
        p.filename().empty() ? p.parent_path().filename().string() : p.filename().string();
    return utf8ToCp1252(name.empty() ? path : name);
}

// The names of a folder's entries that are not hidden, sorted, files and folders apart.
void listFolder(const fs::path& dir, std::vector<fs::path>& files, std::vector<fs::path>* folders) {
    // With error codes instead of exceptions, a folder that cannot be opened, or fails halfway,
    // yields the entries found so far.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Separate from ec, so an entry whose type cannot be told is skipped without ending the
        // walk.
        std::error_code sec;
        if (it->is_directory(sec)) {
            if (folders) folders->push_back(it->path());
        } else if (it->is_regular_file(sec)) {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified; sorting fixes which files holdsDiskImages reaches before its
    // limit.
    std::sort(files.begin(), files.end());
    if (folders) std::sort(folders->begin(), folders->end());
}

} // namespace

std::vector<DroppedPath> sortDrop(std::span<const std::string> paths) {
    std::vector<DroppedPath> out;
    out.reserve(paths.size());
    for (const std::string& path : paths) {
        // Refused is the starting point, so an empty path or a failed stat still gets its entry,
        // and the result matches the paths in number and order.
        DroppedPath d{path, DropKind::Refused};
        struct stat st {};
        if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
            // The order matters: a folder named "x.box" is a folder, and a regular file with a box
            // extension is never probed as an image. Block devices can only be images.
            if (S_ISDIR(st.st_mode))
                d.kind = DropKind::Folder;
            else if (S_ISREG(st.st_mode) && hasBoxExtension(path))
                d.kind = DropKind::Box;
            else if ((S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) && looksLikeDiskImage(path))
                d.kind = DropKind::Image;
        }
        out.push_back(std::move(d));
    }
    return out;
}

bool dropTaken(std::span<const DroppedPath> dropped) {
    return std::any_of(dropped.begin(), dropped.end(),
                       [](const DroppedPath& d) { return d.kind != DropKind::Refused; });
}

// False means that no image was found among the files probed, not that there is none. The limit is
// shared by the folder and its direct subfolders; deeper ones are not entered.
bool holdsDiskImages(const std::string& folder) {
    std::vector<fs::path> files, folders;
    listFolder(folder, files, &folders);
    int probed = 0;
    auto anyImage = [&probed](const std::vector<fs::path>& list) {
        for (const fs::path& f : list) {
            // Tests the old count, so exactly kImageProbeFiles files are probed; stopping here
            // leaves the count one above the limit.
            if (probed++ == kImageProbeFiles) return false;
            if (looksLikeDiskImage(f.string())) return true;
        }
        return false;
    };
    if (anyImage(files)) return true;
    for (const fs::path& sub : folders) {
        // Needs >= because the count may be at the limit or one past it; from past it, the
        // equality test above would no longer stop the probing.
        if (probed >= kImageProbeFiles) break;
        std::vector<fs::path> inner;
        listFolder(sub, inner, nullptr);
        if (anyImage(inner)) return true;
    }
    return false;
}

MessageRequest folderOfImagesQuestion(const std::string& folder, const ImageFolderRequest& choice) {
    std::string how = choice.recursive ? "with its subfolders" : "without its subfolders";
    how += choice.titlesFromLabels ? ", titles from the volume labels"
                                   : ", titles from the file names";
    return {"The folder " + shownName(folder) +
                " holds disk images.\n\nAdd each image in it as a disk, as Add Images does (" +
                how + ")?\n\nNo adds the folder itself as one disk.",
            kAddImagesCaption, Buttons::YesNoCancel, Icon::Question, Owner::Window};
}

void addDroppedDisks(BoxDocument& box, std::span<const DroppedPath> dropped,
                     UserInterfacePort& port, DiskServices& services) {
    constexpr int kMaxNamed = 20;
    std::string refused;
    int count = 0;
    for (const DroppedPath& d : dropped) {
        if (d.kind != DropKind::Refused) continue;
        // Counting goes on after the names stop: 23 refused paths give 20 names and "... and 3
        // more".
        if (count++ < kMaxNamed) refused += "\n" + shownName(d.path);
    }
    if (count > kMaxNamed) refused += "\n... and " + std::to_string(count - kMaxNamed) + " more";
    if (count > 0)
        port.message("Only folders and disk images are added as disks; " +
                         std::string(count == 1 ? "this one was" : "these were") + " not:\n" +
                         refused,
                     "Add Disk to Storage Box", Buttons::Ok, Icon::Information);

    for (const DroppedPath& d : dropped) {
        if (d.kind == DropKind::Image) {
            addDiskFrom(box, d.path, port, services);
        } else if (d.kind == DropKind::Folder) {
            // A folder without images found becomes one disk, with no question asked.
            if (!holdsDiskImages(d.path)) {
                addDiskFrom(box, d.path, port, services);
                continue;
            }
            // A copy of the remembered choice with only the folder replaced. The question
            // describes the same options that addImagesFrom receives, and the remembered choice
            // changes only on Yes.
            ImageFolderRequest choice = box.frame().imageFolderChoice();
            choice.folder = d.path;
            Answer a = port.messageBox(folderOfImagesQuestion(d.path, choice));
            // Any answer but Yes or No skips this folder alone; the loop goes on with the next
            // path.
            if (a == Answer::Yes)
                addImagesFrom(box, choice, port);
            else if (a == Answer::No)
                addDiskFrom(box, d.path, port, services);
        }
    }
}

} // namespace floppex
