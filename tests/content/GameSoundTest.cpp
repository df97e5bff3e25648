// The game's sound as a player hears it: the real scenes played headless into the mixer the
// window uses, sample by sample. Free roam in a fight never reaches full scale; the menus click,
// over the pause too; shots, hits, steps and the car each have their own sound; the music is a
// composed loop, not a tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/MenuScenes.h"
#include "content/Soundtrack.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "game_flow/Tov_GameController.h"
#include "hero/Manager.h"
#include "tests/content/GamePlayFixture.h"

using namespace engine;
using namespace game;

namespace {

constexpr int kRate = 22050;

// The window's mixer, run by the test's clock instead of a sound card; it keeps what it played.
class MixingDevice : public AudioDevice {
public:
    MixingDevice() : mixer_(kRate) {}
    void Start(const Voice& v) override {
        if (v.clip) started_.insert(v.clip->name);
        mixer_.Start(v);
    }
    void StopSource(uint64_t id) override { mixer_.StopSource(id); }
    void SetSourceVolume(uint64_t id, float volume) override { mixer_.SetSourceVolume(id, volume); }
    void SetSourcePitch(uint64_t id, float pitch) override { mixer_.SetSourcePitch(id, pitch); }
    void SetPaused(bool paused) override {
        paused_ = paused;
        mixer_.SetPaused(paused);
    }
    bool Paused() const override { return paused_; }

    // Mixes `seconds` of output and keeps it.
    void Advance(float seconds) {
        owed_ += seconds * kRate;
        const int frames = static_cast<int>(owed_);
        owed_ -= static_cast<float>(frames);
        const size_t at = out_.size();
        out_.resize(at + static_cast<size_t>(frames));
        mixer_.Mix(out_.data() + at, frames);
        for (int i = 0; i < frames; ++i) gains_.push_back(mixer_.limiterGain());
    }
    const std::vector<float>& out() const { return out_; }
    const std::vector<float>& gains() const { return gains_; }
    bool Played(const std::string& clip) const { return started_.count(clip) > 0; }
    void Forget() {
        started_.clear();
        out_.clear();
        gains_.clear();
    }

private:
    AudioMixer mixer_;
    bool paused_ = false;
    float owed_ = 0.0f;
    std::vector<float> out_, gains_;
    std::set<std::string> started_;
};

class GameSoundTest : public content_test::GamePlayTest {
protected:
    void SetUp() override {
        GamePlayTest::SetUp();
        auto d = std::make_unique<MixingDevice>();
        device_ = d.get();
        AudioDevice::SetCurrent(std::move(d));
    }
    // Frames at the game's rate, the mixer keeping up in real time.
    void Play(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            Frames(1);
            device_->Advance(1.0f / 60.0f);
        }
    }
    MixingDevice* device_ = nullptr;
};

TEST_F(GameSoundTest, AFreeRoamFightNeverReachesFullScale) {
    Start(1, GameModes::FreeRoam, 2);
    input().PressKey(KeyCode::Return);  // the briefing
    Play(1.0f);
    input().Press("Zoom");
    // Fire as fast as the gun allows for half a minute while the first wave closes in.
    for (int shot = 0; shot < 150; ++shot) {
        input().Press("Fire");
        Play(0.2f);
    }
    const std::vector<float>& out = device_->out();
    ASSERT_GT(out.size(), static_cast<size_t>(25 * kRate));
    size_t full = 0;
    float peak = 0.0f;
    for (float v : out) {
        peak = std::max(peak, std::fabs(v));
        if (std::fabs(v) >= 0.999f) ++full;
    }
    EXPECT_EQ(full, 0u) << "samples at full scale";
    EXPECT_LE(peak, AudioMixer::kCeiling);
    EXPECT_GT(peak, 0.3f) << "and not silent";
    // The mix has headroom of its own: the limiter catches peaks, it does not hold the game down.
    const size_t squeezed =
        static_cast<size_t>(std::count_if(device_->gains().begin(), device_->gains().end(), [](float g) { return g < 0.7f; }));
    EXPECT_LT(static_cast<double>(squeezed) / static_cast<double>(out.size()), 0.05);
    for (const char* clip : {"CityTheme", "HeroShot", "BulletImpact"}) EXPECT_TRUE(device_->Played(clip)) << clip;
}

TEST_F(GameSoundTest, MenuButtonsClickAndThePauseMenuStillDoes) {
    SceneManager::LoadNow(static_cast<int>(Scenes::MainMenu));
    Play(0.5f);
    EXPECT_TRUE(device_->Played("MenuTheme"));
    ClickOn(content::buttons::kResetProgress);
    EXPECT_TRUE(device_->Played("UiClick"));

    Start(2, GameModes::Story, 2);
    input().PressKey(KeyCode::Return);
    Play(0.5f);
    ClickOn("PauseButton");
    ASSERT_TRUE(AudioListener::pause());
    device_->Forget();
    ClickOn("HelpButton", Controller().Game_Elements.PauseMenu.Get());
    device_->Advance(0.1f);
    EXPECT_TRUE(device_->Played("UiClick"));
    float peak = 0.0f;
    for (float v : device_->out()) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f) << "heard while the game's sound is held";
}

TEST_F(GameSoundTest, StepsFistsAndTheCarHaveTheirOwnSounds) {
    Start(2, GameModes::Story, 2);
    input().PressKey(KeyCode::Return);
    Play(0.5f);
    input().SetAxis("Joystick Move Y", 1.0f);
    Play(2.0f);
    input().SetAxis("Joystick Move Y", 0.0f);
    EXPECT_TRUE(device_->Played("StepLeft") && device_->Played("StepRight"));
    input().Press("Fire2");
    Play(1.0f);
    EXPECT_TRUE(device_->Played("MeleeSwing"));
    input().PressKey(KeyCode::T);
    Play(4.0f);
    ASSERT_TRUE(Manager::Instance->PlayerCar->activeInHierarchy());
    EXPECT_TRUE(device_->Played("CarEngine"));
    // The engine note rises with the speed.
    AudioSource* engine = nullptr;
    for (AudioSource* s : Manager::Instance->PlayerCar->GetComponents<AudioSource>())
        if (s->clip && s->clip->name == "CarEngine") engine = s;
    ASSERT_NE(engine, nullptr);
    const float idle = engine->pitch;
    input().SetAxis("Joystick Move Y", 1.0f);
    Play(3.0f);
    EXPECT_GT(engine->pitch, idle + 0.3f);
}

// The music is composed: several voices over chords, so it is neither one tone nor silence, and
// its loop point does not click.
TEST_F(GameSoundTest, TheMusicIsAComposedLoop) {
    for (const AudioClipRef& music : {content::sounds::CityMusic(), content::sounds::MenuMusic()}) {
        SCOPED_TRACE(music->name);
        ASSERT_GT(music->length(), 15.0f);
        const std::vector<float>& s = music->samples;
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.75f) << "headroom under the mix's ceiling";
        // Loudness changes from beat to beat (drums, plucks), unlike a held tone.
        std::vector<float> rms;
        const size_t window = static_cast<size_t>(music->sampleRate / 8);
        for (size_t at = 0; at + window <= s.size(); at += window) {
            double sum = 0;
            for (size_t i = at; i < at + window; ++i) sum += static_cast<double>(s[i]) * s[i];
            rms.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(window))));
        }
        const auto [lo, hi] = std::minmax_element(rms.begin(), rms.end());
        EXPECT_GT(*hi, *lo * 1.5f);
        // Many distinct pitches: count sign changes per window as a rough measure of content.
        std::set<int> crossings;
        for (size_t at = 0; at + window <= s.size(); at += window) {
            int n = 0;
            for (size_t i = at + 1; i < at + window; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
            crossings.insert(n / 4);
        }
        EXPECT_GT(crossings.size(), 10u);
        EXPECT_LT(std::fabs(s.front() - s.back()), 0.1f) << "the loop's seam";
    }
}

}  // namespace
