/*
 * Holds the one device that sounds go to, starting with a non-recording null device so that
 * Current() has something to return from the first call.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/core/Time.h"

namespace engine {

namespace {
std::unique_ptr<AudioDevice>& Slot() {
    static std::unique_ptr<AudioDevice> d = std::make_unique<NullAudioDevice>(/*record=*/false);
    return d;
}
}  // namespace

AudioDevice& AudioDevice::Current() { return *Slot(); }
void AudioDevice::SetCurrent(std::unique_ptr<AudioDevice> device) {
    // Replacing the device destroys the old one, so a reference taken from Current() must not be
    // kept across this call.
    Slot() = device ? std::move(device) : std::make_unique<NullAudioDevice>(/*record=*/false);
}

void NullAudioDevice::Start(const Voice& voice) {
    if (!record_) return;
    // The clip's name is copied first, because the next line lets go of the clip.
    Played p{voice, voice.clip ? voice.clip->name : std::string(), Time::realtimeAsDouble(), paused_};
    p.voice.clip.reset();
    played_.push_back(std::move(p));
}

int NullAudioDevice::CountPlayed(const std::string& clipName) const {
    int n = 0;
    for (const Played& p : played_)
        if (p.clipName == clipName) ++n;
    return n;
}

}  // namespace engine
