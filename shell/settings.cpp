// Reading the frame settings state and the system settings.
#include "shell/settings.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <langinfo.h>

namespace floppex {

bool profileBool(std::string_view text) { return text == "True"; }

SortOrder sortOrderFromText(std::string_view text) {
    if (text == "Name")
        return SortOrder::Name;
    if (text == "Extension")
        return SortOrder::Extension;
    return SortOrder::Disk;
}

FrameSettings readFrameSettings(const Profile& p) {
    FrameSettings s;
    std::string drive = p.getString(kSection, "Default_Drive", "A");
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

namespace {

// The locale of LC_TIME puts the day before the month (as in "%d/%m/%y").
int localeDateOrder() {
    std::string fmt;
    if (locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
        fmt = nl_langinfo_l(D_FMT, loc);
        freelocale(loc);
    }
    auto d = fmt.find("%d"), e = fmt.find("%e"), m = fmt.find("%m");
    if (d == std::string::npos)
        d = e;
    return (d != std::string::npos && m != std::string::npos && d < m) ? 1 : 0;
}

// LC_MEASUREMENT: 1 metric, 2 US. The C locale says nothing: inches, as WIN.INI's default.
int localeMeasure() {
    const char* lc = std::getenv("LC_ALL");
    if (!lc || !*lc)
        lc = std::getenv("LC_MEASUREMENT");
    if (!lc || !*lc)
        lc = std::getenv("LANG");
    std::string name = lc ? lc : "";
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0)
        return 1;
    int result = 1;
#ifdef _NL_MEASUREMENT_MEASUREMENT
    if (locale_t loc = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(0))) {
        const char* v = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
        result = (v && v[0] == 1) ? 0 : 1;
        freelocale(loc);
    }
#endif
    return result;
}

// The CUPS default destination, as "name,,": the driver and port have no meaning here.
std::string defaultPrinter() {
    if (const char* env = std::getenv("PRINTER"); env && *env)
        return std::string(env) + ",,";
    if (const char* home = std::getenv("HOME")) {
        std::ifstream f(std::string(home) + "/.cups/lpoptions");
        std::string word, name;
        while (f >> word)
            if (word == "Default" && f >> name)
                return name + ",,";
    }
    return ",,";
}

} // namespace

SystemSettings readSystemSettings(const Profile& p) {
    SystemSettings s;
    if (auto v = p.value("intl", "iDate"))
        s.dateOrder = p.getInt("intl", "iDate", 0);
    else
        s.dateOrder = localeDateOrder();
    if (p.value("intl", "imeasure"))
        s.measure = p.getInt("intl", "imeasure", 1);
    else
        s.measure = localeMeasure();
    if (auto v = p.value("windows", "device"))
        s.device = p.getString("windows", "device", ",,", 80);
    else
        s.device = defaultPrinter();
    return s;
}

std::string homeDirectoryFrom(std::string_view cwd) {
    std::string h(cwd);
    if (h.size() == 3 && h[1] == ':' && (h[2] == '\\' || h[2] == '/'))
        return h.substr(0, 2);
    while (!h.empty() && (h.back() == '/' || h.back() == '\\'))
        h.pop_back();
    return h;
}

} // namespace floppex
