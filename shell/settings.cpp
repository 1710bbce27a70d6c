// Reading the frame settings state and the system settings.
#include "shell/settings.h"

#include <filesystem>

namespace floppex {

// Turns profile texts and command line options into the settings and paths the program starts
// with. readFrameSettings passes the stored words through profileBool and sortOrderFromText, which
// answer any unknown word with a fixed value instead of an error. The path functions work on text
// alone and do not ask whether a directory exists.
bool profileBool(std::string_view text) {
    return text == "True";
}

SortOrder sortOrderFromText(std::string_view text) {
    if (text == "Name") return SortOrder::Name;
    if (text == "Extension") return SortOrder::Extension;
    return SortOrder::Disk;
}

FrameSettings readFrameSettings(const Profile& p) {
    FrameSettings s;
    std::string drive = p.getString(kSection, "Default_Drive", "A");
    // Only the first character counts, so "B:" gives 'B'; an empty value must be caught before
    // drive[0] is read.
    s.defaultDrive = drive.empty() ? 'A' : drive[0];
    s.catalogHeader.set(p.getString(kSection, "Catalog Header", "Floppex Catalog", 30));
    s.sortOrder = sortOrderFromText(p.getString(kSection, "Sort Order", "Disk", 10));
    s.x = p.getInt(kSection, "X", 0);
    s.y = p.getInt(kSection, "Y", 0);
    s.w = p.getInt(kSection, "W", 600);
    s.h = p.getInt(kSection, "H", 400);
    s.autoInc = profileBool(p.getString(kSection, "AutoInc", "True"));
    s.writeToDisk = profileBool(p.getString(kSection, "WritetoDisk", "False"));
    s.archCat = profileBool(p.getString(kSection, "ArchCat", "True"));
    return s;
}

std::string homeDirectoryFrom(std::string_view cwd) {
    std::string h(cwd);
    if (h.size() == 3 && h[1] == ':' && (h[2] == '\\' || h[2] == '/')) return h.substr(0, 2);
    // Strips every trailing separator, so "/home/me//" becomes "/home/me".
    while (!h.empty() && (h.back() == '/' || h.back() == '\\'))
        h.pop_back();
    return h;
}

} // namespace floppex

namespace floppex {

StartupPaths startupPaths(const std::string& startDir, const std::string& homeOption,
                          const std::string& profileOption, bool userData,
                          const std::string& userDataHome) {
    // A relative path is joined to startDir and its dots are folded: "../boxes" from "/home/me"
    // gives "/home/boxes".
    auto resolved = [&startDir](const std::string& p) {
        std::filesystem::path path(p);
        return (path.is_absolute() ? path : std::filesystem::path(startDir) / path)
            .lexically_normal()
            .string();
    };
    StartupPaths paths;
    if (!homeOption.empty())
        paths.home = resolved(homeOption);
    else
        paths.home = userData ? userDataHome : startDir;
    // Normalising keeps a trailing slash, so "/srv/boxes/" is trimmed here. The size test leaves
    // the root "/" whole, where homeDirectoryFrom would give an empty text.
    while (paths.home.size() > 1 && paths.home.back() == '/')
        paths.home.pop_back();
    if (!profileOption.empty()) paths.profile = resolved(profileOption);
    return paths;
}

std::optional<MessageRequest> profileReadMessage(const Profile& profile) {
    if (profile.readError().empty()) return std::nullopt;
    MessageRequest m{"Cannot read the settings file " + profile.path() + "; the defaults are used",
                     "Floppex", Buttons::Ok, Icon::Exclamation, Owner::Frame};
    m.details = profile.path() + ": " + profile.readError();
    return m;
}

} // namespace floppex
