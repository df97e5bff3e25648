// The game's music and sound effects, composed and synthesised here in code (the game ships no
// sound files): two music loops (the menus' and the city's), the interface click, and the sounds
// of shots, hits, steps, the hero being hurt and the car. Each clip is made once per process, on
// first use, and shared.
#pragma once

#include "engine/audio/AudioClip.h"

namespace content::sounds {

// Music: a calm loop for the menus; a driving one for the city (bass, chords, arpeggio, lead and
// drums over sixteen bars, the second half a variation of the first).
engine::AudioClipRef MenuMusic();
engine::AudioClipRef CityMusic();

// Interface.
engine::AudioClipRef UiClick();

// Combat: the hero's gun, a bullet striking, a fist landing, the hero taking a blow.
engine::AudioClipRef HeroShot();
engine::AudioClipRef BulletImpact();
engine::AudioClipRef Punch();
engine::AudioClipRef HeroHurt();

// Footsteps, left and right (a little apart, so a walk is not one sound repeated).
engine::AudioClipRef StepLeft();
engine::AudioClipRef StepRight();

// The car: an engine note that loops seamlessly (its pitch follows the speed), and a crash.
engine::AudioClipRef CarEngine();
engine::AudioClipRef CarCrash();

}  // namespace content::sounds
