#include "engine/render/RenderDevice.h"

namespace engine {

namespace {
std::unique_ptr<RenderDevice>& Slot() {
    static std::unique_ptr<RenderDevice> d = std::make_unique<NullRenderDevice>();
    return d;
}
}  // namespace

RenderDevice& RenderDevice::Current() { return *Slot(); }
void RenderDevice::SetCurrent(std::unique_ptr<RenderDevice> device) {
    Slot() = device ? std::move(device) : std::make_unique<NullRenderDevice>();
}

void NullRenderDevice::Draw(const RenderFrame& frame) {
    ++frames_;
    if (collect) last_ = frame;
}

void RenderFrame::Clear() {
    // Keeps the vectors' capacity: the frame is rebuilt every frame.
    auto meshes_ = std::move(meshes);
    auto joints_ = std::move(joints);
    joints_.clear();
    auto lines_ = std::move(lines);
    auto particles_ = std::move(particles);
    auto ui_ = std::move(ui);
    *this = RenderFrame{};
    meshes_.clear();
    lines_.clear();
    particles_.clear();
    ui_.clear();
    meshes = std::move(meshes_);
    joints = std::move(joints_);
    lines = std::move(lines_);
    particles = std::move(particles_);
    ui = std::move(ui_);
}

}  // namespace engine
