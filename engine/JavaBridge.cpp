/*
 * Routes calls made by class name or object handle to fake Java classes, and throws the matching
 * Java exception when the class, member or object called is not found. JavaBridge looks up the
 * class or live object in its maps and forwards the call. ScriptedJavaClass answers from its own
 * tables and falls back to its base class, whose defaults throw. A new object is built by its
 * class and then adopted by the bridge, which gives it the handle that later calls need until
 * release.
 */
#include "engine/JavaBridge.h"

namespace engine {
namespace {

[[noreturn]] void noSuchMethod(std::string_view method) {
    throw JavaException("java.lang.NoSuchMethodError", std::string(method));
}

}  // namespace

JavaValue JavaInstance::call(std::string_view method, const JavaArgs& args) {
    (void)args;
    noSuchMethod(method);
}

std::shared_ptr<JavaInstance> JavaClass::construct(const JavaArgs& args) {
    (void)args;
    noSuchMethod("<init>");
}

JavaValue JavaClass::callStatic(std::string_view method, const JavaArgs& args) {
    (void)args;
    noSuchMethod(method);
}

JavaValue JavaClass::getStatic(std::string_view field) {
    throw JavaException("java.lang.NoSuchFieldError", std::string(field));
}

// ---------------------------------------------------------------- ScriptedJavaClass

namespace {
// Holds the method table rather than the class, so an object keeps answering after its class is
// replaced in the bridge.
class ScriptedInstance : public JavaInstance {
  public:
    using Table = std::map<std::string, ScriptedJavaClass::Fn, std::less<>>;
    explicit ScriptedInstance(std::shared_ptr<const Table> methods) : methods_(std::move(methods)) {}
    JavaValue call(std::string_view method, const JavaArgs& args) override {
        auto it = methods_->find(method);
        if (it == methods_->end()) noSuchMethod(method);
        return it->second(args);
    }

  private:
    std::shared_ptr<const Table> methods_;
};
}  // namespace

ScriptedJavaClass& ScriptedJavaClass::staticMethod(std::string name, Fn fn) {
    // Assigning through the map means a second registration under the same name replaces the
    // first.
    statics_[std::move(name)] = std::move(fn);
    return *this;
}

ScriptedJavaClass& ScriptedJavaClass::staticField(std::string name, JavaValue value) {
    fields_[std::move(name)] = std::move(value);
    return *this;
}

ScriptedJavaClass& ScriptedJavaClass::method(std::string name, Fn fn) {
    (*methods_)[std::move(name)] = std::move(fn);
    return *this;
}

ScriptedJavaClass& ScriptedJavaClass::constructible(std::function<void(const JavaArgs&)> onConstruct) {
    constructible_ = true;
    onConstruct_ = std::move(onConstruct);
    return *this;
}

std::shared_ptr<JavaInstance> ScriptedJavaClass::construct(const JavaArgs& args) {
    // Scripted methods alone do not make a class constructible. Until constructible() is called,
    // this ends in NoSuchMethodError for "<init>".
    if (!constructible_) return JavaClass::construct(args);
    // Runs before the object exists, so a hook that throws leaves nothing built and no handle
    // issued.
    if (onConstruct_) onConstruct_(args);
    return std::make_shared<ScriptedInstance>(methods_);
}

JavaValue ScriptedJavaClass::callStatic(std::string_view method, const JavaArgs& args) {
    auto it = statics_.find(method);
    if (it == statics_.end()) return JavaClass::callStatic(method, args);
    return it->second(args);
}

JavaValue ScriptedJavaClass::getStatic(std::string_view field) {
    auto it = fields_.find(field);
    if (it == fields_.end()) return JavaClass::getStatic(field);
    return it->second;
}

// ---------------------------------------------------------------- JavaBridge

JavaBridge& JavaBridge::current() {
    return Engine::current().service<JavaBridge>();
}

void JavaBridge::registerClass(std::string className, std::shared_ptr<JavaClass> cls) {
    classes_[std::move(className)] = std::move(cls);
}

// A fake may register or replace classes while it runs, so calls hold their class.
std::shared_ptr<JavaClass> JavaBridge::classFor(std::string_view className) const {
    auto it = classes_.find(className);
    if (it == classes_.end()) throw JavaException("java.lang.ClassNotFoundException", std::string(className));
    return it->second;
}

JavaObject JavaBridge::newObject(std::string_view className, const JavaArgs& args) {
    auto instance = classFor(className)->construct(args);
    // A fake's construct() may return null; adopt() dereferences the instance, so this must be
    // caught first.
    if (!instance) throw JavaException("java.lang.InstantiationException", std::string(className));
    return adopt(std::string(className), std::move(instance));
}

JavaValue JavaBridge::callStatic(std::string_view className, std::string_view method, const JavaArgs& args) {
    return classFor(className)->callStatic(method, args);
}

JavaValue JavaBridge::getStatic(std::string_view className, std::string_view field) {
    return classFor(className)->getStatic(field);
}

JavaValue JavaBridge::call(JavaObject obj, std::string_view method, const JavaArgs& args) {
    // Ids start at 1, so a null handle (id 0) misses the map just as a released one does.
    auto it = objects_.find(obj.id);
    if (it == objects_.end())
        throw JavaException("java.lang.NullPointerException",
                            "call of " + std::string(method) + " on a null or released object");
    // The object may release itself during the call.
    std::shared_ptr<JavaInstance> instance = it->second.instance;
    return instance->call(method, args);
}

void JavaBridge::release(JavaObject obj) {
    // Drops only the bridge's reference: a call in progress holds its own, so the instance
    // outlives it.
    objects_.erase(obj.id);
}

JavaObject JavaBridge::adopt(std::string className, std::shared_ptr<JavaInstance> instance) {
    // Ids are not reused, so a stale handle cannot reach a newer object. Adopting one instance
    // twice gives two live handles, say 1 and 2; handle() then reports 2, and each needs its own
    // release.
    JavaObject h{nextId_++};
    // Must come before the move below, which leaves the local pointer empty.
    instance->handle_ = h;
    objects_.emplace(h.id, Live{std::move(className), std::move(instance)});
    return h;
}

std::string JavaBridge::classOf(JavaObject obj) const {
    auto it = objects_.find(obj.id);
    return it == objects_.end() ? std::string() : it->second.className;
}

}  // namespace engine
