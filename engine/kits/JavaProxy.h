// A game-side object that implements a Java interface by method name.
//
// The bridge hands a proxy to Java as an object of the interface named at construction; each call
// the Java side makes on it arrives here as the method's name and its arguments. Calls are always
// handled on the main thread: one made on another thread (the JVM's, a partner SDK's) is queued
// and handled in the next frame. Proxies live in shared pointers, as long as Java holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class JavaProxy;

// A value crossing the bridge: Java null (or void), an int, a string, or a proxy.
using JavaValue = std::variant<std::monostate, int32_t, std::string, std::shared_ptr<JavaProxy>>;
using JavaArgs = std::vector<JavaValue>;

class JavaProxy : public std::enable_shared_from_this<JavaProxy> {
public:
    using Handler = std::function<void(const JavaArgs&)>;

    explicit JavaProxy(std::string interfaceName);
    virtual ~JavaProxy();
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    // Fully qualified, with dots: "com.example.Listener".
    const std::string& interfaceName() const { return interfaceName_; }

    // Entry point for the bridge: handles the call now on the main thread, else queues it.
    void Receive(std::string method, JavaArgs args);
    // Runs the handler of `method` (main thread). A method without handler is logged and dropped.
    void Dispatch(const std::string& method, const JavaArgs& args);

    // Proxies alive in this process (tests watch the Java side let go of them).
    static int LiveCount();

protected:
    // Declares the handler of one interface method.
    void Handle(std::string method, Handler handler);

private:
    std::string interfaceName_;
    std::unordered_map<std::string, Handler> handlers_;
};

// Readers of a JavaValue: the int, or the string, or nothing when it holds something else.
const int32_t* AsInt(const JavaValue& v);
const std::string* AsString(const JavaValue& v);
bool IsNull(const JavaValue& v);
// A short description for log lines: 7, "text", null, proxy of com.example.Listener.
std::string Describe(const JavaValue& v);

}  // namespace engine
