/*
 * Builds one shared instance on first use and answers every static getter from it. The constructor
 * pairs the project configuration with a set of platform facts picked by the runtime platform, and
 * the getters return references into those two objects. The first getter call therefore also
 * gathers the facts, counts a session and subscribes to the pause signal. The session counter
 * itself lives in the key-value storage, so reading or setting it works without the instance.
 */
#include "core/app/Parameters.h"

#include <algorithm>
#include <limits>

#include "core/app/Application.h"
#include "core/config/ProjectConfig.h"
#include "core/storage/KeyValueStorage.h"
#include "core/util/Format.h"
#include "core/util/Log.h"
#include "engine/AppInfo.h"
#include "engine/JavaBridge.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Core {
namespace {
std::unique_ptr<Parameters> s_instance;
// ProjectText returns by reference, so a missing configuration needs a string that outlives the
// call.
const std::string s_empty;
}  // namespace

HF_STATIC_RESET(coreParameters) {
    // The next Instance() call gathers the facts again and counts another session. References
    // taken from the platform getters end with the old instance, so don't keep them across a
    // reset.
    s_instance.reset();
}

Parameters::Parameters() {
    m_projectConfig = ProjectConfig::Instance();
    // Both branches set m_parameters, which is why the getters use it without a null check. The
    // project configuration may be null and is checked in ProjectText.
    if (engine::AppInfo::current().platform() == engine::RuntimePlatform::Android)
        m_parameters = std::make_unique<Platform::ParametersPlaform_Android>(engine::JavaBridge::current());
    else
        m_parameters = std::make_unique<Platform::ParametersPlatform_Stub>(engine::AppInfo::current());
}

Parameters& Parameters::Instance() {
    if (!s_instance) {
        // Stored before the steps below, so a nested Instance() call from one of them finds this
        // object and doesn't build a second one.
        s_instance.reset(new Parameters());
        // The storage subscribes to the pause signal on its first use, here, before us.
        CountSession();
        // The handler captures nothing, so it never touches a destroyed instance. Its token is
        // dropped: it stays subscribed until the pause event is cleared. Only a resume (paused is
        // false) counts.
        Application::ApplicationPaused().add([](bool paused) {
            if (!paused) CountSession();
        });
    }
    return *s_instance;
}

// Asks without building, so a check neither gathers facts nor counts a session.
bool Parameters::HasInstance() {
    return s_instance != nullptr;
}

// The member pointer names the field to read, which keeps the null check for all the project texts
// in one place.
const std::string& Parameters::ProjectText(std::string ProjectConfig::*field) const {
    return m_projectConfig ? (*m_projectConfig).*field : s_empty;
}

const std::string& Parameters::AppName() {
    return Instance().ProjectText(&ProjectConfig::AppName);
}
const std::string& Parameters::AppShortName() {
    return Instance().ProjectText(&ProjectConfig::AppShortName);
}
const std::string& Parameters::BuildNumber() {
    return Instance().ProjectText(&ProjectConfig::BuildNumber);
}
const std::string& Parameters::BuildTime() {
    return Instance().ProjectText(&ProjectConfig::BuildTime);
}
const std::string& Parameters::iTunesApplicationId() {
    return Instance().ProjectText(&ProjectConfig::iTunesApplicationIdentifier);
}
const std::string& Parameters::GooglePlayProjectId() {
    return Instance().ProjectText(&ProjectConfig::GooglePlayProjectIdentifier);
}

const std::string& Parameters::AppVersion() {
    return Instance().m_parameters->AppVersion;
}
const std::string& Parameters::AppVersionCode() {
    return Instance().m_parameters->AppVersionCode;
}
const std::string& Parameters::BundleIdentifier() {
    return Instance().m_parameters->BundleIdentifier;
}
const std::string& Parameters::Carrier() {
    return Instance().m_parameters->Carrier;
}
const std::string& Parameters::DeviceName() {
    return Instance().m_parameters->DeviceName;
}
const std::string& Parameters::DeviceShortName() {
    return Instance().m_parameters->DeviceShortName;
}
const std::string& Parameters::DeviceType() {
    return Instance().m_parameters->DeviceType;
}
bool Parameters::IsTablet() {
    return Instance().m_parameters->IsTablet;
}
const std::string& Parameters::Language() {
    return Instance().m_parameters->Language;
}
const std::string& Parameters::Locale() {
    return Instance().m_parameters->Locale;
}
const std::string& Parameters::OS() {
    return Instance().m_parameters->OS;
}
const std::string& Parameters::OsVersion() {
    return Instance().m_parameters->OsVersion;
}
const std::string& Parameters::UDID() {
    return Instance().m_parameters->UDID;
}
std::int32_t Parameters::SecurityScore() {
    return Instance().m_parameters->SecurityScore;
}
void Parameters::SetSecurityScore(std::int32_t score) {
    // Kept in memory only: both platform builders start the score at 0, so a set value is lost
    // with the instance.
    Instance().m_parameters->SecurityScore = score;
}
const std::string& Parameters::AdvertisingID() {
    return Instance().m_parameters->AdvertisingID;
}
const std::string& Parameters::AdvertisingIDType() {
    return Instance().m_parameters->AdvertisingIDType;
}
bool Parameters::IsAdvertisingTrackingEnabled() {
    return Instance().m_parameters->IsAdvertisingTrackingEnabled;
}

std::int32_t Parameters::SessionCount() {
    using Storage::KeyValueStorage;
    using Storage::Value;
    Value stored = KeyValueStorage::GetValue(SessionCountKey, Value(std::int32_t{0}));
    try {
        return stored.ToInt32();
    } catch (const Storage::ValueConversionError&) {
        // A stored value that can't be converted reads as no sessions, so the next CountSession
        // overwrites it with 1.
        return 0;
    }
}

void Parameters::SetSessionCount(std::int32_t count) {
    Storage::KeyValueStorage::SetValue(std::string(SessionCountKey), Storage::Value(count));
}

void Parameters::CountSession() {
    const std::int32_t count = SessionCount();
    // Stops at the largest value, since adding 1 there would overflow a signed integer: 7 becomes
    // 8, but 2147483647 stays as it is.
    SetSessionCount(count == std::numeric_limits<std::int32_t>::max() ? count : count + 1);
}

std::string Parameters::Describe() {
    // May create the instance, with the session count that brings. The arguments below must keep
    // the order of the placeholders, {0} to {15}; the masked id is the last.
    Parameters& p = Instance();
    const Platform::ParametersPlatform& f = *p.m_parameters;
    // The device id stays out of every log line.
    hf::FormatResult line = hf::formatComposite(
        "Paramaters: AppName: {0}, AppShortName: {1}, AppVersion: {2}, AppVersionCode: {3}, BuildNumber: "
        "{4}, "
        "BuildTime: {5}, Carrier: {6}, DeviceName: {7}, DeviceShortName: {8}, DeviceType: {9}, IsTablet: "
        "{10}, "
        "Language: {11}, Locale: {12}, OS: {13}, OsVersion: {14}, UDID: {15}",
        AppName(), AppShortName(), f.AppVersion, f.AppVersionCode, BuildNumber(), BuildTime(), f.Carrier,
        f.DeviceName, f.DeviceShortName, f.DeviceType, f.IsTablet, f.Language, f.Locale, f.OS, f.OsVersion,
        std::string_view("(hidden)"));
    return line.text;
}

void Parameters::LogAll() {
    // The text is built before the log call, so Describe's work is done even when the log drops
    // the line.
    Log::Debug(Describe());
}

}  // namespace Tavlin::Core
