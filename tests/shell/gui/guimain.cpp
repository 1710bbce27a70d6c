// Test main of the window tests: offscreen platform, fixed locale, private HOME, and the
// program's resources.
#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The process id keeps test runs at the same time out of each other's folders.
    std::string base = (std::filesystem::temp_directory_path() /
                        ("floppex-gui-test-" + std::to_string(::getpid())))
                           .string();
    std::filesystem::create_directories(base + "/config");
    ::setenv("HOME", base.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::unsetenv("FLOPPEX_PROFILE");
    ::setenv("LC_ALL", "C", 1);
    // Created after the environment is set, because Qt picks its platform here.
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(floppex);
    // QApplication takes the locale from the environment, so C is set again.
    std::setlocale(LC_ALL, "C");
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    // With an error code a failed cleanup does not throw and the test result stands.
    std::filesystem::remove_all(base, ec);
    return rc;
}
