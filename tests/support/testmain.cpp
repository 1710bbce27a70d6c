// Test main: a fixed locale and a private HOME / XDG_CONFIG_HOME for every run.
#include "support/testenv.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    floppex::test::TestEnvironment env("test-home");
    return RUN_ALL_TESTS();
}
