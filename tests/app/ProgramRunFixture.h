// Runs the program in this process, headless, with private data and config folders and a fresh
// play state; keeps what it printed and reads back its report.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "tests/support/EngineFixture.h"

namespace app_test {

class ProgramRun : public ::testing::Test {
protected:
    testing_support::TempDir data, config, out;
    std::string printed;  // standard output of the last run

    ProgramRun() {
        engine::Paths::SetConfigFolder(config.path());
        engine::Settings::Reload();
        ResetPlayState();
    }
    ~ProgramRun() override {
        ResetPlayState();
        engine::Settings::Reload();
        engine::Paths::SetDataFolder("");
        engine::Paths::SetConfigFolder("");
    }
    // The program with `args` after the headless, data-folder and report options.
    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--headless", "--data-dir", data.path(), "--report", ReportPath()};
        all.insert(all.end(), args.begin(), args.end());
        app::ParseResult r = app::ParseCommandLine(all);
        EXPECT_EQ(r.error, "");
        testing::internal::CaptureStdout();
        const int status = app::Run(r.options);
        printed = testing::internal::GetCapturedStdout();
        return status;
    }
    std::string ReportPath() const { return engine::Paths::Join(out.path(), "report.json"); }
    engine::Json Report() const {
        return engine::JsonText::Parse(engine::Files::ReadAll(ReportPath()).value_or("")).value_or(engine::Json());
    }

private:
    static void ResetPlayState() {
        game::GameManager::Instance() = game::GameManager();
        game::SaveData::Instance.reset();
    }
};

}  // namespace app_test
