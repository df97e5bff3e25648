// The scripted input source, UI buttons and the null audio device.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Puts an empty scene in place before each test, because the button, layout and audio tests create
// their objects through scene().
class InputAudioTest : public EngineTest {
protected:
    void SetUp() override { MakeScene(); }
};

TEST_F(InputAudioTest, PressReadsDownForOneFrameAndHeldUntilReleased) {
    input().Press("Jump");
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    Frames(1);
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    // Unlike Press, which lets go by itself, Hold keeps the button down until it is called again
    // with false. The down edge still lasts a single frame.
    input().Hold("Sprint");
    input().SetAxis("Joystick Move Y", 1.0f);
    input().HoldKey(KeyCode::C);
    Frames(1);
    EXPECT_TRUE(Input::GetButtonDown("Sprint"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::C));
    Frames(1);
    EXPECT_TRUE(Input::GetButton("Sprint"));
    EXPECT_FALSE(Input::GetButtonDown("Sprint"));
    EXPECT_TRUE(Input::GetKey(KeyCode::C));
    EXPECT_FLOAT_EQ(Input::GetAxis("Joystick Move Y"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Unknown"), 0.0f);
    input().Hold("Sprint", false);
    Frames(1);
    // The release shows as an up edge in the first frame after Hold is called with false.
    EXPECT_TRUE(Input::GetButtonUp("Sprint"));
}

TEST_F(InputAudioTest, ButtonClickNeedsInteractableAndActive) {
    SceneObject* o = scene().CreateObject("btn");
    Button& b = o->AddComponent<Button>();
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(b.Click());
    b.interactable = false;
    EXPECT_FALSE(b.Click());
    // Interactable goes back on first, so the refusal below can only come from the inactive
    // object.
    b.interactable = true;
    o->SetActive(false);
    EXPECT_FALSE(b.Click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputAudioTest, RectLayoutFollowsAnchors) {
    SceneObject* canvas = scene().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* panel = scene().CreateObject("Panel", &canvas->transform());
    auto& pr = panel->AddComponent<UIRect>();
    // The panel covers the whole canvas, so the corner below is in effect anchored to the 1280 by
    // 720 canvas.
    pr.Fill();
    SceneObject* corner = scene().CreateObject("Corner", &panel->transform());
    auto& cr = corner->AddComponent<UIRect>();
    // Anchor and pivot both sit at the far corner (1280, 720). The offset moves the pivot to
    // (1270, 710) and the size extends back from there, so the rect starts at (1070, 660) and
    // contains (1200, 680).
    cr.anchorMin = cr.anchorMax = {1, 1};
    cr.pivot = {1, 1};
    cr.sizeDelta = {200, 50};
    cr.anchoredPosition = {-10, -10};
    Rect r = cr.CanvasRect();
    EXPECT_FLOAT_EQ(r.x, 1280 - 10 - 200);
    EXPECT_FLOAT_EQ(r.y, 720 - 10 - 50);
    EXPECT_FLOAT_EQ(r.width, 200);
    EXPECT_TRUE(r.Contains({1200, 680}));
}

TEST_F(InputAudioTest, NullDeviceRecordsWhatPlayed) {
    SceneObject* o = scene().CreateObject("FX");
    AudioSource& src = o->AddComponent<AudioSource>();
    src.priority = 128;
    auto win = clips::Tone("Win", 440, 0.5f);
    src.PlayOneShot(win);
    src.clip = clips::Tone("Loop", 220, 1.0f);
    src.loop = true;
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(audio().CountPlayed("Win"), 1);
    // The one-shot was played before the loop, so it is the first entry in the device's record.
    EXPECT_TRUE(audio().played().front().voice.oneShot);
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
}

}  // namespace
