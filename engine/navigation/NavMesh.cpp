/*
 * Forwards the static queries to the active scene's NavigationSystem and gives each a defined
 * failure when no scene is active.
 */
#include "engine/navigation/NavMesh.h"

#include <limits>

#include "engine/navigation/NavigationSystem.h"
#include "engine/scene/Scene.h"

namespace engine {

NavigationSystem* NavMesh::System() {
    Scene* s = Scene::Active();
    return s ? &s->GetSystem<NavigationSystem>() : nullptr;
}

bool NavMesh::SamplePosition(const Vec3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    if (NavigationSystem* nav = System()) return nav->SamplePosition(sourcePosition, hit, maxDistance, areaMask);
    // The same miss that the header describes: the asked point, at infinite distance, with `hit`
    // false.
    hit = NavMeshHit{};
    hit.position = sourcePosition;
    hit.distance = std::numeric_limits<float>::infinity();
    return false;
}

bool NavMesh::CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path) {
    // Cleared before the lookup, so without a scene the caller gets an empty, invalid path and no
    // corners from an earlier query.
    path.Clear();
    NavigationSystem* nav = System();
    return nav && nav->CalculatePath(source, target, areaMask, path);
}

void NavMesh::Rebuild() {
    if (NavigationSystem* nav = System()) nav->Build();
}

}  // namespace engine
