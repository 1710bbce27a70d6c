// Storage Box | Open Recent: the last boxes opened or saved, kept in the profile.
#pragma once

#include "platform/profile.h"

#include <string>
#include <vector>

namespace floppex {

/// The profile section of the list: keys File1 (the most recent) to File10.
inline constexpr const char* kRecentSection = "Recent Boxes";

/// The last ten boxes opened or saved, most recent first, each path once.
class RecentBoxes {
public:
    static constexpr std::size_t kMax = 10;
    static constexpr std::size_t kMaxPath = 4096;
    /// Reads the list from the profile (which stays the caller's).
    explicit RecentBoxes(Profile& profile);
    const std::vector<std::string>& paths() const { return m_paths; }
    /// Puts path at the top (moving it there when it is already listed) and writes the
    /// list; false when the profile cannot be written (the list is kept in memory).
    bool add(const std::string& path);
    bool remove(const std::string& path);
    bool clear();
    /// The menu text of the entry at index: "&1 main.box  (/home/me/boxes)".
    std::string menuText(std::size_t index) const;

private:
    bool write();

    Profile& m_profile;
    std::vector<std::string> m_paths;
};

} // namespace floppex
