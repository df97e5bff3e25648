// The device's back key as a menu sees it. Android reports its back key as the escape key, and so
// does the desktop build, so both read Escape.
#pragma once

namespace game {

class DeviceBackKey {
public:
    // True in every frame the key is held (or tapped within the frame). A hold that began before
    // the owner's scene opened does not count until the key has been let go: one press that is
    // still down when the previous menu gives way must not step back through this one as well.
    bool Held();
    // The press was answered (an open panel closed): it no longer counts until the key is let go.
    void Consume() { armed_ = false; }

private:
    bool armed_ = false;
};

}  // namespace game
