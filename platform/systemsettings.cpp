// The settings of the system: the profile's "intl" and "windows" sections, else the
// locale and the default printer.
#include "platform/systemsettings.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <langinfo.h>

namespace floppex {

namespace {

// The locale of LC_TIME puts the day before the month (as in "%d/%m/%y").
int localeDateOrder() {
    std::string fmt;
    if (locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
        fmt = nl_langinfo_l(D_FMT, loc);
        freelocale(loc);
    }
    auto d = fmt.find("%d"), e = fmt.find("%e"), m = fmt.find("%m");
    if (d == std::string::npos) d = e;
    return (d != std::string::npos && m != std::string::npos && d < m) ? 1 : 0;
}

// LC_MEASUREMENT: 1 metric, 2 US. The C locale says nothing: inches, as WIN.INI's default.
int localeMeasure() {
    const char* lc = std::getenv("LC_ALL");
    if (!lc || !*lc) lc = std::getenv("LC_MEASUREMENT");
    if (!lc || !*lc) lc = std::getenv("LANG");
    std::string name = lc ? lc : "";
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return 1;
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
    if (const char* env = std::getenv("PRINTER"); env && *env) return std::string(env) + ",,";
    if (const char* home = std::getenv("HOME")) {
        std::ifstream f(std::string(home) + "/.cups/lpoptions");
        std::string word, name;
        while (f >> word)
            if (word == "Default" && f >> name) return name + ",,";
    }
    return ",,";
}

} // namespace

SystemSettings readSystemSettings(const Profile& p) {
    SystemSettings s;
    if (auto v = p.value("intl", "iDate"))
        s.dateOrder = dateOrderFromIDate(p.getInt("intl", "iDate", 0));
    else
        s.dateOrder = dateOrderFromIDate(localeDateOrder());
    if (p.value("intl", "imeasure"))
        s.measure = measureFromIMeasure(p.getInt("intl", "imeasure", 1));
    else
        s.measure = measureFromIMeasure(localeMeasure());
    if (auto v = p.value("windows", "device"))
        s.device = p.getString("windows", "device", ",,", 80);
    else
        s.device = defaultPrinter();
    return s;
}

} // namespace floppex
