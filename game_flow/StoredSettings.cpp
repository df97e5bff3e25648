/*
 * Stores the play mode as its enum number under one settings key.
 */
#include "game_flow/StoredSettings.h"

#include "engine/storage/Settings.h"

namespace game {

int32_t StoredSettings::GetMode() { return engine::Settings::GetInt(Mode, 0); }

void StoredSettings::SetMode(GameModes mode) { engine::Settings::SetInt(Mode, static_cast<int32_t>(mode)); }

}  // namespace game
