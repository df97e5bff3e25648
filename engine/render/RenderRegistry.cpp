/*
 * Keeps three unordered lists of raw, unowned component pointers, with each component storing its
 * own index. That back-link lets removal find its entry without a search, so slot and list must
 * change together.
 */
#include "engine/render/RenderRegistry.h"

#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

RenderRegistry::~RenderRegistry() {
    // Components outliving the registry (never in a scene's normal order) must not reach it.
    for (Renderer* r : renderers_) r->registry_ = nullptr, r->registrySlot_ = -1;
    for (Light* l : lights_) l->registry_ = nullptr, l->registrySlot_ = -1;
    for (ParticleSystem* p : particles_) p->registry_ = nullptr, p->registrySlot_ = -1;
}

template <typename T>
void RenderRegistry::Insert(std::vector<T*>& list, T* item) {
    // A second Add while listed leaves the list as it is, so no component is drawn twice.
    if (item->registrySlot_ >= 0) return;
    item->registrySlot_ = static_cast<int>(list.size());
    list.push_back(item);
}

template <typename T>
void RenderRegistry::Erase(std::vector<T*>& list, T* item) {
    const int slot = item->registrySlot_;
    // The negative test comes first, since -1 cast to size_t would become huge.
    if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[static_cast<size_t>(slot)] != item) return;
    // Removing A from [A, B, C] gives [C, B], with C's slot going from 2 to 0.
    list[static_cast<size_t>(slot)] = list.back();
    list[static_cast<size_t>(slot)]->registrySlot_ = slot;
    list.pop_back();
    // Must follow the slot write above: when the item is itself last, that write gives it back its
    // old slot.
    item->registrySlot_ = -1;
}

void RenderRegistry::Add(Renderer* r) {
    Insert(renderers_, r);
    r->registry_ = this;
}
void RenderRegistry::Remove(Renderer* r) {
    Erase(renderers_, r);
    r->registry_ = nullptr;
}
void RenderRegistry::Add(Light* l) {
    Insert(lights_, l);
    l->registry_ = this;
}
void RenderRegistry::Remove(Light* l) {
    Erase(lights_, l);
    l->registry_ = nullptr;
}
void RenderRegistry::Add(ParticleSystem* p) {
    Insert(particles_, p);
    p->registry_ = this;
}
void RenderRegistry::Remove(ParticleSystem* p) {
    Erase(particles_, p);
    p->registry_ = nullptr;
}

}  // namespace engine
