// Where sounds go. The desktop build mixes them on an SDL2 device; headless runs and tests use
// the null device, which records what played.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// One sound started on a device.
struct Voice {
    uint64_t sourceId = 0;  // the AudioSource's handle; 0 for sounds without a source
    std::string sourceName;
    AudioClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool oneShot = false;
    int priority = 128;
    bool ignorePause = false;  // plays on while the listener is paused (menu clicks over a pause)
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Start(const Voice& voice) = 0;
    // Stops the voices of a source (one-shots included).
    virtual void StopSource(uint64_t sourceId) = 0;
    virtual void SetSourceVolume(uint64_t sourceId, float volume) = 0;
    // The pitch of the source's own clip while it plays (an engine note following the speed).
    virtual void SetSourcePitch(uint64_t sourceId, float pitch) { (void)sourceId, (void)pitch; }
    // The listener pause: everything is held while paused.
    virtual void SetPaused(bool paused) = 0;
    virtual bool Paused() const = 0;

    // The device sounds go to; the null device until another is set.
    static AudioDevice& Current();
    static void SetCurrent(std::unique_ptr<AudioDevice> device);
};

// Plays nothing. When recording (tests) it remembers every voice started, by clip name: the
// record keeps no clip alive, so scenes that generate their sounds free them when they end.
// Long headless runs use it without recording.
class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(bool record = true) : record_(record) {}
    struct Played {
        Voice voice;  // `clip` is not kept; see clipName
        std::string clipName;
        double realtime;
        bool whilePaused;
    };
    void Start(const Voice& voice) override;
    void StopSource(uint64_t) override { ++stops_; }
    void SetSourceVolume(uint64_t, float) override {}
    void SetPaused(bool paused) override { paused_ = paused; }
    bool Paused() const override { return paused_; }

    const std::vector<Played>& played() const { return played_; }
    // How many times a clip of that name started.
    int CountPlayed(const std::string& clipName) const;
    int stops() const { return stops_; }
    void Clear() { played_.clear(); stops_ = 0; }

private:
    std::vector<Played> played_;
    bool record_;
    bool paused_ = false;
    int stops_ = 0;
};

}  // namespace engine
