/*
 * Shows web pages through a platform view and passes its answers on as events. Each WebView makes
 * a hidden receiver object whose name goes to the Java side; messages to that object reach the
 * events component, which calls back into the WebView, and that updates its flags and raises
 * WebViewLoaded or WebViewClosed. Dispose cuts both paths, and the destructor runs it too.
 */
#include "core/bridges/WebView.h"

#include "core/bridges/JavaCalls.h"
#include "core/util/Log.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Core {

std::int32_t WebView::s_webViewCount = 0;

// Static state would otherwise carry over a reset; afterwards the next receiver is
// "WebViewListener_1" again.
HF_STATIC_RESET(webViewCount) {
    WebView::s_webViewCount = 0;
}

namespace {
constexpr std::string_view kBridge = "WebView";
}  // namespace

// ---- platform

namespace Platform {

WebView_Android::WebView_Android(const std::string& messageReceiver, const std::string& closeText,
                                 engine::Vec2 hitboxProportion, bool useOverlayHitbox)
    : m_javaObject(NewJavaObject(kBridge, JavaClass)) {
    using Events = Component::WebViewEventsComponent;
    // The order of these arguments is fixed by the Java method: the receiver name, the closed,
    // loaded and error message names, then the overlay flag, the hitbox width and height and the
    // close text. A failure here is only logged, so the constructor still completes.
    CallJava(kBridge, m_javaObject, "Initialise",
             {messageReceiver, std::string(Events::WebViewClosedMessage),
              std::string(Events::WebViewLoadedMessage), std::string(Events::WebViewErrorMessage),
              useOverlayHitbox, hitboxProportion.x, hitboxProportion.y, closeText});
    CallJava(kBridge, m_javaObject, "SetJavaScriptEnabled", {true});
}

WebView_Android::~WebView_Android() {
    Dispose();
}

void WebView_Android::Show() {
    CallJava(kBridge, m_javaObject, "SetVisible", {true});
}

void WebView_Android::Hide() {
    CallJava(kBridge, m_javaObject, "SetVisible", {false});
}

void WebView_Android::Load(const std::string& url) {
    CallJava(kBridge, m_javaObject, "LoadWebsite", {url});
}

// Runs from WebView's Dispose and again from the destructor; the null handle left by the first run
// ends the second one early.
void WebView_Android::Dispose() {
    if (!m_javaObject) return;
    // Without a current engine there is no bridge to call, as when a view outlives the engine, so
    // only the handle is cleared.
    if (engine::Engine::hasCurrent()) {
        // The view is removed before its handle is released, since the call needs the handle.
        CallJava(kBridge, m_javaObject, "remove");
        engine::JavaBridge::current().release(m_javaObject);
    }
    m_javaObject = {};
}

}  // namespace Platform

// ---- receiver

namespace Component {

void WebViewEventsComponent::OnWebViewLoaded() {
    Log::Debug("OnWebViewLoaded");
    if (m_webView) m_webView->OnWebViewLoaded(true);
}

void WebViewEventsComponent::OnWebViewError(const std::string& error) {
    Log::Debug("OnWebViewError:" + error);
    // The error text goes no further than the debug log; listeners only learn that the load
    // failed.
    if (m_webView) m_webView->OnWebViewLoaded(false);
}

void WebViewEventsComponent::OnWebViewClosed() {
    Log::Debug("OnWebViewClosed");
    if (m_webView) m_webView->OnWebViewClosed();
}

}  // namespace Component

// ---- front

WebView::WebView(const std::string& closeButtonFilename, const std::string& closeText, bool useOverlayHitbox,
                 std::optional<engine::Vec2> landscapeHitboxScreenProportion,
                 std::optional<engine::Vec2> portraitHitboxScreenProportion) {
    (void)closeButtonFilename;
    // Counted up before the name is built, so each view made since the last reset has its own
    // receiver name and answers go to the right one.
    ++s_webViewCount;
    engine::GameObject& receiver =
        engine::GameObject::create("WebViewListener_" + std::to_string(s_webViewCount));
    receiver.setHidden(true);
    // The receiver must survive a scene change, because the view that owns it can live longer than
    // the scene.
    receiver.dontDestroyOnLoad();
    m_receiver = &receiver;
    auto& component = receiver.addComponent<Component::WebViewEventsComponent>();
    // The component holds a plain pointer back to this view, which Dispose has to clear.
    component.SetWebView(this);
    m_component = &component;
    const engine::Vec2 landscape = landscapeHitboxScreenProportion.value_or(engine::Vec2(0.25f, 0.5f));
    const engine::Vec2 portrait = portraitHitboxScreenProportion.value_or(engine::Vec2(1.0f, 1.0f / 3.0f));
    // A square screen counts as portrait: 1000 by 1000 fails the greater-than test and takes (1,
    // 1/3) by default.
    m_proportion = engine::Screen::width() > engine::Screen::height() ? landscape : portrait;
    if (engine::AppInfo::current().platform() == engine::RuntimePlatform::Android)
        m_webview = std::make_unique<Platform::WebView_Android>(receiver.name(), closeText, m_proportion,
                                                                useOverlayHitbox);
    else
        m_webview = std::make_unique<Platform::WebView_Stub>();
}

WebView::~WebView() {
    Dispose();
}

void WebView::Show() {
    if (!m_webview) return;
    m_closed = false;
    m_webview->Show();
}

void WebView::Hide() {
    if (m_webview) m_webview->Hide();
}

bool WebView::IsAllowedAddress(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    const char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#';
}

void WebView::Load(const std::string& url) {
    if (!m_webview) return;
    if (!IsAllowedAddress(url)) {
        // The address itself is not logged: it may carry identifiers in its query.
        engine::Log::warning("WebView: refused to load an address that is not https");
        // Takes the same path as a platform error, so the event is raised before Load returns. Uri
        // keeps the last accepted address.
        OnWebViewLoaded(false);
        return;
    }
    m_uri = url;
    m_webview->Load(url);
}

void WebView::ScrollEnabled(bool enabled) {
    if (m_webview) m_webview->ScrollEnabled(enabled);
}

// Can be called more than once: each step checks for or tolerates what an earlier call has already
// cleared. The platform view goes first, so that it is gone before its receiver.
void WebView::Dispose() {
    if (m_webview) {
        m_webview->Dispose();
        m_webview.reset();
    }
    if (auto* component = m_component.get()) {
        // Unlinked before the destroy request, so a message that still reaches the component finds
        // no view and is ignored.
        component->SetWebView(nullptr);
        if (engine::Engine::hasCurrent()) engine::destroy(component);
    }
    m_component.reset();
    if (engine::Engine::hasCurrent()) engine::destroy(m_receiver.get());
    m_receiver.reset();
}

void WebView::OnWebViewLoaded(bool success) {
    // The flag is set before the event, so a handler that reads Loaded sees this result.
    m_loaded = success;
    WebViewLoaded.invoke(success);
}

void WebView::OnWebViewClosed() {
    m_closed = true;
    WebViewClosed.invoke();
}

}  // namespace Tavlin::Core
