/*
 * Keeps a list of playing voices and turns them into samples on demand. Start works out how fast a
 * voice steps through its clip; Mix moves each voice on by that step and drops those that have run
 * out. A side table holds the latest volume given for a source's own clip, against which one-shots
 * are measured. Nothing here locks, so a caller that mixes on another thread must keep the calls
 * apart itself.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Both limits matter later: the rate is a divisor, and with no voice allowed Start would look for
// one to evict in an empty list.
AudioMixer::AudioMixer(int outputRate, int maxVoices)
    : rate_(outputRate > 0 ? outputRate : 44100), maxVoices_(std::max(1, maxVoices)) {}

void AudioMixer::Start(const Voice& v) {
    // Mix relies on this check: it reads the clip without testing it and wraps loops by the clip's
    // length.
    if (!v.clip || v.clip->samples.empty() || v.clip->sampleRate <= 0) return;
    Playing p;
    p.voice = v;
    float pitch = v.pitch > 0 && std::isfinite(v.pitch) ? v.pitch : 1.0f;
    // A 22050 Hz clip at pitch 1 on a 44100 Hz output steps 0.5 samples per frame; at pitch 2 it
    // steps 1.
    p.step = static_cast<double>(v.clip->sampleRate) * pitch / rate_;
    p.order = nextOrder_++;
    if (v.oneShot) {
        // Remember the share of the source's volume, so a later volume change scales it too.
        auto it = std::find_if(sourceVolumes_.begin(), sourceVolumes_.end(),
                               [&](const auto& s) { return s.first == v.sourceId; });
        // With the source at 0.5 and the one-shot at 0.25 the share is 0.5, so a later source
        // volume of 0.8 moves it to 0.4. An unknown or silent source gives no ratio to keep.
        p.share = it != sourceVolumes_.end() && it->second > 0 ? v.volume / it->second : -1.0f;  // -1: fixed
    } else if (v.sourceId != 0) {
        // A source plays one clip at a time: a new one replaces the old.
        std::erase_if(voices_, [&](const Playing& o) { return o.voice.sourceId == v.sourceId && !o.voice.oneShot; });
        auto it = std::find_if(sourceVolumes_.begin(), sourceVolumes_.end(),
                               [&](const auto& s) { return s.first == v.sourceId; });
        if (it != sourceVolumes_.end())
            it->second = v.volume;
        else
            sourceVolumes_.emplace_back(v.sourceId, v.volume);
    }
    if (static_cast<int>(voices_.size()) >= maxVoices_) {
        // Lowest priority = largest number; the oldest of those goes first.
        auto worst = std::max_element(voices_.begin(), voices_.end(), [](const Playing& a, const Playing& b) {
            if (a.voice.priority != b.voice.priority) return a.voice.priority < b.voice.priority;
            // Counting the newer voice as smaller makes the oldest one the maximum on a tie.
            return a.order > b.order;
        });
        if (worst->voice.priority < v.priority) return;  // everything playing matters more
        voices_.erase(worst);
    }
    voices_.push_back(std::move(p));
}

void AudioMixer::StopSource(uint64_t id) {
    std::erase_if(voices_, [&](const Playing& p) { return p.voice.sourceId == id; });
    // With the entry gone, a one-shot started before the source plays again gets a fixed volume.
    std::erase_if(sourceVolumes_, [&](const auto& s) { return s.first == id; });
}

void AudioMixer::SetSourceVolume(uint64_t id, float volume) {
    for (Playing& p : voices_) {
        if (p.voice.sourceId != id) continue;
        if (!p.voice.oneShot)
            p.voice.volume = volume;
        else if (p.share >= 0)
            p.voice.volume = volume * p.share;
    }
    for (auto& s : sourceVolumes_)
        if (s.first == id) s.second = volume;
}

void AudioMixer::SetSourcePitch(uint64_t id, float pitch) {
    const float p = pitch > 0 && std::isfinite(pitch) ? pitch : 1.0f;
    for (Playing& v : voices_)
        if (v.voice.sourceId == id && !v.voice.oneShot) {
            v.voice.pitch = p;
            // The position stays as it is, so the clip carries on from the same point at the new
            // speed.
            v.step = static_cast<double>(v.voice.clip->sampleRate) * p / rate_;
        }
}

void AudioMixer::Mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    scratch_.assign(static_cast<size_t>(frames), 0.0f);
    {
        for (Playing& p : voices_) {
            if (paused_ && !p.voice.ignorePause) continue;
            const std::vector<float>& s = p.voice.clip->samples;
            const double n = static_cast<double>(s.size());
            const float gain = p.voice.volume * master_;
            for (int i = 0; i < frames; ++i) {
                if (p.position >= n) {
                    if (!p.voice.loop) break;
                    // The remainder is kept so the loop stays in time: position 100.5 in a
                    // 100-sample clip becomes 0.5, not 0.
                    p.position = std::fmod(p.position, n);
                }
                size_t k = static_cast<size_t>(p.position);
                float frac = static_cast<float>(p.position - static_cast<double>(k));
                float a = s[k];
                // Looping clips blend their end into their start.
                float b = k + 1 < s.size() ? s[k + 1] : (p.voice.loop ? s[0] : 0.0f);
                scratch_[static_cast<size_t>(i)] += gain * (a + (b - a) * frac);
                p.position += p.step;
            }
        }
        // Done after the loop above, since erasing inside it would upset the iteration. A voice
        // held by the pause has not moved and stays.
        std::erase_if(voices_, [](const Playing& p) {
            return !p.voice.loop && p.position >= static_cast<double>(p.voice.clip->samples.size());
        });
    }
    // The part of the gap to full gain closed per frame. At 44100 Hz, 11025 frames (0.25 s) shrink
    // the gap to about 37%.
    const float recover = 1.0f - std::exp(-1.0f / (kRelease * static_cast<float>(rate_)));
    for (int i = 0; i < frames; ++i) {
        const float x = scratch_[static_cast<size_t>(i)];
        gain_ += (1.0f - gain_) * recover;
        const float level = std::fabs(x) * gain_;
        // For example, a sum of 1.78 at gain 1 sets the gain to 0.5, which gives exactly 0.89. NaN
        // fails the test and leaves the gain alone.
        if (level > kCeiling) gain_ = kCeiling / std::fabs(x);  // at once: no sample passes the ceiling
        float v = std::isfinite(x) ? x * gain_ : 0.0f;
        v = std::clamp(v, -kCeiling, kCeiling);
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = v;
    }
}

}  // namespace engine
