/*
 * Shows a native alert and reports the pressed button as an event. Each view creates a listener
 * object with its own name and gives Java that name and the message to answer with. An answer
 * comes back as text to the listener's component, is parsed there, checked for range by the view
 * and then raised through ButtonPressed. The view owns both the platform part and the listener,
 * and cuts the listener's link back to itself when it is destroyed.
 */
#include "core/bridges/AlertView.h"

#include <charconv>

#include "core/bridges/JavaCalls.h"
#include "core/util/Log.h"
#include "engine/AppInfo.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Core {

// Only goes up while an engine lives, so a listener never reuses the name of an earlier view:
// AlertViewListener_1, then AlertViewListener_2, even if the first is gone.
std::int32_t AlertView::s_alertViewCount = 0;

HF_STATIC_RESET(alertViewCount) {
    AlertView::s_alertViewCount = 0;
}

namespace {

constexpr std::string_view kBridge = "AlertView";

// An absent button reaches Java as null, which keeps it distinct from a button with an empty
// label.
engine::JavaValue textOrNull(const std::optional<std::string>& text) {
    if (!text) return std::monostate{};
    return *text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A decimal integer with optional surrounding blanks; none otherwise.
std::optional<std::int32_t> parseCode(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: " +2 " gives 2, while "2x", a lone "+" and a number too
    // large for 32 bits give none.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// ---- platform

namespace Platform {

AlertViewPlatform_Android::AlertViewPlatform_Android() : m_javaObject(NewJavaObject(kBridge, JavaClass)) {}

AlertViewPlatform_Android::~AlertViewPlatform_Android() {
    Dispose();
}

void AlertViewPlatform_Android::Dispose() {
    // A view may be destroyed after the engine has gone, and the bridge is only asked for while
    // there is a current engine.
    if (m_javaObject && engine::Engine::hasCurrent()) engine::JavaBridge::current().release(m_javaObject);
    // Clearing the handle lets Dispose run again, as the destructor does after an explicit call,
    // without a second release.
    m_javaObject = {};
}

void AlertViewPlatform_Android::Initialise(const std::string& messageReceiver) {
    CallJava(kBridge, m_javaObject, "Initialise",
             {messageReceiver, std::string(Component::AlertViewEventsComponent::AlertResponseMessage)});
}

void AlertViewPlatform_Android::Show(const std::string& title, const std::string& message,
                                     const std::string& button0, const std::optional<std::string>& button1,
                                     const std::optional<std::string>& button2, bool displayAlways) {
    CallJava(kBridge, m_javaObject, "Show",
             {title, message, button0, textOrNull(button1), textOrNull(button2), displayAlways});
}

bool AlertViewPlatform_Android::IsVisible() {
    return JavaBool(CallJava(kBridge, m_javaObject, "IsVisible"));
}

void AlertViewPlatform_Android::Hide() {
    CallJava(kBridge, m_javaObject, "Hide");
}

}  // namespace Platform

// ---- receiver

namespace Component {

void AlertViewEventsComponent::OnAlertResponse(const std::string& text) {
    // The link is null once the view has been destroyed; an answer that arrives later is dropped.
    // Text that is no number is dropped as well, without a log line.
    if (!m_alertView) return;
    if (auto code = parseCode(text)) m_alertView->OnResponseCode(*code);
}

}  // namespace Component

// ---- front

AlertView::AlertView(engine::GameObject* parent) {
    ++s_alertViewCount;
    engine::GameObject& receiver =
        engine::GameObject::create("AlertViewListener_" + std::to_string(s_alertViewCount));
    if (parent) receiver.transform().setParent(&parent->transform(), false);
    m_receiver = &receiver;
    auto& component = receiver.addComponent<Component::AlertViewEventsComponent>();
    // The component holds a plain pointer to this view, so the destructor must clear it.
    component.SetAlertView(this);
    m_component = &component;
    if (engine::AppInfo::current().platform() == engine::RuntimePlatform::Android)
        m_alertView = std::make_unique<Platform::AlertViewPlatform_Android>();
    else
        m_alertView = std::make_unique<Platform::AlertViewPlatform_Stub>();
    // Comes last, so the listener and its component are in place before Java learns the name to
    // answer to.
    m_alertView->Initialise(receiver.name());
}

AlertView::~AlertView() {
    // The component may be gone before the view, for example with a destroyed parent, hence the
    // null check. The link is cut before the listener is destroyed, so no answer can reach a dead
    // view.
    if (auto* component = m_component.get()) component->SetAlertView(nullptr);
    if (engine::Engine::hasCurrent()) engine::destroy(m_receiver.get());
}

void AlertView::Show(const std::string& title, const std::string& message, const std::string& button0) {
    m_alertView->Show(title, message, button0, std::nullopt, std::nullopt, false);
}

void AlertView::Show(const std::string& title, const std::string& message, const std::string& button0,
                     const std::string& button1) {
    m_alertView->Show(title, message, button0, button1, std::nullopt, false);
}

void AlertView::Show(const std::string& title, const std::string& message, const std::string& button0,
                     const std::string& button1, const std::string& button2) {
    m_alertView->Show(title, message, button0, button1, button2, false);
}

void AlertView::ShowAlways(const std::string& title, const std::string& message, const std::string& button0) {
    // The last argument is the only difference from the one-button Show, which passes false.
    m_alertView->Show(title, message, button0, std::nullopt, std::nullopt, true);
}

bool AlertView::IsVisible() {
    return m_alertView->IsVisible();
}

void AlertView::Hide() {
    m_alertView->Hide();
}

void AlertView::OnResponseCode(std::int32_t code) {
    // Codes 0 to 2 match the three button slots of Show; -1 or 3 is logged and raises no event.
    // The check doesn't know how many buttons the alert had, so a code of 2 passes after a
    // one-button Show too.
    if (code < 0 || code > 2) {
        Log::Debug("Unrecognised AlertView Response Code: " + std::to_string(code));
        return;
    }
    ButtonPressed.invoke(code);
}

}  // namespace Tavlin::Core
