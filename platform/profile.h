// The profile: an INI file in the WIN.INI format. Sections and keys match without
// regard to letter case; values are text. Rewriting keeps comments and unknown sections.
#pragma once

#include "platform/asciicase.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace floppex {

/// The profile section that holds the program's own keys.
inline constexpr const char* kSection = "Floppex";

class Profile {
public:
    Profile() = default;
    /// Reads the file at path; a missing file is an empty profile that will be created on write.
    explicit Profile(std::string path);

    const std::string& path() const { return m_path; }
    void reload();
    /// Why the file, which exists, could not be read at the last reload (empty when it was
    /// read, or when there is no file yet).
    const std::string& readError() const { return m_readError; }

    /// The value, or std::nullopt when the section or key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;

    /// Like GetProfileString: the value or the default, cut to maxChars characters.
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t maxChars = 255) const;
    /// Like GetProfileInt: the default when the key is missing; otherwise the leading
    /// decimal digits of the value (0 when there are none).
    int getInt(std::string_view section, std::string_view key, int defaultValue) const;

    /// Sets a key and writes the file back at once. Returns false when the file
    /// cannot be written (the value is still kept in memory).
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    /// Sets several keys of one section and writes the file back once.
    bool writeStrings(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& values);

    /// The profile path for this user: explicit, else $FLOPPEX_PROFILE, else
    /// $XDG_CONFIG_HOME/floppex/win.ini, else ~/.config/floppex/win.ini.
    static std::string defaultPath(std::string_view explicitPath = {});

private:
    struct Line {
        std::string text;    // the line as it stands in the file
        std::string section; // for section headers
        std::string key;     // for key lines
        std::string value;
        enum Kind { Other, Section, Key } kind = Other;
    };
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    int findSection(std::string_view section) const;
    int findKey(int sectionLine, std::string_view key) const;
    void parse(std::string_view text);
    bool save() const;

    std::string m_path;
    std::vector<Line> m_lines;
    std::string m_readError;
};

} // namespace floppex
