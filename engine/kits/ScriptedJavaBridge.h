// Java classes written in C++: static methods defined by name, standing in for a JVM. Tests use it
// as a double of a platform class; the desktop build uses it for its simulated partner SDK.
//
// A method answers a JavaValue; the bridge checks it against the expected result type as the JVM
// would check a signature. A method may throw JavaException to act as a Java exception.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/kits/JavaBridge.h"

namespace engine {

// Thrown by a scripted method to play a Java exception.
class JavaException : public std::runtime_error {
public:
    explicit JavaException(const std::string& what) : std::runtime_error(what) {}
};

class ScriptedJavaBridge final : public JavaBridge {
public:
    using Method = std::function<JavaValue(const JavaArgs&)>;

    struct Call {
        std::string className;
        std::string method;
        JavaArgs args;
    };

    // `recordCalls` keeps every call (tests); a long-running stand-in leaves it off, since the
    // record holds the calls' proxies.
    explicit ScriptedJavaBridge(bool recordCalls = true) : recordCalls_(recordCalls) {}

    // Defines (or replaces) the static method `method` of `className`.
    void Define(const std::string& className, const std::string& method, Method fn);
    // Every call made, in order (including failed ones), when recorded.
    const std::vector<Call>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    bool available() const override { return true; }
    JavaResult CallStatic(const std::string& className, const std::string& method, JavaType returns,
                          const JavaArgs& args) override;

private:
    std::map<std::pair<std::string, std::string>, Method> methods_;
    std::vector<Call> calls_;
    bool recordCalls_;
};

}  // namespace engine
