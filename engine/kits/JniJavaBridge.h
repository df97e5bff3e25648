// The java interop over a real JVM through JNI (builds with GS_JNI).
//
// On Android the bridge is made on the process's VM; on a desktop StartVm starts one (the
// interop tests). Java objects that implement an interface for a JavaProxy are made by the helper
// class gearshift.engine.NativeProxy (java/engine/), which must be on the VM's class path or in
// the app's package. Every JNI call is checked for a pending Java exception: it is logged and
// cleared, and the call fails so that the caller takes its fallback. Threads that call in are
// attached to the VM as needed; Java strings cross as UTF-8 on this side, null as null.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "engine/kits/JavaBridge.h"

namespace engine {

class JniJavaBridge final : public JavaBridge {
public:
    // Starts a JVM with `classPath` and extra VM options, or answers the one already running in
    // this process (a process holds at most one, for its whole life). Null on failure, with `error`.
    static JavaVM* StartVm(const std::vector<std::string>& classPath, const std::vector<std::string>& options,
                           std::string* error = nullptr);

    // Binds the bridge to `vm`. When the helper class cannot be set up the failure is logged and
    // the bridge reports itself unavailable, so callers take their fallbacks.
    explicit JniJavaBridge(JavaVM* vm);

    bool available() const override { return ready_; }
    JavaResult CallStatic(const std::string& className, const std::string& method, JavaType returns,
                          const JavaArgs& args) override;

    // Proxies the Java side still holds; each is let go when Java collects its object.
    static size_t HeldProxyCount();

private:
    JavaVM* vm_ = nullptr;
    bool ready_ = false;
};

}  // namespace engine
