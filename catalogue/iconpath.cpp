// Finding a disk's icon file on the host.
#include "catalogue/iconpath.h"

#include "catalogue/records.h"

#include <filesystem>

namespace floppex {

// Tries the stored path itself first, if it has no backslash, and then looks in the icons folder
// for the name after the last separator.
std::string resolveIconPath(std::string_view stored, std::string_view homeDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string s(stored);
    if (s.find('\\') == std::string::npos && !s.empty() && fs::is_regular_file(s, ec)) return s;
    // C:\FLOPPEX\ICONS\DISK.ICO leaves DISK.ICO; a path that ends in a separator leaves nothing to
    // look for.
    auto cut = s.find_last_of("\\/");
    std::string name = cut == std::string::npos ? s : s.substr(cut + 1);
    if (name.empty()) return {};
    fs::path dir = std::string(homeDir) + "/icons";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalsIgnoreCase(it->path().filename().string(), name) && it->is_regular_file(ec))
            return it->path().string();
    }
    return {};
}

} // namespace floppex
