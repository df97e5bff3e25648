/*
 * Synthesizes sounds sample by sample at a fixed 22050 Hz. Each generator gets a zero-filled
 * buffer from Make, writes a wave scaled by volume and Envelope, and hands it back as a shared
 * clip that callers can't modify. No state is kept between calls; noise takes its randomness from
 * the seed passed in.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace engine::clips {

namespace {
constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;
// The smaller of two ramps, about 110 samples up and 661 down, so a clip starts and ends near zero
// without a click. Short clips never reach full level: with n = 300 the ramps cross near i = 43 at
// about 0.39.
float Envelope(size_t i, size_t n) {
    const float attack = 0.005f * kRate, release = 0.03f * kRate;
    float a = std::min(1.0f, static_cast<float>(i) / attack);
    float r = std::min(1.0f, static_cast<float>(n - i) / release);
    return std::min(a, r);
}
std::shared_ptr<AudioClip> Make(std::string name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = kRate;
    // A negative length gives an empty clip, and a part sample is cut off.
    c->samples.resize(static_cast<size_t>(std::max(0.0f, seconds) * kRate));
    return c;
}
}  // namespace

AudioClipRef Tone(std::string name, float frequency, float seconds, float volume) {
    auto c = Make(std::move(name), seconds);
    size_t n = c->samples.size();
    for (size_t i = 0; i < n; ++i)
        c->samples[i] = volume * Envelope(i, n) * std::sin(kTwoPi * frequency * static_cast<float>(i) / kRate);
    return c;
}

AudioClipRef Sweep(std::string name, float fromHz, float toHz, float seconds, float volume) {
    auto c = Make(std::move(name), seconds);
    size_t n = c->samples.size();
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        // The phase is summed step by step because the frequency changes; multiplying the current
        // frequency by the elapsed time would glide past toHz.
        phase += kTwoPi * (fromHz + (toHz - fromHz) * t) / kRate;
        c->samples[i] = volume * Envelope(i, n) * std::sin(phase);
    }
    return c;
}

AudioClipRef Noise(std::string name, float seconds, float brightness, float volume, unsigned seed) {
    auto c = Make(std::move(name), seconds);
    std::minstd_rand gen(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    size_t n = c->samples.size();
    float low = 0;
    float k = std::clamp(brightness, 0.01f, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        low += k * (d(gen) - low);  // one-pole low-pass: lower brightness, duller sound
        float decay = std::exp(-4.0f * static_cast<float>(i) / static_cast<float>(std::max<size_t>(n, 1)));
        c->samples[i] = volume * decay * Envelope(i, n) * low;
    }
    return c;
}

AudioClipRef Melody(std::string name, const std::vector<float>& notes, float noteSeconds, float volume) {
    auto c = Make(std::move(name), noteSeconds * static_cast<float>(notes.size()));
    size_t per = static_cast<size_t>(noteSeconds * kRate);
    for (size_t k = 0; k < notes.size(); ++k) {
        // The buffer is already zero, so skipping a rest leaves silence of the right length.
        if (notes[k] <= 0) continue;
        // A part sample per note is dropped: at 10.5 samples a note, three notes make a 31-sample
        // clip of which 30 are written. The second test keeps writes inside the buffer.
        for (size_t i = 0; i < per && k * per + i < c->samples.size(); ++i) {
            float s = std::sin(kTwoPi * notes[k] * static_cast<float>(i) / kRate);
            s += 0.3f * std::sin(2 * kTwoPi * notes[k] * static_cast<float>(i) / kRate);
            c->samples[k * per + i] = volume * Envelope(i, per) * s;
        }
    }
    return c;
}

}  // namespace engine::clips
