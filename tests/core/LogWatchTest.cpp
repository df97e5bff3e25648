// The test programs' watch on error lines: what a test did not declare is reported (and fails it
// at its end); declared texts, exact or by their beginning, are not; warnings never are.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/support/LogWatch.h"

using testing_support::UnexpectedErrorLines;

TEST(LogWatchTest, OnlyUndeclaredErrorLinesAreReported) {
    engine::Log::Error("Scene 'Nowhere' couldn't be loaded");
    engine::Log::Warning("a warning is never a failure");
    EXPECT_EQ(UnexpectedErrorLines(), std::vector<std::string>{"Scene 'Nowhere' couldn't be loaded"});

    testing_support::ExpectErrorLine("Scene 'Nowhere' couldn't be loaded");
    testing_support::ExpectErrorLinesStartingWith("Could not save ");
    engine::Log::Error("Could not save the progress to /tmp/x");
    EXPECT_TRUE(UnexpectedErrorLines().empty()) << "a declaration covers the lines before it too";

    engine::Log::Error("Scene 'Nowhere' couldn't be loaded twice");
    engine::Log::Error("Could not");
    EXPECT_EQ(UnexpectedErrorLines(),
              (std::vector<std::string>{"Scene 'Nowhere' couldn't be loaded twice", "Could not"}));
    testing_support::ExpectErrorLinesStartingWith("");  // lets this test end without failing
}

TEST(LogWatchTest, EachTestStartsWithoutTheLinesOrDeclarationsOfTheOneBefore) {
    EXPECT_TRUE(UnexpectedErrorLines().empty());
    engine::Log::Error("Scene 'Nowhere' couldn't be loaded");
    EXPECT_EQ(UnexpectedErrorLines().size(), 1u) << "the previous test's declaration is gone";
    testing_support::ExpectErrorLine("Scene 'Nowhere' couldn't be loaded");
}
