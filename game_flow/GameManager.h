// The play state shared by every scene of one process: the chosen level and character, and the
// running level's open objectives and loss flag. Gameplay code reports to the level controller
// through its four operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace game {

class Tov_GameController;

class GameManager {
public:
    bool Initialized = false;               // the start-up load has run
    int32_t CurrentLevel = 1;               // story level to play, from 1
    int32_t CurrentPlayer = 0;              // roster index of the chosen character
    std::optional<std::string> GameStatus;  // "Loose" once the running level is lost
    int32_t Objectives = 0;                 // objectives still open in the running story level
    bool SessionAd = false;                 // used by the offer wall only
    // The gameplay scene was reloaded by RetryLevel: its level's intro (fly-over, briefing,
    // tutorial) is skipped once, by the scene that comes up.
    bool Retrying = false;

    // Created on first access; lives until the process ends.
    static GameManager& Instance();

    // An objective is done: one fewer open (never below 0), then the controller checks the level.
    void TaskComplete();
    // The level is lost for `reasonIndex` (an index of the controller's loss reasons); a second
    // loss in the same play only warns.
    void GameLoose(int reasonIndex);
    void PauseTimer();
    void ResumeTimer();

private:
    // The controller on the object tagged "GameController", or null (logged) when there is none.
    static Tov_GameController* Controller(const char* operation);
    static inline GameManager* instance = nullptr;
};

}  // namespace game
