// Any text as a child path: found or null, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "services/Utils.h"

namespace {
engine::Transform* g_root = nullptr;

// Builds Root, Canvas, Panel and Button as one chain and keeps Root's transform for all later
// inputs. The engine is static so that it does not end with this call.
void Build() {
    static engine::Engine eng;
    engine::Scene& s = engine::SceneManager::LoadNow("Fuzz", nullptr);
    engine::SceneObject* root = s.CreateObject("Root");
    engine::SceneObject* a = s.CreateObject("Canvas", &root->transform());
    engine::SceneObject* b = s.CreateObject("Panel", &a->transform());
    s.CreateObject("Button", &b->transform());
    s.CreateObject("", &b->transform());
    // One object whose name contains a slash, not an object a with a child b.
    s.CreateObject("a/b", &root->transform());
    g_root = &root->transform();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (engine::Log::SetPrinting(false), Build(), true);
    (void)ready;
    // Built with an explicit length, so zero bytes stay part of the path.
    std::string path(reinterpret_cast<const char*>(data), size);
    (void)Orv::Utils::findChild(g_root, path);
    (void)Orv::Utils::findChild(nullptr, path);
    return 0;
}
