// Test main of the Qt render tests: offscreen platform, fixed locale, private HOME.
#include "support/testenv.h"

#include <QGuiApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    floppex::test::TestEnvironment env("render-test");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_ALL, "C"); // Qt sets the locale from the environment
    return RUN_ALL_TESTS();
}
