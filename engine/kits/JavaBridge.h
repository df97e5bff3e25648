// Java interop: static calls on a Java class by method name, with ints, strings and proxies as
// arguments and a void, int or string result.
//
// Implementations: the desktop stand-in (no Java; the default), a JVM reached through JNI
// (GS_JNI builds), and scripted classes written in C++ (tests, the desktop's simulated partner).
// Every call runs on the main thread. A failed call (no such class or method, a Java exception)
// is logged by the bridge and reported as not ok; the caller takes its fallback.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/kits/JavaProxy.h"

namespace engine {

enum class JavaType { Void, Int, String };

// What a static call answered.
struct JavaResult {
    bool ok = false;  // false: the call did not happen or threw (already logged)
    JavaValue value;  // the int or string; null for void and for a Java null

    static JavaResult Failed() { return {}; }
    static JavaResult Returned(JavaValue v = {}) { return {true, std::move(v)}; }
    std::optional<int32_t> integer() const;
    // The string, or nothing when the call failed or answered null.
    std::optional<std::string> text() const;
};

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // True when calls reach Java: Android, or a desktop JVM or scripted classes standing in for it.
    virtual bool available() const = 0;
    // Calls the static method `method` of `className` (dots: "com.example.Api") with `args`,
    // expecting a result of type `returns`. Proxies are passed as their interface type.
    virtual JavaResult CallStatic(const std::string& className, const std::string& method, JavaType returns,
                                  const JavaArgs& args) = 0;

    // The bridge in use; the desktop stand-in unless one was set.
    static JavaBridge& Current();
    // Replaces the bridge; null restores the desktop stand-in.
    static void SetCurrent(std::unique_ptr<JavaBridge> bridge);
};

// The signature text of a call, for log lines: "getChannel(): int".
std::string JavaCallText(const std::string& className, const std::string& method, JavaType returns,
                         const JavaArgs& args);

}  // namespace engine
