// SDLAudioDevice: plays voices through SDL2's audio output, mixed by an AudioMixer on SDL's
// audio thread. Open() fails (and the game keeps the null device) when there is no sound card.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

class SDLAudioDevice : public AudioDevice {
public:
    // Opens the default output; `error` says why when the result is null.
    static std::unique_ptr<SDLAudioDevice> Open(std::string& error);
    // Opens SDL's output, or logs one info line and keeps the null device.
    static void InstallOrKeepNull();
    ~SDLAudioDevice() override;

    void Start(const Voice& voice) override;
    void StopSource(uint64_t sourceId) override;
    void SetSourceVolume(uint64_t sourceId, float volume) override;
    void SetSourcePitch(uint64_t sourceId, float pitch) override;
    void SetPaused(bool paused) override;
    bool Paused() const override { return paused_; }
    const std::string& driverName() const { return driver_; }

private:
    SDLAudioDevice() = default;
    static void Callback(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<AudioMixer> mixer_;
    int channels_ = 2;
    bool paused_ = false;
    bool ownsSubsystem_ = false;
    std::string driver_;
};

}  // namespace engine
