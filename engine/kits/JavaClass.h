// A handle on one Java class, made for a call or a few: its static methods by name on the
// current bridge. Making one costs nothing and resolves nothing until a call.
#pragma once

#include <string>

#include "engine/kits/JavaBridge.h"

namespace engine {

class JavaClass {
public:
    explicit JavaClass(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    JavaResult CallStatic(const std::string& method, const JavaArgs& args = {}) const {
        return JavaBridge::Current().CallStatic(name_, method, JavaType::Void, args);
    }
    JavaResult CallStaticInt(const std::string& method, const JavaArgs& args = {}) const {
        return JavaBridge::Current().CallStatic(name_, method, JavaType::Int, args);
    }
    JavaResult CallStaticString(const std::string& method, const JavaArgs& args = {}) const {
        return JavaBridge::Current().CallStatic(name_, method, JavaType::String, args);
    }

private:
    std::string name_;
};

}  // namespace engine
