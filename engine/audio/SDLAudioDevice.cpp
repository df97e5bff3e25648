/*
 * Connects the game's sound calls to an AudioMixer that SDL runs from its audio thread. Open
 * builds the device and starts the callback, which pulls mixed frames whenever SDL needs them.
 * Calls from the game change the same mixer, so each one holds SDL's device lock while it does.
 * The listener volume is multiplied in here, before a volume reaches the mixer.
 */
#include "engine/audio/SDLAudioDevice.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kOutputRate = 44100;
constexpr int kBufferFrames = 1024;  // ~23 ms at 44.1 kHz
}  // namespace

std::unique_ptr<SDLAudioDevice> SDLAudioDevice::Open(std::string& error) {
    std::unique_ptr<SDLAudioDevice> d(new SDLAudioDevice());
    // The subsystem is shut down again in the destructor only if it was started here, so other
    // users of SDL audio keep theirs.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        d->ownsSubsystem_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SDLAudioDevice::Callback;
    // The raw pointer stays valid when the unique_ptr is moved, because the object itself does not
    // move. It must outlive the open device.
    want.userdata = d.get();
    // SDL may change the rate and the channel count, which are read back from `have` below. The
    // format may not change, since Callback treats the stream as floats.
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (d->device_ == 0) {
        error = SDL_GetError();
        return nullptr;  // the destructor releases the subsystem
    }
    d->channels_ = have.channels > 0 ? have.channels : 2;
    d->mixer_ = std::make_unique<AudioMixer>(have.freq > 0 ? have.freq : kOutputRate);
    const char* driver = SDL_GetCurrentAudioDriver();
    d->driver_ = driver ? driver : "?";
    // SDL opens a device paused. The callback uses mixer_ and channels_, so both must be set
    // before this line lets it run.
    SDL_PauseAudioDevice(d->device_, 0);
    return d;
}

void SDLAudioDevice::InstallOrKeepNull() {
    std::string error;
    if (auto d = Open(error)) {
        Log::Info("Sound: SDL audio output (" + d->driverName() + ")");
        AudioDevice::SetCurrent(std::move(d));
    } else {
        Log::Info("No sound output (" + error + "): playing silently");
    }
}

SDLAudioDevice::~SDLAudioDevice() {
    // Closing comes first, because the callback uses mixer_, which is destroyed after this body
    // ends.
    if (device_) SDL_CloseAudioDevice(device_);
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLAudioDevice::Callback(void* self, Uint8* stream, int len) {
    auto* d = static_cast<SDLAudioDevice*>(self);
    // The length is in bytes: 8192 bytes of stereo floats are 1024 frames.
    const int frames = len / static_cast<int>(sizeof(float)) / d->channels_;
    // SDL holds the device lock around the callback; the game thread takes it to change voices.
    d->mixer_->Mix(reinterpret_cast<float*>(stream), frames, d->channels_);
}

void SDLAudioDevice::Start(const Voice& voice) {
    Voice v = voice;
    // Scaled on a copy, once, at the start. A voice already playing keeps its level when the
    // listener volume changes, until its source's volume is set again.
    v.volume *= AudioListener::volume;
    SDL_LockAudioDevice(device_);
    mixer_->Start(v);
    SDL_UnlockAudioDevice(device_);
}

void SDLAudioDevice::StopSource(uint64_t sourceId) {
    SDL_LockAudioDevice(device_);
    mixer_->StopSource(sourceId);
    SDL_UnlockAudioDevice(device_);
}

void SDLAudioDevice::SetSourceVolume(uint64_t sourceId, float volume) {
    SDL_LockAudioDevice(device_);
    mixer_->SetSourceVolume(sourceId, volume * AudioListener::volume);
    SDL_UnlockAudioDevice(device_);
}

void SDLAudioDevice::SetSourcePitch(uint64_t sourceId, float pitch) {
    SDL_LockAudioDevice(device_);
    mixer_->SetSourcePitch(sourceId, pitch);
    SDL_UnlockAudioDevice(device_);
}

void SDLAudioDevice::SetPaused(bool paused) {
    // A copy for Paused(), which can then answer without taking the lock.
    paused_ = paused;
    SDL_LockAudioDevice(device_);
    mixer_->SetPaused(paused);
    SDL_UnlockAudioDevice(device_);
}

}  // namespace engine
