// The recent boxes of Storage Box | Open Recent, read from and written to the profile.
#include "shell/recentboxes.h"

#include <algorithm>
#include <filesystem>

namespace floppex {

namespace {

std::string normalPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : p).lexically_normal().string();
}

} // namespace

RecentBoxes::RecentBoxes(Profile& profile) : m_profile(profile) {
    for (std::size_t i = 1; i <= kMax; ++i) {
        std::string path =
            m_profile.getString(kRecentSection, "File" + std::to_string(i), "", kMaxPath);
        if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(std::move(path));
    }
}

bool RecentBoxes::add(const std::string& path) {
    std::string p = normalPath(path);
    std::erase(m_paths, p);
    m_paths.insert(m_paths.begin(), std::move(p));
    if (m_paths.size() > kMax) m_paths.resize(kMax);
    return write();
}

bool RecentBoxes::remove(const std::string& path) {
    std::erase(m_paths, normalPath(path));
    return write();
}

bool RecentBoxes::clear() {
    m_paths.clear();
    return write();
}

std::string RecentBoxes::menuText(std::size_t index) const {
    const std::filesystem::path p(m_paths.at(index));
    // Only the first nine get a mnemonic digit; the tenth is "1&0".
    std::string number = index < 9 ? "&" + std::to_string(index + 1) : "1&0";
    const std::string text = p.filename().string() + "  (" + p.parent_path().string() + ")";
    // The path's own ampersands are shown, not taken as mnemonics.
    std::string shown;
    for (char c : text) {
        if (c == '&') shown += '&';
        shown += c;
    }
    return number + " " + shown;
}

bool RecentBoxes::write() {
    std::vector<std::pair<std::string, std::string>> keys;
    for (std::size_t i = 0; i < kMax; ++i)
        keys.emplace_back("File" + std::to_string(i + 1), i < m_paths.size() ? m_paths[i] : "");
    return m_profile.writeStrings(kRecentSection, keys);
}

} // namespace floppex
