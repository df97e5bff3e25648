/*
 * Answers Java static calls from a table of C++ functions keyed by class and method name.
 * CallStatic looks the function up, runs it and checks its answer against the requested type. An
 * unknown name, a std::exception or a mismatched answer is logged and returned as a failed result.
 */
#include "engine/kits/ScriptedJavaBridge.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

namespace {
bool Matches(const JavaValue& v, JavaType t) {
    switch (t) {
        case JavaType::Void: return true;  // whatever the method computed is dropped
        case JavaType::Int: return AsInt(v) != nullptr;
        // Null passes as a String but not as an Int.
        case JavaType::String: return AsString(v) != nullptr || IsNull(v);
    }
    return false;
}
}  // namespace

void ScriptedJavaBridge::Define(const std::string& className, const std::string& method, Method fn) {
    methods_[{className, method}] = std::move(fn);
}

JavaResult ScriptedJavaBridge::CallStatic(const std::string& className, const std::string& method, JavaType returns,
                                          const JavaArgs& args) {
    if (recordCalls_) calls_.push_back({className, method, args});
    auto fail = [&](const std::string& why) {
        Log::Error("Java call " + JavaCallText(className, method, returns, args) + " failed: " + why);
        return JavaResult::Failed();
    };
    auto it = methods_.find({className, method});
    if (it == methods_.end()) return fail("no such method");
    // Running a copy matters: Define on the same key would otherwise replace the function object
    // while it executes.
    Method fn = it->second;  // a method may redefine methods while it runs
    JavaValue answer;
    try {
        answer = fn(args);
    } catch (const std::exception& e) {
        return fail(std::string("threw ") + e.what());
    }
    if (!Matches(answer, returns)) return fail("the method answers " + Describe(answer));
    return JavaResult::Returned(returns == JavaType::Void ? JavaValue{} : std::move(answer));
}

}  // namespace engine
