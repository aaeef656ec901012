#pragma once
// The native web view laid over the game. The Java plug-in answers with the named messages
// "OnWebViewLoaded", "OnWebViewError" (with the error text) and "OnWebViewClosed" to a hidden
// receiver object of this view. Only https addresses are loaded.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/JavaBridge.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Tavlin::Core {
class WebView;
}

namespace Tavlin::Core::Platform {

class IWebViewPlatform {
  public:
    virtual ~IWebViewPlatform() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Load(const std::string& url) = 0;
    virtual void ScrollEnabled(bool enabled) = 0;
    virtual void Dispose() = 0;
};

// Over the Java class "com.tavlin.web.WebView"; JavaScript is enabled right after Initialise.
class WebView_Android : public IWebViewPlatform {
  public:
    static constexpr std::string_view JavaClass = "com.tavlin.web.WebView";

    WebView_Android(const std::string& messageReceiver, const std::string& closeText,
                    engine::Vec2 hitboxProportion, bool useOverlayHitbox);
    ~WebView_Android() override;
    WebView_Android(const WebView_Android&) = delete;
    WebView_Android& operator=(const WebView_Android&) = delete;

    void Show() override;
    void Hide() override;
    void Load(const std::string& url) override;
    // Has no effect on Android.
    void ScrollEnabled(bool enabled) override { (void)enabled; }
    // Removes the view and releases the Java object; a second call does nothing.
    void Dispose() override;

    engine::JavaObject m_javaObject;
};

class WebView_Stub : public IWebViewPlatform {
  public:
    void Show() override {}
    void Hide() override {}
    void Load(const std::string&) override {}
    void ScrollEnabled(bool) override {}
    void Dispose() override {}
};

}  // namespace Tavlin::Core::Platform

namespace Tavlin::Core::Component {

class WebViewEventsComponent : public engine::Behaviour {
    HF_BEHAVIOUR(WebViewEventsComponent, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnWebViewLoaded), HF_METHOD(OnWebViewError), HF_METHOD(OnWebViewClosed))

    static constexpr std::string_view WebViewLoadedMessage = "OnWebViewLoaded";
    static constexpr std::string_view WebViewErrorMessage = "OnWebViewError";
    static constexpr std::string_view WebViewClosedMessage = "OnWebViewClosed";

    void OnWebViewLoaded();
    void OnWebViewError(const std::string& error);
    void OnWebViewClosed();

    Tavlin::Core::WebView* WebView() const { return m_webView; }
    void SetWebView(Tavlin::Core::WebView* view) { m_webView = view; }

  private:
    Tavlin::Core::WebView* m_webView = nullptr;
};

}  // namespace Tavlin::Core::Component

namespace Tavlin::Core {

class WebView {
  public:
    // The hitbox proportions default to (0.25, 0.5) for a landscape screen (wider than high) and
    // (1, 1/3) otherwise. The close button file is not used on Android.
    WebView(const std::string& closeButtonFilename, const std::string& closeText, bool useOverlayHitbox,
            std::optional<engine::Vec2> landscapeHitboxScreenProportion = std::nullopt,
            std::optional<engine::Vec2> portraitHitboxScreenProportion = std::nullopt);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Clears Closed and shows the view.
    void Show();
    void Hide();
    // Loads an https address and remembers it. Any other address is refused (logged) and reported
    // as a failed load.
    void Load(const std::string& url);
    void ScrollEnabled(bool enabled);
    // Ends the platform view and the receiver object; the view does nothing afterwards.
    void Dispose();

    void OnWebViewLoaded(bool success);
    void OnWebViewClosed();

    bool Closed() const { return m_closed; }
    bool Loaded() const { return m_loaded; }
    const std::string& Uri() const { return m_uri; }
    bool Disposed() const { return !m_webview; }
    engine::GameObject* ReceiverObject() const { return m_receiver.get(); }
    // The proportion handed to the platform view.
    engine::Vec2 HitboxProportion() const { return m_proportion; }

    static bool IsAllowedAddress(std::string_view url);

    engine::Event<bool> WebViewLoaded;
    engine::Event<> WebViewClosed;

    static std::int32_t s_webViewCount;

  private:
    std::unique_ptr<Platform::IWebViewPlatform> m_webview;
    engine::Ref<engine::GameObject> m_receiver;
    engine::Ref<Component::WebViewEventsComponent> m_component;
    engine::Vec2 m_proportion{0.0f};
    bool m_closed = false;
    bool m_loaded = false;
    std::string m_uri;
};

}  // namespace Tavlin::Core
