#pragma once
// The native alert dialog with up to three buttons. The Java plug-in answers the pressed button
// as the named message "OnAlertResponse" to a receiver object of this alert.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/JavaBridge.h"
#include "engine/Object.h"

namespace Tavlin::Core {
class AlertView;
}

namespace Tavlin::Core::Platform {

class IAlertViewPlatform {
  public:
    virtual ~IAlertViewPlatform() = default;
    virtual void Initialise(const std::string& messageReceiver) = 0;
    // Absent buttons are none.
    virtual void Show(const std::string& title, const std::string& message, const std::string& button0,
                      const std::optional<std::string>& button1, const std::optional<std::string>& button2,
                      bool displayAlways) = 0;
    virtual bool IsVisible() = 0;
    virtual void Hide() = 0;
};

// Over the Java class "com.tavlin.AlertView"; releases its Java object when it goes.
class AlertViewPlatform_Android : public IAlertViewPlatform {
  public:
    static constexpr std::string_view JavaClass = "com.tavlin.AlertView";

    AlertViewPlatform_Android();
    ~AlertViewPlatform_Android() override;
    AlertViewPlatform_Android(const AlertViewPlatform_Android&) = delete;
    AlertViewPlatform_Android& operator=(const AlertViewPlatform_Android&) = delete;

    void Initialise(const std::string& messageReceiver) override;
    void Show(const std::string& title, const std::string& message, const std::string& button0,
              const std::optional<std::string>& button1, const std::optional<std::string>& button2,
              bool displayAlways) override;
    bool IsVisible() override;
    void Hide() override;
    void Dispose();

    engine::JavaObject m_javaObject;
};

// For builds without the plug-in: does nothing and is never visible.
class AlertViewPlatform_Stub : public IAlertViewPlatform {
  public:
    void Initialise(const std::string&) override {}
    void Show(const std::string&, const std::string&, const std::string&, const std::optional<std::string>&,
              const std::optional<std::string>&, bool) override {}
    bool IsVisible() override { return false; }
    void Hide() override {}
};

}  // namespace Tavlin::Core::Platform

namespace Tavlin::Core::Component {

// The receiver behaviour of one alert.
class AlertViewEventsComponent : public engine::Behaviour {
    HF_BEHAVIOUR(AlertViewEventsComponent, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnAlertResponse))

    static constexpr std::string_view AlertResponseMessage = "OnAlertResponse";

    // The pressed button's index as decimal text; text that is not a number is ignored.
    void OnAlertResponse(const std::string& text);

    Tavlin::Core::AlertView* AlertView() const { return m_alertView; }
    void SetAlertView(Tavlin::Core::AlertView* alert) { m_alertView = alert; }

  private:
    Tavlin::Core::AlertView* m_alertView = nullptr;
};

}  // namespace Tavlin::Core::Component

namespace Tavlin::Core {

class AlertView {
  public:
    // Makes the receiver object "AlertViewListener_<n>" under the parent (none: at the root) and
    // the platform alert (the Android one when running as Android, else the stub).
    explicit AlertView(engine::GameObject* parent);
    // Destroys the receiver object.
    ~AlertView();
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    void Show(const std::string& title, const std::string& message, const std::string& button0);
    void Show(const std::string& title, const std::string& message, const std::string& button0,
              const std::string& button1);
    void Show(const std::string& title, const std::string& message, const std::string& button0,
              const std::string& button1, const std::string& button2);
    // One button, shown even where the platform would otherwise hold it back.
    void ShowAlways(const std::string& title, const std::string& message, const std::string& button0);
    bool IsVisible();
    void Hide();

    // Codes 0 to 2 raise ButtonPressed; any other is dropped.
    void OnResponseCode(std::int32_t code);

    engine::Event<std::int32_t> ButtonPressed;

    static std::int32_t s_alertViewCount;

    engine::GameObject* ReceiverObject() const { return m_receiver.get(); }
    Platform::IAlertViewPlatform& PlatformAlert() { return *m_alertView; }

  private:
    std::unique_ptr<Platform::IAlertViewPlatform> m_alertView;
    engine::Ref<engine::GameObject> m_receiver;
    engine::Ref<Component::AlertViewEventsComponent> m_component;
};

}  // namespace Tavlin::Core
