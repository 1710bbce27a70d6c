// A line of progress on the terminal: shown only when the standard error is one, at most
// ten times a second, overwritten in place and cleared at the end.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace floppex::cli {

class ProgressLine {
public:
    ProgressLine() : m_enabled(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool enabled() const { return m_enabled; }
    /// Shows text in place of the line before, unless that one is less than a tenth of a
    /// second old; a last line shows whatever its age.
    void show(const std::string& text, bool last = false) {
        if (!m_enabled) return;
        auto now = std::chrono::steady_clock::now();
        if (!last && now - m_shownAt < std::chrono::milliseconds(100)) return;
        m_shownAt = now;
        std::fprintf(stderr, "\r\x1b[K%s", text.c_str());
        m_shown = true;
    }
    void clear() {
        if (m_shown) std::fprintf(stderr, "\r\x1b[K");
        m_shown = false;
    }

private:
    bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_shownAt{};
};

} // namespace floppex::cli
