#pragma once
// Read-only facts about the application and the device, gathered once on the first read, and
// the session counter kept in the key-value storage.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/app/ParametersPlatform.h"

namespace Tavlin::Core {

class ProjectConfig;

class Parameters {
  public:
    static inline const std::string UnknownParamString = "unknown";
    static constexpr std::int32_t UnknownParamInt = 0;
    static constexpr std::string_view SessionCountKey = "param:sc";

    // Created on first use: loads the project configuration, gathers the platform facts
    // (Android: the Java plug-ins; elsewhere: the stub), counts a session and from then on
    // counts one more on every resume.
    static Parameters& Instance();
    static bool HasInstance();

    // From the project configuration; empty text when it is missing.
    static const std::string& AppName();
    static const std::string& AppShortName();
    static const std::string& BuildNumber();
    static const std::string& BuildTime();
    static const std::string& iTunesApplicationId();
    static const std::string& GooglePlayProjectId();

    // From the platform.
    static const std::string& AppVersion();
    static const std::string& AppVersionCode();
    static const std::string& BundleIdentifier();
    static const std::string& Carrier();
    static const std::string& DeviceName();
    static const std::string& DeviceShortName();
    static const std::string& DeviceType();
    static bool IsTablet();
    static const std::string& Language();
    static const std::string& Locale();
    static const std::string& OS();
    static const std::string& OsVersion();
    static const std::string& UDID();
    static std::int32_t SecurityScore();
    static void SetSecurityScore(std::int32_t score);
    static const std::string& AdvertisingID();
    static const std::string& AdvertisingIDType();
    static bool IsAdvertisingTrackingEnabled();

    // Sessions counted so far (0 when none is stored); neither read creates the instance.
    static std::int32_t SessionCount();
    static void SetSessionCount(std::int32_t count);

    // The facts in one line; the device id is masked. LogAll hands it to the dropping debug log.
    static std::string Describe();
    static void LogAll();

    const Platform::ParametersPlatform& Platform() const { return *m_parameters; }
    const std::shared_ptr<ProjectConfig>& Project() const { return m_projectConfig; }

  private:
    Parameters();
    static void CountSession();
    const std::string& ProjectText(std::string ProjectConfig::*field) const;

    std::unique_ptr<Platform::ParametersPlatform> m_parameters;
    std::shared_ptr<ProjectConfig> m_projectConfig;
};

}  // namespace Tavlin::Core
