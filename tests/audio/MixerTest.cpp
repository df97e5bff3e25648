// The mixer on a buffer: volumes, one-shots over a loop, stopping, pausing, priorities; and the
// SDL device's fallback to silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SDLAudioDevice.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Drives the mixer without a sound card by starting voices on synthetic clips, pulling frames into
// a buffer and comparing samples with sums worked out by hand. Constant clips show which voices
// are sounding and how loud, while ramps show the play position. A mixer keeps its positions and
// limiter gain from one pull to the next, so the order of calls within a test matters. The last
// test opens the SDL device instead and checks which device is current when no driver can be
// opened.
constexpr int kRate = 1000;  // small numbers keep the buffers readable

// Every sample has the same value, so the output tells the volume of a voice but not its position.
// Zero samples or a zero rate give the bad clips used further down.
AudioClipRef Constant(const char* name, float value, int samples, int rate = kRate) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->sampleRate = rate;
    c->samples.assign(static_cast<size_t>(samples), value);
    return c;
}

// 0, 1, 2, ... scaled: shows where in the clip the mixer is.
AudioClipRef Ramp(int samples) {
    // Sample i holds i / 1000, so an output of 0.010 at full volume means the voice stands at
    // sample 10.
    auto c = std::make_shared<AudioClip>();
    c->name = "Ramp";
    c->sampleRate = kRate;
    for (int i = 0; i < samples; ++i) c->samples.push_back(static_cast<float>(i) / 1000.0f);
    return c;
}

// Only fills in the voice; nothing sounds until it is handed to Start. The pitch keeps its default
// and is set by the tests that need another.
Voice Play(uint64_t source, AudioClipRef clip, float volume = 1.0f, bool loop = false, bool oneShot = false,
           int priority = 128) {
    Voice v;
    v.sourceId = source;
    v.clip = std::move(clip);
    v.volume = volume;
    v.loop = loop;
    v.oneShot = oneShot;
    v.priority = priority;
    return v;
}

// Each call moves the playing voices on by that many frames, so even a call whose result is
// dropped changes what the next one returns.
std::vector<float> Mix(AudioMixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    m.Mix(out.data(), frames);
    return out;
}

TEST(Mixer, VolumeScalesAndTheSumIsLimited) {
    AudioMixer m(kRate);
    m.Start(Play(1, Constant("Hum", 0.5f, 100), 0.5f));
    EXPECT_FLOAT_EQ(Mix(m, 10)[0], 0.25f);
    m.SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(Mix(m, 10)[0], 0.125f);
    m.SetMasterVolume(1.0f);
    m.Start(Play(2, Constant("Loud", 0.9f, 100)));
    m.Start(Play(3, Constant("Louder", 0.9f, 100)));
    // The three voices add up to 0.25 + 0.9 + 0.9 = 2.05. The very first frame must already be at
    // the ceiling, so the limiter may not take time to react.
    for (float v : Mix(m, 10)) EXPECT_FLOAT_EQ(v, AudioMixer::kCeiling);
}

// Loud moments get quieter instead of clipping: nothing reaches full scale, the gain comes back
// after the burst, and what never was too loud passes as it is.
TEST(Mixer, TheLimiterKeepsEveryPeakUnderTheCeilingAndLetsGoAfterward) {
    constexpr int kHz = 22050;
    AudioMixer m(kHz);
    auto sine = [](const char* name, float amplitude, float hz, float seconds) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->sampleRate = kHz;
        for (int i = 0; i < static_cast<int>(seconds * kHz); ++i)
            c->samples.push_back(amplitude * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / kHz));
        return c;
    };
    m.Start(Play(1, sine("Bed", 0.3f, 220, 3.0f), 1.0f));
    // Each blast has its own source id, since a new main clip on the same source would replace the
    // last. They run in phase, so their peaks add up to 4.8, plus up to 0.3 from the bed.
    for (int k = 0; k < 6; ++k) m.Start(Play(10 + static_cast<uint64_t>(k), sine("Blast", 0.8f, 90, 0.4f), 1.0f));
    std::vector<float> burst = Mix(m, kHz / 2);
    float peak = 0.0f;
    for (float v : burst) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, AudioMixer::kCeiling);
    EXPECT_GT(peak, AudioMixer::kCeiling * 0.95f) << "loud stays loud";
    // The blasts last 0.4 seconds and half a second was mixed, so the gain is still low a tenth of
    // a second after they end.
    EXPECT_LT(m.limiterGain(), 0.5f);
    Mix(m, static_cast<int>(4 * AudioMixer::kRelease * kHz));
    EXPECT_GT(m.limiterGain(), 0.97f) << "the gain comes back after the burst";
    std::vector<float> bed = Mix(m, kHz / 10);
    float bedPeak = 0.0f;
    for (float v : bed) bedPeak = std::max(bedPeak, std::fabs(v));
    // The bed alone stays under the ceiling, so once the gain has recovered it must come through
    // at nearly its own amplitude.
    EXPECT_NEAR(bedPeak, 0.3f, 0.015f);
}

TEST(Mixer, APlayingLoopTakesANewPitchAndPauseHoldsAllButWhatIgnoresIt) {
    AudioMixer m(kRate);
    m.Start(Play(1, Ramp(400), 1.0f, /*loop=*/true));
    Mix(m, 10);  // at 10
    // From sample 10 at double pitch the three frames read 10, 12 and 14, which leaves the loop at
    // 16. That is the value expected once the pause is over.
    m.SetSourcePitch(1, 2.0f);
    std::vector<float> out = Mix(m, 3);
    EXPECT_NEAR(out[0], 0.010f, 1e-6f);
    EXPECT_NEAR(out[1], 0.012f, 1e-6f) << "two clip samples per output frame";
    Voice click = Play(2, Constant("Click", 0.4f, 100));
    click.ignorePause = true;
    m.SetPaused(true);
    m.Start(click);
    out = Mix(m, 2);
    EXPECT_FLOAT_EQ(out[0], 0.4f) << "the click sounds over the pause, the loop is held";
    m.SetPaused(false);
    EXPECT_NEAR(Mix(m, 1)[0], 0.016f + 0.4f, 1e-6f) << "the loop goes on where it was held";
}

TEST(Mixer, OneShotLayersOverALoopThatKeepsGoing) {
    AudioMixer m(kRate);
    m.Start(Play(1, Constant("Engine", 0.2f, 50), 1.0f, /*loop=*/true));
    m.Start(Play(1, Constant("Horn", 0.3f, 30), 1.0f, false, /*oneShot=*/true));
    // The horn's 30 samples fill frames 0 to 29, so frame 30 is the first with the engine alone.
    auto out = Mix(m, 200);  // four times the loop's length
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[29], 0.5f);
    EXPECT_FLOAT_EQ(out[30], 0.2f);  // the horn is over
    EXPECT_FLOAT_EQ(out[199], 0.2f);
    EXPECT_EQ(m.activeVoices(), 1);
    // A new main clip on the same source replaces the loop; one-shots do not.
    m.Start(Play(1, Constant("Idle", 0.1f, 50), 1.0f, true));
    EXPECT_EQ(m.activeVoices(), 1);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.1f);
}

// The one-shot belongs to the source that started it, so stopping source 1 removes two voices and
// leaves B untouched.
TEST(Mixer, StopIsPerSourceAndIncludesItsOneShots) {
    AudioMixer m(kRate);
    m.Start(Play(1, Constant("A", 0.1f, 100), 1, true));
    m.Start(Play(1, Constant("A shot", 0.2f, 100), 1, false, true));
    m.Start(Play(2, Constant("B", 0.3f, 100), 1, true));
    m.StopSource(1);
    EXPECT_EQ(m.activeVoices(), 1);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.3f);
}

TEST(Mixer, PauseHoldsEverythingWhereItWas) {
    AudioMixer m(kRate);
    m.Start(Play(1, Ramp(100)));
    Mix(m, 10);
    m.SetPaused(true);
    auto silent = Mix(m, 50);
    for (float s : silent) ASSERT_EQ(s, 0.0f);
    m.SetPaused(false);
    EXPECT_NEAR(Mix(m, 1)[0], 0.010f, 1e-6);  // sample 10, where it stopped
    EXPECT_EQ(m.activeVoices(), 1);
}

TEST(Mixer, ResamplesByRateAndPitchAndEndsOneShotClips) {
    // The mixer runs at twice the clip's rate, so each frame advances half a sample and odd frames
    // are interpolated between two neighbours.
    AudioMixer m(kRate * 2);
    m.Start(Play(1, Ramp(10)));
    auto out = Mix(m, 4);
    EXPECT_NEAR(out[1], 0.0005f, 1e-6);  // half way between samples 0 and 1
    EXPECT_NEAR(out[2], 0.001f, 1e-6);
    Voice fast = Play(2, Ramp(10));
    fast.pitch = 2.0f;
    m.Start(fast);
    // After four frames the first voice is at sample 2 and needs 16 more; the second moves a full
    // sample per frame and needs 10. Thirty frames outlast both.
    Mix(m, 30);
    EXPECT_EQ(m.activeVoices(), 0);  // both clips have ended
}

TEST(Mixer, SourceVolumeReachesItsLoopAndItsOneShotsShare) {
    AudioMixer m(kRate);
    m.Start(Play(1, Constant("Loop", 0.5f, 100), 0.5f, true));
    // A one-shot keeps its volume as a share of its source's: 0.25 of 0.5 is half. Raising the
    // source to 1.0 therefore brings the shot to 0.5, and 0.5 * 0.5 gives the 0.25 expected below.
    m.Start(Play(1, Constant("Shot", 0.5f, 100), 0.25f, false, true));  // half the source's volume
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.25f + 0.125f);
    m.SetSourceVolume(1, 1.0f);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.5f + 0.25f);
}

TEST(Mixer, FullMixerKeepsTheMoreImportantVoices) {
    // Room for two voices only. A lower priority number is more important, so 250 finds no place
    // among 0 and 200, while 128 pushes out the 200.
    AudioMixer m(kRate, 2);
    m.Start(Play(1, Constant("Music", 0.1f, 100), 1, true, false, 0));
    m.Start(Play(2, Constant("Step", 0.2f, 100), 1, true, false, 200));
    m.Start(Play(3, Constant("Ambient", 0.4f, 100), 1, true, false, 250));  // less important: dropped
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.3f);
    m.Start(Play(4, Constant("Shot", 0.4f, 100), 1, true, false, 128));  // replaces the step
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.5f);
    EXPECT_EQ(m.activeVoices(), 2);
}

TEST(Mixer, BadClipsAreIgnored) {
    AudioMixer m(kRate);
    m.Start(Play(1, nullptr));
    m.Start(Play(1, Constant("Empty", 0.5f, 0)));
    // A rate of zero gives no speed at which to step through the clip, so it is refused like a
    // missing or empty one.
    m.Start(Play(1, Constant("NoRate", 0.5f, 10, 0)));
    EXPECT_EQ(m.activeVoices(), 0);
    EXPECT_EQ(Mix(m, 1)[0], 0.0f);
}

class SdlDeviceTest : public testing_support::EngineTest {};

TEST_F(SdlDeviceTest, DummyDriverPlaysAndAMissingDriverFallsBackToSilence) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        // The device lives only in this block, so it is gone before the driver variable changes
        // and audio is opened again.
        std::string error;
        auto d = SDLAudioDevice::Open(error);
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(d->driverName(), "dummy");
        d->Start(Play(1, Constant("Tone", 0.5f, 100)));
        d->SetPaused(true);
        EXPECT_TRUE(d->Paused());
        d->StopSource(1);
    }
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SDLAudioDevice::InstallOrKeepNull();
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(&AudioDevice::Current()), nullptr);
    // Running without sound is reported as one line of information, not as a warning or an error.
    EXPECT_EQ(log_.CountLevel(LogLevel::Info), 1);
    EXPECT_EQ(log_.CountLevel(LogLevel::Warning) + log_.CountLevel(LogLevel::Error), 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
