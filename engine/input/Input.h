// Named axes and buttons, keys and mouse, sampled once per frame from the active input source.
//
// "Pressed this frame" flags (GetButtonDown, GetKeyDown, GetMouseButtonDown) belong to the rendered
// frame in which the press was sampled; they stay set through that frame's Update and until the
// next frame samples input again (physics steps run before sampling in the frame order).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Name.h"

namespace engine {

class Engine;

enum class KeyCode : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Escape, Return, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// The kind of device the player used last; prompts name its controls.
enum class InputDevice : int { KeyboardMouse = 0, Controller = 1, Touch = 2 };

// What a source reports for one frame.
struct InputFrame {
    std::unordered_map<Name, float> axes;
    std::unordered_set<Name> buttonsHeld;
    std::unordered_set<Name> buttonsTapped;  // pressed and released within the frame: still a press
    std::unordered_set<int> keysHeld;        // KeyCode values
    std::unordered_set<int> keysTapped;
    bool mouseHeld[3] = {false, false, false};
    bool mouseTapped[3] = {false, false, false};
    Vec2 mousePosition;                      // pixels, origin top-left
    float scroll = 0.0f;
    std::vector<Vec2> clicks;                // primary clicks or touches released this frame, pixels
    InputDevice device = InputDevice::KeyboardMouse;  // the device used last, up to this frame
};

// The on-screen movement stick as the fingers hold it, for drawing (screen pixels, origin
// top-left). Not part of the sampled frame: what it moves is in the named axes.
struct TouchStickView {
    bool held = false;
    Vec2 centre;  // the base, where the thumb landed (or the stick's fixed place)
    Vec2 thumb;   // the knob: the thumb, kept within the stick's rim
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills `frame` with this frame's state.
    virtual void Sample(InputFrame& frame) = 0;
    // True when Sample writes every field of `frame`: it is then handed an old frame to
    // overwrite, whose storage is reused, instead of a fresh one.
    virtual bool WritesWholeFrame() const { return false; }
    // The touch stick, on a source that has one.
    virtual TouchStickView touchStick() const { return {}; }
};

class Input {
public:
    static float GetAxis(Name axis);
    static bool GetButton(Name button);
    static bool GetButtonDown(Name button);
    static bool GetButtonUp(Name button);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static const std::vector<Vec2>& clicks();
    // The device the player used last (keyboard and mouse when nothing was used yet).
    static InputDevice device();
    // The source's touch stick (released when it has none).
    static TouchStickView touchStick();

    // Play asks for the pointer to be captured (hidden, every motion looks around, no UI clicks)
    // by calling this in each frame it wants it; a frame without the call releases it. The
    // window reads the request after the frame; headless runs ignore it.
    static void RequestCursorLock();
    static bool cursorLockRequested();

    // The source sampled each frame (not owned); none reads as all released.
    static void SetSource(InputSource* source);
    static InputSource* source();
    // Samples the source; the engine calls it in the input phase of the frame.
    static void Sample();
    // Sees every frame as sampled, before the game reads it (a replay recorder); empty removes it.
    static void SetTap(std::function<void(const InputFrame&)> tap);
    // Registers Sample with the engine's input phase.
    static void Install(Engine& engine);
    static void Reset();

    static const char* KeyName(KeyCode key);
};

}  // namespace engine
