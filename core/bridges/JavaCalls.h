#pragma once
// Calls into the Java plug-ins for the Android forms of the bridges: a Java failure is logged
// (the call and the Java exception class only) and comes back as none.
#include <optional>
#include <string_view>

#include "engine/JavaBridge.h"

namespace Tavlin::Core::Platform {

// The bridge's answer, or none after a Java exception.
std::optional<engine::JavaValue> CallJava(std::string_view bridgeName, engine::JavaObject object,
                                          std::string_view method, const engine::JavaArgs& args = {});
std::optional<engine::JavaValue> CallJavaStatic(std::string_view bridgeName, std::string_view className,
                                                std::string_view method, const engine::JavaArgs& args = {});
// A new Java object, or a null one after a Java exception.
engine::JavaObject NewJavaObject(std::string_view bridgeName, std::string_view className);
// An answer as a bool; false for none or another kind.
bool JavaBool(const std::optional<engine::JavaValue>& answer);

}  // namespace Tavlin::Core::Platform
