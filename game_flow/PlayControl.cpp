/*
 * Reads and writes a per-scene hold flag; a scene without the system counts as not held.
 */
#include "game_flow/PlayControl.h"

namespace game {

bool PlayControl::Held(const engine::Scene& scene) {
    const PlayControl* c = scene.FindSystem<PlayControl>();
    return c && c->held_;
}

void PlayControl::Hold(engine::Scene& scene, bool held) { scene.GetSystem<PlayControl>().held_ = held; }

}  // namespace game
