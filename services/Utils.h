// Small scene helpers of the partner SDK facade.
#pragma once

#include <string>

namespace engine {
class Transform;
}

namespace Orv {

class Utils {
public:
    // The descendant of `parent` at a path of child names joined by "/", or null; an empty path
    // is the parent itself.
    static engine::Transform* findChild(engine::Transform* parent, const std::string& child_str);
};

}  // namespace Orv
