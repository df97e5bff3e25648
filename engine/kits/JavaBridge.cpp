#include "engine/kits/JavaBridge.h"

#include "engine/kits/DesktopJavaBridge.h"

namespace engine {

namespace {
std::unique_ptr<JavaBridge>& Slot() {
    static std::unique_ptr<JavaBridge> bridge = std::make_unique<DesktopJavaBridge>();
    return bridge;
}
const char* TypeText(JavaType t) {
    switch (t) {
        case JavaType::Void: return "void";
        case JavaType::Int: return "int";
        case JavaType::String: return "String";
    }
    return "?";
}
}  // namespace

std::optional<int32_t> JavaResult::integer() const {
    if (!ok) return std::nullopt;
    if (const int32_t* i = AsInt(value)) return *i;
    return std::nullopt;
}

std::optional<std::string> JavaResult::text() const {
    if (!ok) return std::nullopt;
    if (const std::string* s = AsString(value)) return *s;
    return std::nullopt;
}

JavaBridge& JavaBridge::Current() { return *Slot(); }

// The replaced bridge is destroyed here, so a reference kept from Current() dangles afterwards.
void JavaBridge::SetCurrent(std::unique_ptr<JavaBridge> bridge) {
    Slot() = bridge ? std::move(bridge) : std::make_unique<DesktopJavaBridge>();
}

// For class A, method f, Int and the arguments 7 and "x" this gives A.f(7, "x"): int.
std::string JavaCallText(const std::string& className, const std::string& method, JavaType returns,
                         const JavaArgs& args) {
    std::string s = className + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += Describe(args[i]);
    }
    return s + "): " + TypeText(returns);
}

}  // namespace engine
