/*
 * Forwards method calls, static calls and object creation to the current Java bridge and catches
 * JavaException at this boundary, so that the Android forms of the bridges can treat a failure as
 * an ordinary empty result. JavaBool then reduces such a result to a plain bool for yes/no
 * questions.
 */
#include "core/bridges/JavaCalls.h"

#include <string>

#include "engine/Log.h"

namespace Tavlin::Core::Platform {
namespace {

void logFailure(std::string_view bridgeName, std::string_view method, const engine::JavaException& e) {
    // A failed load reads like "WebView: LoadWebsite failed (...)" with the exception class in the
    // brackets; the arguments, here the address, stay out of the log.
    engine::Log::warning(std::string(bridgeName) + ": " + std::string(method) + " failed (" + e.javaClass() +
                         ")");
}

}  // namespace

std::optional<engine::JavaValue> CallJava(std::string_view bridgeName, engine::JavaObject object,
                                          std::string_view method, const engine::JavaArgs& args) {
    try {
        return engine::JavaBridge::current().call(object, method, args);
    } catch (const engine::JavaException& e) {
        logFailure(bridgeName, method, e);
        return std::nullopt;
    }
}

std::optional<engine::JavaValue> CallJavaStatic(std::string_view bridgeName, std::string_view className,
                                                std::string_view method, const engine::JavaArgs& args) {
    try {
        return engine::JavaBridge::current().callStatic(className, method, args);
    } catch (const engine::JavaException& e) {
        logFailure(bridgeName, method, e);
        return std::nullopt;
    }
}

engine::JavaObject NewJavaObject(std::string_view bridgeName, std::string_view className) {
    try {
        return engine::JavaBridge::current().newObject(className);
    } catch (const engine::JavaException& e) {
        // There is no method name for a constructor, so "new " and the class name take its place.
        logFailure(bridgeName, "new " + std::string(className), e);
        return {};
    }
}

bool JavaBool(const std::optional<engine::JavaValue>& answer) {
    if (!answer) return false;
    // For a value of another kind get_if gives null instead of throwing, so the caller gets false.
    const bool* b = std::get_if<bool>(&*answer);
    return b && *b;
}

}  // namespace Tavlin::Core::Platform
