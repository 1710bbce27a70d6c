// The environment every test executable runs in: a private HOME, XDG_CONFIG_HOME and
// XDG_CACHE_HOME in a temporary folder (removed at the end), no inherited profile, the C
// locale, A4 as the system's paper whatever the machine's /etc/papersize says, and Qt's
// offscreen platform unless one is chosen.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace floppex::test {

class TestEnvironment {
public:
    explicit TestEnvironment(const std::string& name) {
        m_base = (std::filesystem::temp_directory_path() /
                  ("floppex-" + name + "-" + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(m_base + "/config");
        ::setenv("HOME", m_base.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_base + "/config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (m_base + "/cache").c_str(), 1);
        ::unsetenv("FLOPPEX_PROFILE");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("LC_ALL", "C", 1);
        const std::string paper = m_base + "/papersize";
        if (std::FILE* f = std::fopen(paper.c_str(), "w")) {
            std::fputs("a4\n", f);
            std::fclose(f);
        }
        ::setenv("PAPERCONF", paper.c_str(), 1);
        ::unsetenv("PAPERSIZE");
        std::setlocale(LC_ALL, "C");
    }
    ~TestEnvironment() {
        std::error_code ec;
        std::filesystem::remove_all(m_base, ec);
    }
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

private:
    std::string m_base;
};

} // namespace floppex::test
