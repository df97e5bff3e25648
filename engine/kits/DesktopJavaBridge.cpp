/*
 * Answers each Java call with a logged error and a failed result, so a caller that skipped
 * available() still gets a reply.
 */
#include "engine/kits/DesktopJavaBridge.h"

#include "engine/core/Log.h"

namespace engine {

JavaResult DesktopJavaBridge::CallStatic(const std::string& className, const std::string& method, JavaType returns,
                                         const JavaArgs& args) {
    Log::Error("Java call " + JavaCallText(className, method, returns, args) + " failed: no Java on this platform");
    return JavaResult::Failed();
}

}  // namespace engine
