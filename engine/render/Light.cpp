/*
 * Lights enter the registry on enable and leave through the stored registry_ pointer on disable or
 * destruction; a null pointer skips the removal.
 */
#include "engine/render/Light.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() { RenderRegistry::Of(gameObject().scene()).Add(this); }

void Light::OnDisable() {
    if (registry_) registry_->Remove(this);
}

Light::~Light() {
    if (registry_) registry_->Remove(this);
}

}  // namespace engine
