// Test main of the window tests: offscreen platform, fixed locale, private HOME, and the
// program's resources.
#include "support/testenv.h"

#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    floppex::test::TestEnvironment env("gui-test");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(floppex);
    std::setlocale(LC_ALL, "C"); // Qt sets the locale from the environment
    return RUN_ALL_TESTS();
}
