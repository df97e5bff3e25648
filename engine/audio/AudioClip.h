// A sound: mono float samples. The game ships no sound files; clips are generated in code.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;  // mono, [-1, 1]
    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// Generators for the game's sounds.
namespace clips {
// A sine tone with a short attack and release.
AudioClipRef Tone(std::string name, float frequency, float seconds, float volume = 0.5f);
// A tone that glides from one frequency to another.
AudioClipRef Sweep(std::string name, float fromHz, float toHz, float seconds, float volume = 0.5f);
// Filtered noise decaying over `seconds` (blasts, footsteps, shots).
AudioClipRef Noise(std::string name, float seconds, float brightness, float volume = 0.5f, unsigned seed = 1);
// Notes played one after another (jingles, music loops): frequencies in Hz, 0 for a rest.
AudioClipRef Melody(std::string name, const std::vector<float>& notes, float noteSeconds, float volume = 0.3f);
}  // namespace clips

}  // namespace engine
