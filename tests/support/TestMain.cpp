// The main of every test program: GoogleTest's, with the watch on unexpected error lines.
#include <gtest/gtest.h>

#include "tests/support/LogWatch.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::InstallLogWatch();
    return RUN_ALL_TESTS();
}
