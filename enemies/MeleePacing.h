// MeleePacing: how a melee enemy shares the hero with the others. Only `MaxAttackers` brawlers
// take a turn at once; the one whose turn it is closes in, winds up (the animator's wind-up
// states, the readable tell) and swings once; then it backs off and recovers before it may swing
// again, and nobody starts a turn for `TurnGap` after a swing ends. The rest hold a few metres
// off, facing the hero. A blow that lands on it during its turn breaks the swing off.
//
// BaseBehaviour consults it when the enemy carries one; without it the state machine keeps its
// own cadence (an attack tick every 1 to AttackDelay seconds, whoever else attacks).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/scene/Scene.h"

namespace game {

class BaseBehaviour;

class MeleePacing : public engine::Component {
public:
    int MaxAttackers = 1;       // brawlers taking a turn on the hero at the same time
    float HoldDistance = 4.0f;  // where a brawler waiting for its turn stands off (metres)
    float HoldSpeed = 1.5f;     // how fast it shuffles there
    float Recovery = 2.5f;      // after its swing, seconds before its next turn
    float TurnGap = 0.9f;       // after any swing, seconds before anyone's next turn
    float TurnTimeout = 5.0f;   // a turn with no swing in this long is given up (the hero ran)
    float Lunge = 0.45f;        // metres it steps in as the strike starts
    float LungeTime = 0.18f;    // seconds the step takes
    bool Interruptible = true;  // a blow on it breaks its swing off (not a boss's)

    // True when this enemy has the turn, or takes it now.
    bool TakeTurn();
    bool HasTurn() const { return hasTurn_; }
    // Marks the one swing of this turn as started.
    void OnSwing();
    bool Swung() const { return swung_; }
    // The wind-up or the strike still plays.
    bool SwingPlaying() const;
    // Gives the turn up and starts the recovery (and the common gap when a swing was made).
    void EndTurn();
    // Walks to the waiting ring around `target` and faces it.
    void Hold(const engine::Transform& target);
    // Seconds of game time left before this enemy may take a turn (0 when it may).
    float RecoveryLeft() const;

    // The enemies of `scene` holding a turn now (the dead and disabled drop out).
    static int TurnsTaken(engine::Scene& scene);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Turns;  // the scene's shared record: who holds a turn, when the next may start
    Turns& SharedTurns() const;

    engine::Ref<BaseBehaviour> brain_;
    bool hasTurn_ = false;
    bool swung_ = false;
    float turnSince_ = 0.0f;
    float readyAt_ = 0.0f;
    float lastHealth_ = 0.0f;
    float lungeLeft_ = 0.0f;
    bool wasStriking_ = false;
};

}  // namespace game
