#pragma once
// The storage-permission gate of the boot menu: its texts by device language, the OS permission
// requests through the activity, and the jump to the app's page in the Android settings.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Singleton.h"
#include "engine/AppInfo.h"
#include "engine/Event.h"
#include "engine/JavaBridge.h"
#include "engine/Object.h"

class AndroidPermissions {
  public:
    static constexpr int FLAG_ACTIVITY_NEW_TASK = 268435456;
    // Texts longer than this are shown at kLongTextScale.
    static constexpr std::size_t kLongTextCharacters = 150;
    static constexpr float kLongTextScale = 0.8f;
    static constexpr float kSettingsButtonScale = 0.75f;

    // The texts of the language's row; the English row for a language without one.
    static std::string GetErrorMessage(engine::SystemLanguage language);
    static std::string GetPermissionSettingsMessage(engine::SystemLanguage language);

    // The generic popup with the device language's message, upper-cased.
    static void LaunchErrorPopup();
    // The same, its OK button naming the settings page.
    static void LaunchErrorPopupQuit();
    // The OS API level; 0 when it cannot be read.
    static int GetSDKLevel();
    // Opens the app's page of the OS settings (API level 23 and later).
    static void SendUserToSettings();
};

// The activity's permission methods.
class PermissionsPlatform {
  public:
    // Reads the current activity and names the receiver of its answers.
    explicit PermissionsPlatform(const std::string& receiverName);
    ~PermissionsPlatform();
    PermissionsPlatform(const PermissionsPlatform&) = delete;
    PermissionsPlatform& operator=(const PermissionsPlatform&) = delete;

    bool IsPermissionAllowed(const std::string& permission);
    bool ShouldShowRequestPermissionRationale(const std::string& permission);
    void RequestPermissions(const std::vector<std::string>& permissions);

    engine::JavaObject m_gameActivity;
};

class PermissionsManager : public Tavlin::Core::Singleton<PermissionsManager> {
    HF_BEHAVIOUR(PermissionsManager, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnPermissionsRequestReturned))

    HF_NESTED_ENUM(Permission, int, WRITE_EXTERNAL_STORAGE, READ_EXTERNAL_STORAGE)

    // Raised with the activity's answer: granted or not.
    static engine::Event<bool>& PermissionsRequestReturned();

    void start() override { Init(); }
    void Init();
    bool IsPermissionAllowed(const std::vector<Permission>& permissions);
    bool ShouldShowRequestPermissionRationale(const std::vector<Permission>& permissions);
    void RequestPermissions(const std::vector<Permission>& permissions);
    static std::string PermissionToString(Permission permission);
    static std::vector<std::string> PermissionsToStrings(const std::vector<Permission>& permissions);
    // The activity's answer ("True" or "False").
    void OnPermissionsRequestReturned(const std::string& result);

    std::unique_ptr<PermissionsPlatform> m_permissionsPlatform;
};
