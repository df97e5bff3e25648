// AudioMixer: mixes the playing voices into an output buffer. The SDL device runs it on its
// audio thread under the device lock; tests run it on a buffer.
//
// Each voice is resampled (linear) from its clip's rate times its pitch to the output rate and
// added at its volume times the master volume; the sum is clamped to [-1, 1]. One-shots layer
// over whatever the source plays. At most `maxVoices` play at once: a new voice replaces the
// lowest-priority one (largest number; the oldest on a tie) when it is at least as important,
// otherwise it is dropped. While paused nothing advances and silence comes out.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class AudioMixer {
public:
    static constexpr int kDefaultMaxVoices = 32;

    explicit AudioMixer(int outputRate, int maxVoices = kDefaultMaxVoices);

    void Start(const Voice& voice);
    void StopSource(uint64_t sourceId);
    // The source's own clip takes the new volume; its one-shots keep their share of it.
    void SetSourceVolume(uint64_t sourceId, float volume);
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void SetMasterVolume(float v) { master_ = v < 0 ? 0 : v; }

    // Writes `frames` frames of `channels` interleaved channels (the mono mix on each).
    void Mix(float* out, int frames, int channels = 1);
    int activeVoices() const { return static_cast<int>(voices_.size()); }
    int outputRate() const { return rate_; }

private:
    struct Playing {
        Voice voice;
        double position = 0;  // in clip samples
        double step = 1;      // clip samples per output frame
        float share = 1.0f;   // one-shot volume relative to its source's volume
        uint64_t order = 0;
    };
    int rate_;
    int maxVoices_;
    bool paused_ = false;
    float master_ = 1.0f;
    uint64_t nextOrder_ = 0;
    std::vector<Playing> voices_;
    std::vector<std::pair<uint64_t, float>> sourceVolumes_;
    std::vector<float> scratch_;
};

}  // namespace engine
