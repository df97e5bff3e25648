// The java interop's desktop stand-in: there is no Java, so callers take their fallbacks.
#pragma once

#include "engine/kits/JavaBridge.h"

namespace engine {

class DesktopJavaBridge final : public JavaBridge {
public:
    bool available() const override { return false; }
    // Callers test available() first; a call that comes anyway is logged and fails.
    JavaResult CallStatic(const std::string& className, const std::string& method, JavaType returns,
                          const JavaArgs& args) override;
};

}  // namespace engine
