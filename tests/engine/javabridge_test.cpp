// The Java bridge: fakes registered by class name, answers by named message, and Java
// exceptions that callers catch.
#include "engine/JavaBridge.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Drives the bridge with C++ fakes registered under Java class names. A test registers a class
// object, reaches it by that name through newObject, callStatic or getStatic, and reads results
// back with javaAs. The alert fake answers by a second route: its show posts a message to a
// GameObject chosen by name, and the AlertListener there collects the button text once a frame has
// run. Registration has to come before use, since an unregistered name throws
// ClassNotFoundException. Failures surface as JavaException, which tests tell apart by the Java
// class name it carries.
class AlertListener : public Behaviour {
    HF_BEHAVIOUR(AlertListener, Behaviour)
    HF_METHODS(HF_METHOD(OnAlertResponse))
    std::vector<std::string> answers;
    void OnAlertResponse(const std::string& button) { answers.push_back(button); }
};

// A stateful fake: each alert remembers its listener and answers it when shown.
class FakeAlert : public JavaInstance {
  public:
    explicit FakeAlert(std::string listener) : listener_(std::move(listener)) {}
    JavaValue call(std::string_view method, const JavaArgs& args) override {
        if (method == "show") {
            // Posting just queues the message, so show returns true before the listener has heard
            // anything. The int argument is sent as text: show with 1 is answered by "1".
            Engine::current().postMessage(listener_, "OnAlertResponse",
                                          std::to_string(javaAs<int>(args.at(0))));
            return true;
        }
        return JavaInstance::call(method, args);
    }

  private:
    std::string listener_;
};

class FakeAlertClass : public JavaClass {
  public:
    // The constructor argument is the name of the GameObject to answer, so it must match the name
    // the listener's object was created with.
    std::shared_ptr<JavaInstance> construct(const JavaArgs& args) override {
        return std::make_shared<FakeAlert>(javaAs<std::string>(args.at(0)));
    }
};

class JavaBridgeTest : public hftest::EngineFixture {
  protected:
    JavaBridge& bridge() { return JavaBridge::current(); }
};

TEST_F(JavaBridgeTest, AFakeAnswersThroughANamedMessageOnTheNextFrame) {
    auto& listener = GameObject::create("AlertViewListener_1").addComponent<AlertListener>();
    bridge().registerClass("com.example.AlertView", std::make_shared<FakeAlertClass>());
    JavaObject alert = bridge().newObject("com.example.AlertView", {std::string("AlertViewListener_1")});
    EXPECT_EQ(bridge().classOf(alert), "com.example.AlertView");
    EXPECT_EQ(javaAs<bool>(bridge().call(alert, "show", {1})), true);
    EXPECT_TRUE(listener.answers.empty()) << "answers arrive on the main loop, not inside the call";
    runFrames(1);
    EXPECT_EQ(listener.answers, std::vector<std::string>{"1"});
    bridge().release(alert);
    // The alert was the one object made here, so releasing it has to bring the count back to zero.
    EXPECT_EQ(bridge().liveObjects(), 0u);
}

TEST_F(JavaBridgeTest, ScriptedClassesServeStaticsFieldsAndObjects) {
    auto cls = std::make_shared<ScriptedJavaClass>();
    // The constructible callback below captures this by reference and counts each newObject call
    // through it.
    int constructed = 0;
    cls->staticField("SDK_INT", 31)
        .staticMethod("getDevice", [](const JavaArgs&) -> JavaValue { return std::string("Pixel"); })
        .method("add",
                [](const JavaArgs& a) -> JavaValue { return javaAs<int>(a.at(0)) + javaAs<int>(a.at(1)); })
        .constructible([&](const JavaArgs&) { ++constructed; });
    bridge().registerClass("com.example.Parameters", cls);
    EXPECT_EQ(javaAs<int>(bridge().getStatic("com.example.Parameters", "SDK_INT")), 31);
    EXPECT_EQ(javaAs<std::string>(bridge().callStatic("com.example.Parameters", "getDevice")), "Pixel");
    JavaObject o = bridge().newObject("com.example.Parameters");
    EXPECT_EQ(constructed, 1);
    EXPECT_EQ(javaAs<int>(bridge().call(o, "add", {2, 3})), 5);
    EXPECT_EQ(javaAs<JavaObject>(JavaValue{}), JavaObject{}) << "null reads as a null object";
}

TEST_F(JavaBridgeTest, FailuresThrowJavaExceptionsThatCallersCatch) {
    auto cls = std::make_shared<ScriptedJavaClass>();
    cls->staticMethod("isTablet",
                      [](const JavaArgs&) -> JavaValue {
                          // Has to come out of callStatic with its Java class name unchanged; the
                          // first case in the table checks that.
                          throw JavaException("java.lang.SecurityException", "no permission");
                      })
        .staticField("VERSION", std::string("1"))
        .constructible();
    bridge().registerClass("com.example.Utilities", cls);
    // Gives a handle that was once valid. The "released object" case calls through it later and
    // expects a NullPointerException, not a missing method.
    JavaObject released = bridge().newObject("com.example.Utilities");
    bridge().release(released);
    bridge().release(released);  // twice is harmless

    struct Case {
        const char* what;
        std::function<void()> call;
        const char* javaClass;
    };
    // The lambdas run later, in the loop below. In "wrong kind" the field itself is found, and the
    // throw comes from reading the string "1" as an int.
    const Case cases[] = {
        {"fake throws", [&] { bridge().callStatic("com.example.Utilities", "isTablet"); },
         "java.lang.SecurityException"},
        {"unknown class", [&] { bridge().callStatic("com.example.Missing", "x"); },
         "java.lang.ClassNotFoundException"},
        {"unknown class object", [&] { bridge().newObject("com.example.Missing"); },
         "java.lang.ClassNotFoundException"},
        {"unknown static method", [&] { bridge().callStatic("com.example.Utilities", "nope"); },
         "java.lang.NoSuchMethodError"},
        {"unknown field", [&] { bridge().getStatic("com.example.Utilities", "NOPE"); },
         "java.lang.NoSuchFieldError"},
        {"unknown method", [&] { bridge().call(bridge().newObject("com.example.Utilities"), "nope"); },
         "java.lang.NoSuchMethodError"},
        {"released object", [&] { bridge().call(released, "anything"); }, "java.lang.NullPointerException"},
        {"wrong kind", [&] { javaAs<int>(bridge().getStatic("com.example.Utilities", "VERSION")); },
         "java.lang.ClassCastException"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached when the call returned normally. An exception of another type is not caught
            // here and fails the test through GoogleTest.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const JavaException& e) {
            EXPECT_EQ(e.javaClass(), c.javaClass) << c.what;
        }
    }
}

}  // namespace
