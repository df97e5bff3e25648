#include "content/Soundtrack.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace content::sounds {

using engine::AudioClip;
using engine::AudioClipRef;

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

enum class Wave { Sine, Triangle, Saw, Square };

// One cycle of a wave at phase `p` in [0, 1).
float Sample(Wave w, float p) {
    switch (w) {
        case Wave::Sine: return std::sin(kTwoPi * p);
        case Wave::Triangle: return 4.0f * std::fabs(p - 0.5f) - 1.0f;
        case Wave::Saw: return 2.0f * p - 1.0f;
        case Wave::Square: return p < 0.35f ? 1.0f : -1.0f;  // a narrow pulse: less harsh
    }
    return 0.0f;
}

struct Envelope {
    float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.05f;  // seconds; sustain level
    float At(float t, float length) const {
        float a = t < attack ? t / attack : t < attack + decay ? 1.0f - (1.0f - sustain) * (t - attack) / decay : sustain;
        if (t > length) a *= std::max(0.0f, 1.0f - (t - length) / release);
        return a;
    }
};

// A buffer of samples with the instruments that write into it.
class Track {
public:
    explicit Track(float seconds) : s_(static_cast<size_t>(seconds * kRate), 0.0f) {}

    // A note from `start` held for `length` seconds (then its release), at `hz`.
    void Note(float start, float length, float hz, float amp, Wave wave, Envelope env, float vibrato = 0.0f) {
        const size_t from = static_cast<size_t>(start * kRate);
        const size_t n = static_cast<size_t>((length + env.release) * kRate);
        float phase = 0.0f;
        for (size_t i = 0; i < n && from + i < s_.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float f = vibrato != 0.0f ? hz * (1.0f + vibrato * std::sin(kTwoPi * 5.0f * t)) : hz;
            phase += f / kRate;
            phase -= std::floor(phase);
            s_[from + i] += amp * env.At(t, length) * Sample(wave, phase);
        }
    }
    // A pitch falling from `fromHz` to `toHz`, dying away at `decay` per second.
    void Drop(float start, float seconds, float fromHz, float toHz, float amp, float decay, Wave wave = Wave::Sine) {
        const size_t from = static_cast<size_t>(start * kRate);
        const size_t n = static_cast<size_t>(seconds * kRate);
        float phase = 0.0f;
        // Both exponentials by one multiplication a sample.
        const float glideStep = std::exp(-18.0f / kRate), decayStep = std::exp(-decay / kRate);
        float glide = 1.0f, level = amp;
        for (size_t i = 0; i < n && from + i < s_.size(); ++i) {
            const float f = toHz + (fromHz - toHz) * glide;
            phase += f / kRate;
            phase -= std::floor(phase);
            s_[from + i] += level * Sample(wave, phase) * Fade(i, n);
            glide *= glideStep;
            level *= decayStep;
        }
    }
    // Noise through a one-pole low-pass (`brightness` 0..1), dying away at `decay` per second.
    void Hiss(float start, float seconds, float amp, float brightness, float decay, unsigned seed, bool highPass = false) {
        std::minstd_rand gen(seed);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        const size_t from = static_cast<size_t>(start * kRate);
        const size_t n = static_cast<size_t>(seconds * kRate);
        float low = 0.0f, level = amp;
        const float decayStep = std::exp(-decay / kRate);
        for (size_t i = 0; i < n && from + i < s_.size(); ++i) {
            const float x = d(gen);
            low += brightness * (x - low);
            const float v = highPass ? x - low : low;
            s_[from + i] += level * v * Fade(i, n);
            level *= decayStep;
        }
    }
    // Softens a layer: a one-pole low-pass over the whole.
    void LowPass(float cutoffHz) {
        const float k = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate);
        float y = 0.0f;
        for (float& v : s_) v = y += k * (v - y);
    }
    void Add(const Track& o, float gain = 1.0f) {
        for (size_t i = 0; i < s_.size() && i < o.s_.size(); ++i) s_[i] += gain * o.s_[i];
    }
    // Scales the whole to `peak`, so every clip has known headroom under the mix's ceiling.
    void Normalize(float peak) {
        float m = 0.0f;
        for (float v : s_) m = std::max(m, std::fabs(v));
        if (m > 0.0f)
            for (float& v : s_) v *= peak / m;
    }
    // Blends the last samples into the first, so a loop has no click at its seam.
    void CloseLoop(float seconds) {
        const size_t n = std::min(s_.size() / 4, static_cast<size_t>(seconds * kRate));
        for (size_t i = 0; i < n; ++i) {
            const float w = static_cast<float>(i) / static_cast<float>(n);
            float& head = s_[i];
            const float tail = s_[s_.size() - n + i];
            head = head * w + tail * (1.0f - w);
        }
        s_.resize(s_.size() - n);
    }
    AudioClipRef Clip(std::string name) && {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->sampleRate = kRate;
        c->samples = std::move(s_);
        return c;
    }

private:
    // A few milliseconds of fade at both ends: no clicks.
    static float Fade(size_t i, size_t n) {
        const float edge = 0.003f * kRate;
        return std::min({1.0f, static_cast<float>(i) / edge, static_cast<float>(n - i) / edge});
    }
    std::vector<float> s_;
};

// Equal temperament from A4 = 440 Hz; `semitones` from A4.
float Pitch(int semitones) { return 440.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f); }

// A chord as semitones from A4 (root, third, fifth), and the bass's root an octave or two down.
struct Chord {
    int root, third, fifth;
};
// A minor: Am F C G | Am F G E.
const Chord kAm{-12, -9, -5}, kF{-16, -12, -9}, kC{-9, -5, -2}, kG{-14, -10, -7}, kE{-17, -13, -10};

AudioClipRef MakeCityMusic() {
    constexpr float kBeat = 0.5f;  // 120 beats a minute
    constexpr float kBar = 4 * kBeat;
    const Chord bars[8] = {kAm, kF, kC, kG, kAm, kF, kG, kE};
    constexpr int kBars = 16;
    const float extra = 0.5f;  // the tail, blended into the head
    Track bass(kBars * kBar + extra), pad(kBars * kBar + extra), arp(kBars * kBar + extra), lead(kBars * kBar + extra),
        drums(kBars * kBar + extra);
    const Envelope pluck{0.004f, 0.12f, 0.35f, 0.05f};
    const Envelope soft{0.25f, 0.4f, 0.8f, 0.35f};
    const Envelope sung{0.03f, 0.2f, 0.75f, 0.12f};
    for (int b = 0; b < kBars; ++b) {
        const Chord& c = bars[b % 8];
        const float t0 = static_cast<float>(b) * kBar;
        const bool second = b >= 8;
        // Bass: eighths on the root with octave and fifth leaps.
        const int steps[8] = {0, 0, 12, 0, 7, 0, 12, 7};
        for (int e = 0; e < 8; ++e)
            bass.Note(t0 + static_cast<float>(e) * kBeat * 0.5f, kBeat * 0.4f, Pitch(c.root - 12 + steps[e]), 0.3f,
                      Wave::Saw, pluck);
        // Pad: the chord held over the bar.
        for (int n : {c.root, c.third, c.fifth}) pad.Note(t0, kBar - 0.1f, Pitch(n), 0.09f, Wave::Triangle, soft);
        // Arpeggio: sixteenths up and down the chord an octave higher.
        const int order[8] = {c.root, c.third, c.fifth, c.root + 12, c.fifth + 12, c.root + 12, c.fifth, c.third};
        for (int k = 0; k < 16; ++k)
            arp.Note(t0 + static_cast<float>(k) * kBeat * 0.25f, kBeat * 0.18f, Pitch(order[k % 8] + 12), 0.06f,
                     Wave::Square, pluck);
        // Drums: kick on one and three (and the and of three in the second half), snare on two
        // and four, hats on the eighths with the off-beats open.
        for (float beat : {0.0f, 2.0f}) drums.Drop(t0 + beat * kBeat, 0.3f, 150.0f, 45.0f, 0.9f, 11.0f);
        if (second) drums.Drop(t0 + 2.5f * kBeat, 0.3f, 150.0f, 45.0f, 0.6f, 11.0f);
        for (float beat : {1.0f, 3.0f}) {
            drums.Hiss(t0 + beat * kBeat, 0.2f, 0.45f, 0.5f, 18.0f, 7u + static_cast<unsigned>(b));
            drums.Drop(t0 + beat * kBeat, 0.12f, 240.0f, 180.0f, 0.25f, 25.0f);
        }
        for (int e = 0; e < 8; ++e)
            drums.Hiss(t0 + static_cast<float>(e) * kBeat * 0.5f, e % 2 ? 0.12f : 0.05f, 0.12f, 0.6f, e % 2 ? 20.0f : 60.0f,
                       101u + static_cast<unsigned>(b * 8 + e), true);
        // Lead, in the second half: a figure on the chord's notes two octaves up, varied per bar.
        if (second) {
            struct Step {
                float at, length;
                int note;
            };
            const int hi = 12;
            const Step figure[2][5] = {{{0.0f, 1.0f, c.fifth + hi}, {1.0f, 0.5f, c.third + hi}, {1.5f, 0.5f, c.root + hi},
                                        {2.0f, 1.5f, c.third + hi}, {3.5f, 0.5f, c.fifth + hi}},
                                       {{0.0f, 0.5f, c.root + 2 * hi}, {0.5f, 0.5f, c.fifth + hi}, {1.0f, 1.5f, c.third + hi},
                                        {2.5f, 0.5f, c.root + hi}, {3.0f, 1.0f, c.third + hi}}};
            for (const Step& s : figure[b % 2])
                lead.Note(t0 + s.at * kBeat, s.length * kBeat * 0.9f, Pitch(s.note), 0.16f, Wave::Sine, sung, 0.004f);
        }
    }
    bass.LowPass(700.0f);
    arp.LowPass(2600.0f);
    Track mix(kBars * kBar + extra);
    mix.Add(bass);
    mix.Add(pad);
    mix.Add(arp);
    mix.Add(lead);
    mix.Add(drums, 0.8f);
    mix.CloseLoop(extra);
    mix.Normalize(0.7f);
    return std::move(mix).Clip("CityTheme");
}

AudioClipRef MakeMenuMusic() {
    constexpr float kBeat = 60.0f / 88.0f;
    constexpr float kBar = 4 * kBeat;
    // C Am F G, twice; the second time with a melody.
    const Chord bars[4] = {kC, kAm, kF, kG};
    constexpr int kBars = 8;
    const float extra = 0.8f;
    Track pad(kBars * kBar + extra), bell(kBars * kBar + extra), bass(kBars * kBar + extra);
    const Envelope soft{0.4f, 0.6f, 0.8f, 0.6f};
    const Envelope chime{0.005f, 0.5f, 0.0f, 0.3f};
    for (int b = 0; b < kBars; ++b) {
        const Chord& c = bars[b % 4];
        const float t0 = static_cast<float>(b) * kBar;
        for (int n : {c.root, c.third, c.fifth}) pad.Note(t0, kBar - 0.2f, Pitch(n), 0.08f, Wave::Triangle, soft);
        bass.Note(t0, kBar * 0.9f, Pitch(c.root - 12), 0.18f, Wave::Sine, soft);
        // Bell-like plucks: the chord rising in eighths.
        const int order[4] = {c.root + 12, c.third + 12, c.fifth + 12, c.third + 24};
        for (int e = 0; e < 8; ++e)
            if (b >= 4 || e % 2 == 0)
                bell.Note(t0 + static_cast<float>(e) * kBeat * 0.5f, 0.05f, Pitch(order[e % 4]), 0.07f, Wave::Sine, chime);
    }
    Track mix(kBars * kBar + extra);
    mix.Add(pad);
    mix.Add(bass);
    mix.Add(bell);
    mix.LowPass(3500.0f);
    mix.CloseLoop(extra);
    mix.Normalize(0.55f);
    return std::move(mix).Clip("MenuTheme");
}

AudioClipRef Effect(const char* name, float seconds, void (*draw)(Track&), float peak) {
    Track t(seconds);
    draw(t);
    t.Normalize(peak);
    return std::move(t).Clip(name);
}

}  // namespace

AudioClipRef MenuMusic() {
    static const AudioClipRef clip = MakeMenuMusic();
    return clip;
}

AudioClipRef CityMusic() {
    static const AudioClipRef clip = MakeCityMusic();
    return clip;
}

AudioClipRef UiClick() {
    static const AudioClipRef clip = Effect("UiClick", 0.05f, [](Track& t) {
        t.Drop(0.0f, 0.05f, 1900.0f, 1300.0f, 0.6f, 70.0f, Wave::Square);
        t.Drop(0.0f, 0.03f, 3200.0f, 2600.0f, 0.2f, 120.0f);
        t.LowPass(5000.0f);
    }, 0.4f);
    return clip;
}

AudioClipRef HeroShot() {
    static const AudioClipRef clip = Effect("HeroShot", 0.25f, [](Track& t) {
        t.Hiss(0.0f, 0.25f, 1.0f, 0.8f, 28.0f, 31);
        t.Drop(0.0f, 0.2f, 220.0f, 60.0f, 0.9f, 18.0f);
        t.LowPass(6000.0f);
    }, 0.55f);
    return clip;
}

AudioClipRef BulletImpact() {
    static const AudioClipRef clip = Effect("BulletImpact", 0.14f, [](Track& t) {
        t.Hiss(0.0f, 0.14f, 1.0f, 0.9f, 45.0f, 37, true);
        t.Drop(0.0f, 0.08f, 900.0f, 400.0f, 0.5f, 50.0f, Wave::Triangle);
    }, 0.4f);
    return clip;
}

AudioClipRef Punch() {
    static const AudioClipRef clip = Effect("Punch", 0.18f, [](Track& t) {
        t.Drop(0.0f, 0.18f, 140.0f, 55.0f, 1.0f, 20.0f);
        t.Hiss(0.0f, 0.08f, 0.6f, 0.35f, 40.0f, 41);
        t.LowPass(3000.0f);
    }, 0.6f);
    return clip;
}

AudioClipRef HeroHurt() {
    static const AudioClipRef clip = Effect("HeroHurt", 0.3f, [](Track& t) {
        t.Drop(0.0f, 0.3f, 320.0f, 130.0f, 0.7f, 9.0f, Wave::Square);
        t.Hiss(0.0f, 0.12f, 0.5f, 0.4f, 30.0f, 43);
        t.LowPass(1800.0f);
    }, 0.5f);
    return clip;
}

AudioClipRef StepLeft() {
    static const AudioClipRef clip = Effect("StepLeft", 0.1f, [](Track& t) {
        t.Hiss(0.0f, 0.1f, 1.0f, 0.18f, 40.0f, 47);
        t.Drop(0.0f, 0.08f, 95.0f, 60.0f, 0.6f, 45.0f);
    }, 0.35f);
    return clip;
}

AudioClipRef StepRight() {
    static const AudioClipRef clip = Effect("StepRight", 0.1f, [](Track& t) {
        t.Hiss(0.0f, 0.1f, 1.0f, 0.22f, 42.0f, 53);
        t.Drop(0.0f, 0.08f, 105.0f, 65.0f, 0.6f, 45.0f);
    }, 0.33f);
    return clip;
}

AudioClipRef CarEngine() {
    // 0.4 s holds whole cycles of the 55 Hz note and of its 27.5 Hz firing beat: a seamless loop.
    static const AudioClipRef clip = [] {
        constexpr float kSeconds = 0.4f, kHz = 55.0f, kBeatHz = 27.5f;
        auto c = std::make_shared<AudioClip>();
        c->name = "CarEngine";
        c->sampleRate = kRate;
        auto& s = c->samples;
        s.resize(static_cast<size_t>(kSeconds * kRate));
        for (size_t i = 0; i < s.size(); ++i) {
            const float time = static_cast<float>(i) / kRate;
            float v = 0.0f;
            for (int h = 1; h <= 8; ++h) v += std::sin(kTwoPi * kHz * static_cast<float>(h) * time) / static_cast<float>(h);
            s[i] = 0.28f * v * (0.7f + 0.3f * std::sin(kTwoPi * kBeatHz * time));
        }
        return AudioClipRef(c);
    }();
    return clip;
}

AudioClipRef CarCrash() {
    static const AudioClipRef clip = Effect("CarCrash", 0.8f, [](Track& t) {
        t.Hiss(0.0f, 0.8f, 1.0f, 0.35f, 5.0f, 59);
        t.Drop(0.0f, 0.4f, 120.0f, 40.0f, 0.9f, 9.0f);
        t.Note(0.0f, 0.05f, 430.0f, 0.25f, Wave::Triangle, {0.002f, 0.5f, 0.0f, 0.2f});
        t.Note(0.0f, 0.05f, 655.0f, 0.18f, Wave::Triangle, {0.002f, 0.4f, 0.0f, 0.2f});
    }, 0.7f);
    return clip;
}

}  // namespace content::sounds
