#include "content/Roster.h"

namespace content {

namespace {
// Half of a figure's difference from the first character's reaches the hero: enough to feel,
// not so much that a slow character cannot make a timed level.
constexpr float kStatWeight = 0.5f;
constexpr float kJumpWeight = 0.15f;

float Factor(int value, int reference, float weight) {
    return 1.0f + weight * (static_cast<float>(value) / static_cast<float>(reference) - 1.0f);
}
}  // namespace

const std::vector<RosterEntry>& Roster() {
    static const std::vector<RosterEntry> roster = {
        {"Striker", "", 240, 70, 95, false, 0, -1, {0.20f, 0.45f, 0.90f, 1}},
        {"Bulldozer", "", 170, 55, 140, true, 500, -1, {0.90f, 0.50f, 0.12f, 1}},
        {"Phantom", "", 330, 90, 120, true, 1500, -1, {0.45f, 0.22f, 0.70f, 1}},
        {"Titan", "Unlock story level 5 to open Titan.", 290, 80, 150, true, 0, 5, {0.20f, 0.62f, 0.30f, 1}},
    };
    return roster;
}

const RosterEntry& RosterAt(int index) {
    const auto& r = Roster();
    return index >= 0 && index < static_cast<int>(r.size()) ? r[static_cast<size_t>(index)] : r.front();
}

CharacterTuning TuningOf(const RosterEntry& e) {
    const RosterEntry& base = Roster().front();
    CharacterTuning t;
    t.speed = Factor(e.speed, base.speed, kStatWeight);
    t.handling = Factor(e.handling, base.handling, kStatWeight);
    t.acceleration = Factor(e.acceleration, base.acceleration, kStatWeight);
    t.jump = Factor(e.acceleration, base.acceleration, kJumpWeight);
    return t;
}

}  // namespace content
