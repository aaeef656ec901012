/*
 * Sets up the web page around a browser build and talks to it in both directions. awake() injects
 * a banner, a hidden background picture and named script functions with Eval, and later methods
 * run those functions with Call, so page calls depend on awake() having run. The page answers
 * through SendMessage to the object "_FacebookPlatform", which reaches the handlers for blocked
 * pop-ups, closed windows, resizes and log lines. Image addresses and sizes are written into the
 * script text once, so later changes to those fields do not reach the page.
 */
#include "engagement/FacebookPlatform.h"

#include "core/Hollowfield.h"
#include "engine/Log.h"
#include "platform/SocialNetwork.h"
#include "platform/WebPageBridge.h"
#include "ui/popups/script_popupManager.h"

engine::Ref<FacebookPlatform> FacebookPlatform::_instance;

namespace {
hf::platform::WebPageBridge& page() {
    return hf::platform::WebPageBridge::current();
}

// A text as a single-quoted script literal.
std::string literal(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\') out += '\\';
        // A raw line break would end a single-quoted literal early, and "<" is written as \x3C so
        // that no "</script>" can appear in the text. For example, a'<b becomes 'a\'\x3Cb'.
        if (c == '\n' || c == '\r' || c == '<') {
            out += "\\x" + std::string(c == '<' ? "3C" : c == '\n' ? "0A" : "0D");
            continue;
        }
        out += c;
    }
    return out + "'";
}
}  // namespace

FacebookPlatform& FacebookPlatform::Instance() {
    if (!_instance) {
        // The page scripts name this object in SendMessage, so renaming it here alone would cut
        // off their messages.
        engine::GameObject& go = engine::GameObject::create("_FacebookPlatform");
        go.dontDestroyOnLoad();
        _instance = &go.addComponent<FacebookPlatform>();
    }
    return *_instance;
}

void FacebookPlatform::awake() {
    const std::string base = assetHost + "/4437/game/";
    m_backgroundImgURL = base + "ui/logo_hollowfield.png";
    m_bannerImgURL = base + "ui/top_bar.png";
    page().Eval(
        "(function(){var d=document.createElement('div');d.id='fanpage_banner';d.style.textAlign='center';"
        "var a=document.createElement('a');a.href=" +
        literal(BannerlinkURL) +
        ";a.target='_blank';var i=document.createElement('img');i.src=" + literal(m_bannerImgURL) +
        ";i.width=" + std::to_string(BannerWidth) + ";i.height=" + std::to_string(BannerHeight) +
        ";a.appendChild(i);d.appendChild(a);document.body.insertBefore(d,document.body.firstChild);"
        "document.body.style.background='black';})();");
    // The handler names in these strings must match the methods listed in HF_METHODS. A width or
    // height of zero or less falls back to 80% of the screen. Closing is found by polling
    // win.closed once a second, so OnWindowClose may come up to about a second late.
    page().Eval(
        "function logMessage(msg){console.log(msg);SendMessage('_FacebookPlatform','MessageFromPlayer',msg);}"
        "function QXOpenURL(url,name,w,h,scroll){w=w>0?w:screen.width*0.8;h=h>0?h:screen.height*0.8;"
        "var l=(screen.width-w)/2,t=(screen.height-h)/2;var win=window.open(url,name,'width='+w+',height='+h+"
        "',left='+l+',top='+t+',scrollbars='+(scroll?'yes':'no'));if(!win){SendMessage('_FacebookPlatform',"
        "'PopupsBlocked','Please enable popups');return;}var p=setInterval(function(){if(win.closed){"
        "clearInterval(p);SendMessage('_FacebookPlatform','OnWindowClose',name);}},1000);}"
        "function Show(){document.getElementById('gamePlayer').style.visibility='visible';}"
        "function Hide(){document.getElementById('gamePlayer').style.visibility='hidden';}");
    // The picture starts hidden under the id that both fade functions look up; they use "$", so
    // the page must supply jQuery.
    page().Eval("(function(){var i=document.createElement('img');i.id='background_image';i.src=" +
                literal(m_backgroundImgURL) +
                ";i.style.display='none';document.body.appendChild(i);})();"
                "function showBackgroundImage(){$('#background_image').fadeIn(3500);}"
                "function hideBackgroundImage(){$('#background_image').fadeOut(500);}");
    // Must come before the next Eval, which copies aspectW and aspectH into the script.
    CalculateAspectRatio();
    // Fits the game into the window less 12% of its height. A 1600x1000 window leaves 1600x880;
    // that is wider than 16/10, so the width becomes 880 * 1.6 = 1408. The minimum sizes are
    // applied last.
    page().Eval("function resizeGame(){var w=window.innerWidth*(1-0),h=window.innerHeight*(1-0.12);var a=" +
                std::to_string(aspectW) + "/" + std::to_string(aspectH) +
                ";if(w/h>a)w=h*a;else h=w/a;w=Math.max(w," + std::to_string(MinResWidth) + ");h=Math.max(h," +
                std::to_string(MinResHeight) +
                ");var g=document.getElementById('gamePlayer');g.style.width=w+'px';g.style.height=h+'px';"
                "g.style.marginLeft='auto';g.style.marginRight='auto';"
                "SendMessage('_FacebookPlatform','OnWindowResized','');}window.onresize=resizeGame;");
    // onresize fires only on later changes, so the first layout is asked for here, once resizeGame
    // exists.
    CanvasResize();
    WaitingOnProfile = true;
}

std::string FacebookPlatform::WithFormData(const std::string& url,
                                           const std::map<std::string, std::string>& formData) {
    using hf::platform::SocialNetwork;
    std::string out = url;
    // An address without "?" opens the query with one; after that each pair is joined by "&". Thus
    // "p" with a=1 and b=2 gives "p?a=1&b=2", and "p?x=0" gives "p?x=0&a=1&b=2". An empty map
    // leaves the address unchanged.
    bool first = url.find('?') == std::string::npos;
    for (const auto& [key, value] : formData) {
        out += first ? '?' : '&';
        first = false;
        out += SocialNetwork::PercentEncode(key) + "=" + SocialNetwork::PercentEncode(value);
    }
    return out;
}

void FacebookPlatform::WindowOpenURL(const std::string& url, const std::string& windowName,
                                     const std::map<std::string, std::string>& formData, int width,
                                     int height) {
    const std::string address = WithFormData(url, formData);
    // The fifth argument, scroll, is left out and so undefined in the script, which opens the
    // window without scrollbars.
    page().Call("QXOpenURL", {address, windowName, std::to_string(width), std::to_string(height)});
    // The query may carry the form's values: the log keeps the address without it.
    engine::Log::info("[FacebookPlatform] Opening URL:" + url.substr(0, url.find('?')));
}

void FacebookPlatform::SetGameFrameVisibility(bool visible) {
    page().Call(visible ? "Show" : "Hide");
    page().Call(visible ? "showBackgroundImage" : "hideBackgroundImage");
}

void FacebookPlatform::PopupsBlocked(const std::string& error) {
    engine::Log::info("[Browser]: " + error);
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchGenericPopup("TXT_ENABLE_POPUPS");
}

void FacebookPlatform::FinishedProfileLoad() {
    // The listener runs first and therefore still sees WaitingOnProfile as true.
    if (OnFinishedProfileLoad) OnFinishedProfileLoad();
    WaitingOnProfile = false;
}

void FacebookPlatform::CanvasResize() {
    page().Call("resizeGame");
}

void FacebookPlatform::CalculateAspectRatio() {
    aspectW = 16;
    aspectH = 10;
}

void FacebookPlatform::MessageFromPlayer(const std::string& msg) {
    engine::Log::info("[Facebook]: " + msg);
}

void FacebookPlatform::OnWindowResized() {
    engine::Log::info("On Window Resized");
}

void FacebookPlatform::OnWindowClose(const std::string& id) {
    engine::Log::info("Window closed:" + id);
}
