/*
 * Scales the motor's and the car's tuning, once at start, by the factors of the roster entry in
 * play.
 */
#include "content/PlayedCharacter.h"

#include "game_flow/GameManager.h"

namespace content {

using namespace engine;

void PlayedCharacter::Start() {
    played_ = game::GameManager::Instance().CurrentPlayer;
    const RosterEntry& e = RosterAt(played_);
    const CharacterTuning t = TuningOf(e);
    // The scene's tuning is the first character's; the others scale it.
    if (game::TPCharacter* m = Motor.Get()) {
        // Multiplied in place, so a second run would compound: a factor of 1.2 applied twice gives
        // 1.44.
        m->m_MoveSpeedMultiplier *= t.speed;
        m->m_MovingTurnSpeed *= t.handling;
        m->m_StationaryTurnSpeed *= t.handling;
        m->m_JumpPower *= t.jump;
    }
    if (Vehicle* v = Car.Get()) {
        v->maxSpeedKmh *= t.speed;
        v->acceleration *= t.acceleration;
        v->maxSteerAngle *= t.handling;
        v->lateralGrip *= t.handling;
    }
}

}  // namespace content
