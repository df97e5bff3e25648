// RenderRegistry: what a scene draws, kept as components come and go, so collecting a frame
// walks the enabled renderers, lights and particle systems instead of scanning and casting every
// component of the scene. Renderers, lights and particle systems list themselves here in
// OnEnable and leave in OnDisable; a component listed is enabled on an active object.
//
// Order: a component joins at the end when enabled; leaving moves the last one into its place.
#pragma once

#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

class Renderer;
class Light;
class ParticleSystem;

class RenderRegistry final : public SceneSystem {
public:
    explicit RenderRegistry(Scene&) {}
    ~RenderRegistry() override;

    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }

    // The scene's registry, made on first use; null when the scene has none yet.
    static RenderRegistry& Of(Scene& scene) { return scene.GetSystem<RenderRegistry>(); }
    static RenderRegistry* Find(const Scene& scene) { return scene.FindSystem<RenderRegistry>(); }

    // Called by the components from OnEnable and OnDisable (and their destructors, for safety).
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Light* l);
    void Remove(Light* l);
    void Add(ParticleSystem* p);
    void Remove(ParticleSystem* p);

private:
    // Each listed class keeps its place in `registrySlot_` (-1 when not listed).
    template <typename T>
    static void Insert(std::vector<T*>& list, T* item);
    template <typename T>
    static void Erase(std::vector<T*>& list, T* item);

    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particles_;
};

}  // namespace engine
