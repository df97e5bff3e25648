#include "engine/audio/AudioDevice.h"

#include "engine/core/Time.h"

namespace engine {

namespace {
std::unique_ptr<AudioDevice>& Slot() {
    static std::unique_ptr<AudioDevice> d = std::make_unique<NullAudioDevice>();
    return d;
}
}  // namespace

AudioDevice& AudioDevice::Current() { return *Slot(); }
void AudioDevice::SetCurrent(std::unique_ptr<AudioDevice> device) {
    Slot() = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void NullAudioDevice::Start(const Voice& voice) { played_.push_back({voice, Time::realtimeAsDouble(), paused_}); }

int NullAudioDevice::CountPlayed(const std::string& clipName) const {
    int n = 0;
    for (const Played& p : played_)
        if (p.voice.clip && p.voice.clip->name == clipName) ++n;
    return n;
}

}  // namespace engine
