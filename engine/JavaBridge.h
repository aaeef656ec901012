#pragma once
// The bridge to the platform's Java classes. Each class is a fake registered by its Java class
// name ("com.example.Thing"); objects live in the bridge and are reached by handle. Fakes
// answer asynchronously through Engine::postMessage (named messages to objects by name), as
// the real plug-ins do. A fake may throw JavaException; an unknown class, method, field or a
// released object throws one too, so callers catch it as they would on the device.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Engine.h"

namespace engine {

struct JavaObject {
    std::uint64_t id = 0;  // 0: null
    explicit operator bool() const { return id != 0; }
    friend bool operator==(JavaObject, JavaObject) = default;
};

using JavaValue = std::variant<std::monostate, bool, int, std::int64_t, float, double, std::string,
                               std::vector<std::string>, JavaObject>;
using JavaArgs = std::vector<JavaValue>;

class JavaException : public std::runtime_error {
  public:
    JavaException(std::string javaClass, std::string message)
        : std::runtime_error(javaClass + ": " + message), javaClass_(std::move(javaClass)) {}
    // The Java exception class, e.g. "java.lang.NoSuchMethodError".
    const std::string& javaClass() const { return javaClass_; }

  private:
    std::string javaClass_;
};

// The value as T; another kind throws JavaException, as a mistyped call does on the device.
template <typename T>
T javaAs(const JavaValue& v) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    if constexpr (std::is_same_v<T, JavaObject>)
        if (std::holds_alternative<std::monostate>(v)) return JavaObject{};
    throw JavaException("java.lang.ClassCastException", "unexpected value kind");
}

// An object made by a fake class.
class JavaInstance {
  public:
    virtual ~JavaInstance() = default;
    virtual JavaValue call(std::string_view method, const JavaArgs& args);
    // Its handle in the bridge, once adopted.
    JavaObject handle() const { return handle_; }

  private:
    friend class JavaBridge;
    JavaObject handle_;
};

// A fake Java class. The defaults throw the Java errors for a missing member.
class JavaClass {
  public:
    virtual ~JavaClass() = default;
    virtual std::shared_ptr<JavaInstance> construct(const JavaArgs& args);
    virtual JavaValue callStatic(std::string_view method, const JavaArgs& args);
    virtual JavaValue getStatic(std::string_view field);
};

// A fake assembled from functions, for tests and simple stand-ins.
class ScriptedJavaClass : public JavaClass {
  public:
    using Fn = std::function<JavaValue(const JavaArgs&)>;

    ScriptedJavaClass& staticMethod(std::string name, Fn fn);
    ScriptedJavaClass& staticField(std::string name, JavaValue value);
    ScriptedJavaClass& method(std::string name, Fn fn);
    // Without a method table the class cannot be constructed; with one, new objects answer it.
    ScriptedJavaClass& constructible(std::function<void(const JavaArgs&)> onConstruct = {});

    std::shared_ptr<JavaInstance> construct(const JavaArgs& args) override;
    JavaValue callStatic(std::string_view method, const JavaArgs& args) override;
    JavaValue getStatic(std::string_view field) override;

  private:
    using Table = std::map<std::string, Fn, std::less<>>;
    Table statics_;
    std::map<std::string, JavaValue, std::less<>> fields_;
    // Shared with the objects, so methods added later reach them too.
    std::shared_ptr<Table> methods_ = std::make_shared<Table>();
    bool constructible_ = false;
    std::function<void(const JavaArgs&)> onConstruct_;
};

class JavaBridge : public Service {
  public:
    static JavaBridge& current();

    void registerClass(std::string className, std::shared_ptr<JavaClass> cls);
    bool hasClass(std::string_view className) const { return classes_.find(className) != classes_.end(); }

    JavaObject newObject(std::string_view className, const JavaArgs& args = {});
    JavaValue callStatic(std::string_view className, std::string_view method, const JavaArgs& args = {});
    JavaValue call(JavaObject obj, std::string_view method, const JavaArgs& args = {});
    JavaValue getStatic(std::string_view className, std::string_view field);
    // Releasing twice, or a null handle, does nothing.
    void release(JavaObject obj);

    // Lets a fake hand out an object it made (a static field, a factory method's result).
    JavaObject adopt(std::string className, std::shared_ptr<JavaInstance> instance);
    // The class of a live object, or empty.
    std::string classOf(JavaObject obj) const;
    std::size_t liveObjects() const { return objects_.size(); }

  private:
    std::shared_ptr<JavaClass> classFor(std::string_view className) const;
    struct Live {
        std::string className;
        std::shared_ptr<JavaInstance> instance;
    };
    std::map<std::string, std::shared_ptr<JavaClass>, std::less<>> classes_;
    std::map<std::uint64_t, Live> objects_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
