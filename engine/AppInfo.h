#pragma once
// Facts about the application and the device, settable by tests; opened addresses and quit
// requests are recorded.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"

namespace engine {

HF_ENUM(SystemLanguage, int, Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech,
        Danish, Dutch, English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian,
        Icelandic, Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese,
        Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian,
        Vietnamese, ChineseSimplified, ChineseTraditional, Unknown)

HF_ENUM(NetworkReachability, int, NotReachable, ViaCarrier, ViaLocalArea)

HF_ENUM(DeviceType, int, Unknown, Handheld, Console, Desktop)

class AppInfo : public Service {
  public:
    AppInfo();
    static AppInfo& current();

    RuntimePlatform platform() const { return platform_; }
    void setPlatform(RuntimePlatform p) { platform_ = p; }
    bool isMobilePlatform() const;
    bool isEditor() const;
    bool isDebugBuild() const { return debugBuild_; }
    void setDebugBuild(bool on) { debugBuild_ = on; }

    std::string version = "1.0.0";
    SystemLanguage systemLanguage = SystemLanguage::English;
    NetworkReachability internetReachability = NetworkReachability::ViaLocalArea;
    // The platform stand-in runs as a TV device when set.
    bool isTV = false;

    // Device facts (a mid-range phone by default).
    int systemMemoryMB = 3072;
    int processorCount = 8;
    std::string operatingSystem = "Android OS 12 / API-31";
    std::string deviceModel = "Hollowfield Test Device";
    std::string deviceName = "hollowfield-test";
    std::string deviceUniqueIdentifier = "00000000000000000000000000000001";
    DeviceType deviceType = DeviceType::Handheld;
    std::string graphicsDeviceName = "Headless GPU";
    int graphicsMemoryMB = 512;

    // The OS browser: addresses are recorded in order.
    void openURL(std::string_view url) { openedUrls_.emplace_back(url); }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    // Asks the engine to stop after the current frame.
    void quit();
    bool quitRequested() const;

  private:
    RuntimePlatform platform_;
    bool debugBuild_;
    std::vector<std::string> openedUrls_;
};

}  // namespace engine
