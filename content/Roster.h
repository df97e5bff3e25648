// The playable characters, in roster order: what the selection shows of each (name, stats, price,
// lock) and how it looks and moves in play. The selection, the hero's paint and its tuning all
// read this one table, so the robot picked is the robot played.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace content {

// Characters of the roster (the gameplay scene has a hero body for each).
constexpr int kRosterSize = 4;

struct RosterEntry {
    const char* name;
    const char* info;  // shown while a level-gated character is locked
    int speed, handling, acceleration;
    bool locked;
    int price;
    int levelRequired;
    engine::Color body;  // the robot's paint in the showroom and in play, and the car's
};

const std::vector<RosterEntry>& Roster();
// The entry for a roster index; the first one for an index outside the roster.
const RosterEntry& RosterAt(int index);

// What a character's three figures do to the hero, as factors of the first character's tuning:
// Speed the running speed and the car's top speed, Handling the turning on foot and the car's
// steering and grip, Acceleration the car's pull and the hero's jump.
struct CharacterTuning {
    float speed = 1.0f;
    float handling = 1.0f;
    float acceleration = 1.0f;
    float jump = 1.0f;
};
CharacterTuning TuningOf(const RosterEntry& entry);

}  // namespace content
