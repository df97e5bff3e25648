// The --viewer option: parsing, and a headless run of the city viewer.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::TempDir;

namespace {

// Checks that the command line accepts the viewer switch on its own but refuses it beside the
// demo, then feeds parsed options to a real headless run and judges that run by its JSON report.
TEST(ViewerOption, ParsesAloneAndNotWithTheDemo) {
    EXPECT_FALSE(app::ParseCommandLine({}).options.viewer);
    app::ParseResult r = app::ParseCommandLine({"--viewer", "--headless"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.viewer);
    EXPECT_EQ(app::ParseCommandLine({"--viewer", "--demo"}).error, "--viewer and --demo exclude each other");
    EXPECT_NE(app::Usage().find("--viewer"), std::string::npos);
}

TEST(ViewerOption, HeadlessRunOpensTheViewerScene) {
    TempDir data, out;
    const std::string report = Paths::Join(out.path(), "report.json");
    app::ParseResult r = app::ParseCommandLine(
        {"--headless", "--viewer", "--seconds", "1", "--data-dir", data.path(), "--report", report});
    ASSERT_EQ(r.error, "");
    // The count is taken before the run and compared afterward, so errors logged earlier in the
    // same process do not fail this test.
    const int errorsBefore = Log::ErrorCount();
    ASSERT_EQ(app::Run(r.options), 0);
    EXPECT_EQ(Log::ErrorCount(), errorsBefore);
    // A missing or malformed report falls back to an empty Json, so the expectations below fail
    // instead of reading an empty optional.
    Json j = JsonText::Parse(Files::ReadAll(report).value_or("")).value_or(Json());
    EXPECT_EQ(j.value("scene", ""), "Viewer");
    EXPECT_EQ(j.value("frames", 0), 60);
    Paths::SetDataFolder("");
}

}  // namespace
