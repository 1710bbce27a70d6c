// WIN.INI-style profile reading and writing.
#include "platform/profile.h"

#include <cerrno>

#include "platform/atomicfile.h"

#include <cstdlib>
#include <filesystem>

namespace floppex {
namespace {

// Holds a profile as a list of lines, each with its text and, for section heads and keys, the
// parsed parts. Lookups walk that list through findSection and findKey. Changes go through
// setValue, which keeps parts and text in step, and save writes out the texts alone. Comments,
// blank lines and the order of entries therefore survive a rewrite, while a change made only to a
// parsed part would not reach the file.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

Profile::Profile(std::string path) : m_path(std::move(path)) {
    reload();
}

void Profile::reload() {
    m_lines.clear();
    m_readError.clear();
    if (m_path.empty()) return;
    auto bytes = readFileBytes(m_path);
    // A file that does not exist counts as an empty profile and leaves no read error; other
    // failures keep their reason in m_readError, also with no lines.
    if (bytes)
        parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    else if (bytes.status.reason != errorText(ENOENT))
        m_readError = bytes.status.reason;
}

void Profile::parse(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        // The carriage return goes here and save ends each line with a bare newline, so a CRLF
        // file is written back with LF.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        Line line;
        line.text = std::string(raw);
        std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            auto close = t.find(']');
            // A bracket that is never closed makes no section; the line keeps only its text and is
            // saved as it stood.
            if (close != std::string_view::npos) {
                line.kind = Line::Section;
                line.section = std::string(trim(t.substr(1, close - 1)));
            }
        } else if (!t.empty() && t.front() != ';') {
            // Split at the first equals sign, so "a=b=c" is key "a" with value "b=c".
            auto eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.kind = Line::Key;
                line.key = std::string(trim(t.substr(0, eq)));
                line.value = std::string(trim(t.substr(eq + 1)));
            }
        }
        m_lines.push_back(std::move(line));
        pos = end + 1;
    }
}

int Profile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && equalsIgnoreCase(m_lines[i].section, section))
            return static_cast<int>(i);
    return -1;
}

// sectionLine is the index of the section's head. The first match wins, and the search ends at the
// next head, so a later section of the same name is not looked into.
int Profile::findKey(int sectionLine, std::string_view key) const {
    for (std::size_t i = static_cast<std::size_t>(sectionLine) + 1; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Section) break;
        if (m_lines[i].kind == Line::Key && equalsIgnoreCase(m_lines[i].key, key))
            return static_cast<int>(i);
    }
    return -1;
}

bool Profile::hasSection(std::string_view section) const {
    return findSection(section) >= 0;
}

std::optional<std::string> Profile::value(std::string_view section, std::string_view key) const {
    int s = findSection(section);
    if (s < 0) return std::nullopt;
    int k = findKey(s, key);
    if (k < 0) return std::nullopt;
    return m_lines[static_cast<std::size_t>(k)].value;
}

// A key present with an empty value gives the empty string, not the default. The cut to maxChars
// applies to the default too.
std::string Profile::getString(std::string_view section, std::string_view key,
                               std::string_view defaultValue, std::size_t maxChars) const {
    auto v = value(section, key);
    std::string out = v ? *v : std::string(defaultValue);
    if (out.size() > maxChars) out.resize(maxChars);
    return out;
}

// Reads leading digits only: "12abc" gives 12, and a value that starts with anything else, such as
// "-5", gives 0. The default serves only when the key is absent.
int Profile::getInt(std::string_view section, std::string_view key, int defaultValue) const {
    auto v = value(section, key);
    if (!v) return defaultValue;
    long n = 0;
    for (char c : *v) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 0x7FFFFFFF) break;
    }
    return static_cast<int>(n);
}

bool Profile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    setValue(section, key, value);
    return save();
}

// Sets every pair before the single save, so the file is replaced once. The new values stay in
// memory even when saving fails.
bool Profile::writeStrings(std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values)
        setValue(section, key, value);
    return save();
}

void Profile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    int s = findSection(section);
    if (s < 0) {
        // A blank line sets the new section off, unless the list is empty or already ends in one.
        if (!m_lines.empty() && !trim(m_lines.back().text).empty()) m_lines.push_back(Line{});
        Line head;
        head.kind = Line::Section;
        head.section = std::string(section);
        head.text = "[" + head.section + "]";
        m_lines.push_back(std::move(head));
        s = static_cast<int>(m_lines.size()) - 1;
    }
    Line entry;
    entry.kind = Line::Key;
    entry.value = std::string(value);
    int k = findKey(s, key);
    if (k >= 0) {
        auto& line = m_lines[static_cast<std::size_t>(k)];
        line.value = entry.value;
        // The text is rebuilt with the key as the file spells it, whatever letter case the caller
        // used.
        line.text = line.key + "=" + line.value;
    } else {
        entry.key = std::string(key);
        entry.text = entry.key + "=" + entry.value;
        // After the section's last key, before any blank lines that close it.
        std::size_t at = static_cast<std::size_t>(s) + 1;
        // With the lines "[A]", "x=1", "", "[B]", the head is at 0 and at moves from 1 to 2; the
        // blank line leaves it there, so the new key lands right under "x=1". Comment lines push
        // it on as keys do.
        for (std::size_t i = at; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i)
            if (m_lines[i].kind == Line::Key || !trim(m_lines[i].text).empty()) at = i + 1;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    }
}

bool Profile::save() const {
    if (m_path.empty()) return false;
    std::error_code ec;
    auto parent = std::filesystem::path(m_path).parent_path();
    // An error here is not looked at; if the directory is still missing, the write below fails and
    // gives the result.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string text;
    for (const auto& line : m_lines) {
        text += line.text;
        text += '\n';
    }
    return writeFileAtomically(
               m_path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
        .ok();
}

// Variables set to an empty string count as unset. Without HOME the path is relative to the
// working directory.
std::string Profile::defaultPath(std::string_view explicitPath) {
    if (!explicitPath.empty()) return std::string(explicitPath);
    if (const char* env = std::getenv("FLOPPEX_PROFILE"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/floppex/win.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/floppex/win.ini";
}

} // namespace floppex
