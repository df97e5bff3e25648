/*
 * Walks down a scene hierarchy one path piece at a time, giving up with null at the first piece
 * that no direct child is named after.
 */
#include "services/Utils.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Orv {

engine::Transform* Utils::findChild(engine::Transform* parent, const std::string& child_str) {
    if (!parent) return nullptr;
    if (child_str.empty()) return parent;
    engine::Transform* at = parent;
    size_t start = 0;
    for (;;) {
        size_t slash = child_str.find('/', start);
        // For "a/b" the first pass takes "a" and moves start to 2; the second finds no slash,
        // takes "b" and ends the loop.
        std::string piece = child_str.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        engine::Transform* next = nullptr;
        // Among children of the same name, the first in order wins.
        for (engine::Transform* child : at->children()) {
            if (child->gameObject().name() == piece) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    engine::Log::Info(">>>>>>>>>>>>>>>>>3");
    return at;
}

}  // namespace Orv
