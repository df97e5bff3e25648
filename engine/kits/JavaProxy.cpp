/*
 * Routes calls that Java makes on a proxy to handlers looked up by method name. A call on the main
 * thread runs before Receive returns; one from another thread is posted with its method name and
 * arguments and runs later. Both paths meet in Dispatch, so unknown methods and handler exceptions
 * are logged the same way.
 */
#include "engine/kits/JavaProxy.h"

#include <atomic>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/kits/MainThread.h"

namespace engine {

namespace {
// Atomic because the last owner may let go of a proxy on another thread.
std::atomic<int> g_live{0};
}

JavaProxy::JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) { ++g_live; }

JavaProxy::~JavaProxy() { --g_live; }

int JavaProxy::LiveCount() { return g_live.load(); }

// A second handler for the same method replaces the first.
void JavaProxy::Handle(std::string method, Handler handler) { handlers_[std::move(method)] = std::move(handler); }

void JavaProxy::Receive(std::string method, JavaArgs args) {
    if (MainThread::IsCurrent()) {
        Dispatch(method, args);
        return;
    }
    // The queued call keeps the proxy alive until it has run.
    std::shared_ptr<JavaProxy> self = weak_from_this().lock();
    // Empty when no shared pointer owns the proxy; the posted log line copies the name because the
    // proxy may be gone by then.
    if (!self) {
        MainThread::Post([name = interfaceName_, method] {
            Log::Error("Java called " + name + "." + method + " on a proxy that is not shared; the call is dropped");
        });
        return;
    }
    MainThread::Post([self = std::move(self), method = std::move(method), args = std::move(args)] {
        self->Dispatch(method, args);
    });
}

void JavaProxy::Dispatch(const std::string& method, const JavaArgs& args) {
    auto it = handlers_.find(method);
    if (it == handlers_.end()) {
        Log::Warning("Java called " + interfaceName_ + "." + method + ", which the proxy does not handle");
        return;
    }
    // Java is on the other side of this call: nothing may be thrown back into it.
    try {
        it->second(args);
    } catch (const MissingReference& e) {
        Log::Error("Missing reference in " + interfaceName_ + "." + method + ": " + e.what());
    } catch (const std::exception& e) {
        Log::Error("Handler of " + interfaceName_ + "." + method + " failed: " + e.what());
    }
}

const int32_t* AsInt(const JavaValue& v) { return std::get_if<int32_t>(&v); }
const std::string* AsString(const JavaValue& v) { return std::get_if<std::string>(&v); }
bool IsNull(const JavaValue& v) { return std::holds_alternative<std::monostate>(v); }

std::string Describe(const JavaValue& v) {
    if (const int32_t* i = AsInt(v)) return std::to_string(*i);
    if (const std::string* s = AsString(v)) return "\"" + *s + "\"";
    // A null proxy pointer prints as null, yet IsNull is false for it, since the variant still
    // holds the pointer type.
    if (auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&v))
        return *p ? "proxy of " + (*p)->interfaceName() : std::string("null");
    return "null";
}

}  // namespace engine
