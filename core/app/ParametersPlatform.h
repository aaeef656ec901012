#pragma once
// The platform's device and application facts, gathered once by one of two builders: the
// Android one asks the Java plug-ins and the OS, the stub (builds without the plug-ins) answers
// "unknown".
#include <cstdint>
#include <string>

namespace engine {
class AppInfo;
class JavaBridge;
}  // namespace engine

namespace Tavlin::Core::Platform {

struct ParametersPlatform {
    std::string AppVersion;
    std::string AppVersionCode;
    std::string BundleIdentifier;
    std::string Carrier;
    std::string DeviceName;
    std::string DeviceShortName;
    std::string DeviceType;  // "tablet" or "phone"
    bool IsTablet = false;
    std::string Language;
    std::string Locale;
    std::string OS;
    std::string OsVersion;
    std::string UDID;
    std::int32_t SecurityScore = 0;
    std::string AdvertisingID;
    bool IsAdvertisingTrackingEnabled = false;
    std::string AdvertisingIDType;
};

// Every Java object it obtains is released again. A Java failure leaves the fact at "unknown"
// (texts) or false; the advertising id stays empty and tracking off unless the play services
// exist and answer. Identifiers are never logged.
struct ParametersPlaform_Android : ParametersPlatform {
    explicit ParametersPlaform_Android(engine::JavaBridge& bridge);
};

struct ParametersPlatform_Stub : ParametersPlatform {
    // Language is the name of the engine's system language ("English").
    explicit ParametersPlatform_Stub(const engine::AppInfo& app);
};

}  // namespace Tavlin::Core::Platform
