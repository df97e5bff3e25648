// The city-edge barrier as a player on the outer street sees it, rendered through OpenGL (Mesa's
// software renderer, offscreen): its red and white bands blend into one colour far along it
// instead of breaking up into moire.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/OffscreenGL.h"
#include "content/CityBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Screen.h"
#include "tests/content/GamePlayFixture.h"

// Mesa's software rasteriser keeps allocations the leak checker cannot see as reachable; they
// are not ours to report (the hook is only read in sanitizer builds).
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libLLVM\nleak:libgallium\n"; }

using namespace engine;

namespace {

class BarrierViewTest : public content_test::GamePlayTest {
protected:
    void TearDown() override {
        Screen::Reset();
        GamePlayTest::TearDown();
    }
};

TEST_F(BarrierViewTest, FarAlongTheBarrierItsBandsBlendInsteadOfFlickering) {
    std::string error;
    if (!app::OffscreenGL::Shared(error)) GTEST_SKIP() << "no OpenGL here: " << error;
    constexpr int kW = 1280, kH = 720;
    Screen::SetSize(kW, kH);
    Start(2);
    Frames(2);
    SceneObject* barrier = scene().Find("BarrierNorth");
    ASSERT_NE(barrier, nullptr);
    const Vec3 centre = barrier->transform().position();
    const float side = barrier->GetComponent<MeshRenderer>()->size.x;
    const float face = centre.z - 0.5f;  // the face toward the city

    // On the outer street near a corner, looking along the barrier.
    Camera& cam = *Camera::main();
    const Vec3 eye{centre.x - side * 0.5f + 12.0f, 1.6f, face - 5.0f};
    cam.transform().SetPositionAndRotation(eye, Quat::LookRotation(Vec3{200.0f, -1.0f, 5.0f}));

    auto device = GLRenderDevice::Create(error, kW, kH);
    ASSERT_TRUE(device) << error;
    RenderFrame frame;
    Graphics::BuildFrame(scene(), kW, kH, frame);
    frame.ui.clear();  // the world alone, no HUD over it
    device->Draw(frame);
    PixelImage image;
    ASSERT_TRUE(device->ReadPixels(image));
    device.reset();

    // The face's middle, from 60 m to 200 m along: how red each pixel there is (red minus green).
    std::vector<float> redness;
    int lastX = -1;
    for (float t = 60.0f; t < 200.0f; t += 0.25f) {
        const Vec3 s = cam.WorldToScreenPoint({eye.x + t, content::kBarrierHeight * 0.5f, face - 0.02f});
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        if (s.z <= 0 || x == lastX || x < 0 || x >= kW || y < 0 || y >= kH) continue;
        lastX = x;
        // ReadPixels rows run bottom-up.
        const uint8_t* p = &image.rgba[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4];
        redness.push_back((static_cast<float>(p[0]) - static_cast<float>(p[1])) / 255.0f);
    }
    ASSERT_GT(redness.size(), 20u) << "the barrier is out of view";
    // Neighbouring pixels along a blended band differ little; moire jumps between red and white.
    float jumps = 0;
    for (size_t i = 1; i < redness.size(); ++i) jumps += std::fabs(redness[i] - redness[i - 1]) > 0.12f;
    EXPECT_LT(jumps / static_cast<float>(redness.size()), 0.1f) << "the barrier flickers into moire";
}

}  // namespace
