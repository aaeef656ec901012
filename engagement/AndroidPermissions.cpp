/*
 * Connects the game to Android's permission system through Java calls and shows the player
 * localized texts about it. One part launches the error popup and can open the app's page in the
 * system settings. The other part asks the game activity about permissions: the manager turns its
 * enum values into Android's names and passes them to a platform object that holds the activity.
 * The player's answer does not come back from the request itself; it arrives later as text and is
 * raised as a bool event. Until Init has created the platform object, checks on actual permissions
 * answer no and requests do nothing.
 */
#include "engagement/AndroidPermissions.h"

#include <map>

#include "core/bridges/JavaCalls.h"
#include "core/loading/script_asyncLoading.h"
#include "core/util/Log.h"
#include "core/util/Utf.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/SpriteText.h"
#include "platform/DevicePlugins.h"
#include "ui/popups/script_popupManager.h"

namespace {

using engine::SystemLanguage;
using Tavlin::Core::Platform::CallJava;
using Tavlin::Core::Platform::CallJavaStatic;
using Tavlin::Core::Platform::JavaBool;

// Names this bridge in the Java call helpers and starts the warnings logged here.
constexpr const char* kBridge = "AndroidPermissions";

struct PermissionTexts {
    const char* error;
    const char* settings;
};

// Built on the first call and kept for the life of the program, so references to its rows stay
// valid. The English row must stay: it is the fallback for every language not listed, and its
// lookup throws if the row is missing.
const std::map<SystemLanguage, PermissionTexts>& texts() {
    static const std::map<SystemLanguage, PermissionTexts> t = {
        {SystemLanguage::Danish,
         {"Hollowfield skal have adgang til fotos/medier/filer og lagringstilladelser for at kunne gemme "
          "dine "
          "fremskridt. Aktivér disse indstillinger, før du fortsætter.",
          "TILLADELSESINDSTILLINGER"}},
        {SystemLanguage::Dutch,
         {"Hollowfield vereist machtigingen voor Foto's/media/bestanden en Opslag om je voortgang te kunnen "
          "opslaan. Geef deze machtigingen om door te gaan.",
          "MACHTIGINGEN INSTELLEN"}},
        {SystemLanguage::English,
         {"Hollowfield requires the Photos/Media/Files and Storage permissions to save your progress. Please "
          "allow this to continue.",
          "PERMISSION SETTINGS"}},
        {SystemLanguage::Finnish,
         {"Hollowfield vaatii oikeudet kohteisiin Valokuvat/media/tiedostot ja Tallennustila, jotta se voi "
          "tallentaa edistymisesi. Salli tämä, jotta voit jatkaa.",
          "LUPA-ASETUKSET"}},
        {SystemLanguage::French,
         {"Hollowfield aura besoin de l'accès à vos photos/vidéos/fichiers et de permissions de stockage "
          "pour "
          "sauvegarder votre progression. Veuillez accepter pour continuer.",
          "PARAMÈTRES DES PERMISSIONS"}},
        {SystemLanguage::German,
         {"Hollowfield benötigt Zugriffsberechtigungen für Fotos/Medien/Dateien und Speicher, um deinen "
          "Fortschritt zu sichern. Bitte erteile deine Erlaubnis, um fortzufahren.",
          "BERECHTIGUNGSEINSTELLUNGEN"}},
        {SystemLanguage::Indonesian,
         {"Hollowfield memerlukan izin Foto/Media/File dan Penyimpanan untuk menyimpan kemajuanmu. Izinkan "
          "untuk melanjutkan.",
          "SETELAN IZIN"}},
        {SystemLanguage::Italian,
         {"Hollowfield richiede l'accesso a Foto/Elementi multimediali/File e Memoria per salvare i tuoi "
          "progressi. Concedi l'autorizzazione per continuare.",
          "IMPOSTAZIONI AUTORIZZAZIONI"}},
        {SystemLanguage::Portuguese,
         {"Hollowfield requer as permissões de Fotos/Mídia/Arquivos e Armazenagem para poder salvar seu "
          "progresso. Dê sua permissão para continuar.",
          "CONFIGURAÇÕES DE PERMISSÃO"}},
        {SystemLanguage::Spanish,
         {"Hollowfield necesita permiso para acceder a tus fotos, datos multimedia y archivos, así como al "
          "almacenamiento del dispositivo para poder guardar tu progreso. Habilita esta opción para "
          "continuar.",
          "AJUSTES DE PERMISOS"}},
        {SystemLanguage::Swedish,
         {"Hollowfield kräver behörighet till Foton/Media/Filer och Lagring för att spara dina framsteg. "
          "Tillåt "
          "detta för att fortsätta.",
          "BEHÖRIGHETSINSTÄLLNINGAR"}},
    };
    return t;
}

const PermissionTexts& row(SystemLanguage language) {
    auto it = texts().find(language);
    return it != texts().end() ? it->second : texts().at(SystemLanguage::English);
}

// Counts decoded characters instead of bytes, so accented languages are not taken for longer than
// they look: "Tillåt" is 7 bytes in UTF-8 but counts as 6. The loop relies on each decode giving a
// length of at least one.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    while (!text.empty()) {
        std::size_t length = 0;
        hf::decodeUtf8(text, length);
        text.remove_prefix(length);
        ++n;
    }
    return n;
}

// Returns the popup so that a caller can adjust it further, or null when there is no popup manager
// or the launch gives none.
GenericPopup* launchError() {
    script_popupManager* manager = script_popupManager::Instance();
    if (!manager) return nullptr;
    const std::string message = script_asyncLoading::UpperText(
        AndroidPermissions::GetErrorMessage(engine::AppInfo::current().systemLanguage));
    GenericPopup* popup = manager->LaunchGenericPopup(message);
    if (popup && popup->textContainer) {
        // A text of exactly kLongTextCharacters still gets the full size; only a longer one is
        // scaled. The scale is written in both cases, so a short message gets 1 whatever the
        // container had before.
        const float scale = characters(popup->message()) > AndroidPermissions::kLongTextCharacters
                                ? AndroidPermissions::kLongTextScale
                                : 1.0f;
        popup->textContainer->transform().setLocalScale(engine::Vec3(scale));
    }
    return popup;
}

// The caller owns the returned reference and has to release it. A Java exception becomes a warning
// and an empty object, which callers test before use.
engine::JavaObject currentActivity() {
    try {
        return engine::javaAs<engine::JavaObject>(
            engine::JavaBridge::current().getStatic(hf::platform::kPlayerClass, "currentActivity"));
    } catch (const engine::JavaException& e) {
        engine::Log::warning(std::string(kBridge) + ": the current activity cannot be read (" +
                             e.javaClass() + ")");
        return {};
    }
}

// Accepts an empty object, so cleanup code can release every handle without checking which steps
// succeeded.
void release(engine::JavaObject o) {
    if (o) engine::JavaBridge::current().release(o);
}

// Gives an empty object both when the call had no result and when the result is of another type,
// so one test covers both.
engine::JavaObject objectOf(const std::optional<engine::JavaValue>& v) {
    if (!v) return {};
    const auto* o = std::get_if<engine::JavaObject>(&*v);
    return o ? *o : engine::JavaObject{};
}

}  // namespace

std::string AndroidPermissions::GetErrorMessage(SystemLanguage language) {
    return row(language).error;
}

std::string AndroidPermissions::GetPermissionSettingsMessage(SystemLanguage language) {
    return row(language).settings;
}

void AndroidPermissions::LaunchErrorPopup() {
    launchError();
}

void AndroidPermissions::LaunchErrorPopupQuit() {
    GenericPopup* popup = launchError();
    if (!popup) return;
    popup->SetOkText(GetPermissionSettingsMessage(engine::AppInfo::current().systemLanguage));
    if (popup->okText) popup->okText->transform().setLocalScale(engine::Vec3(kSettingsButtonScale));
}

// An unreadable level gives 0, which SendUserToSettings then handles like a device below level 23.
int AndroidPermissions::GetSDKLevel() {
    try {
        return engine::javaAs<int>(
            engine::JavaBridge::current().getStatic(hf::platform::kBuildVersionClass, "SDK_INT"));
    } catch (const engine::JavaException& e) {
        engine::Log::warning(std::string(kBridge) + ": the API level cannot be read (" + e.javaClass() + ")");
        return 0;
    }
}

// Builds an intent for the app's details page and starts it from the application context. Each
// step needs the one before it: activity, context, package name, then uri. A failed step leaves an
// empty object, so the later calls are skipped and control falls through to the releases.
void AndroidPermissions::SendUserToSettings() {
    const int level = GetSDKLevel();
    // Runtime permissions and the per-app settings page start at API level 23.
    if (level < 23) {
        Tavlin::Core::Log::Debug("SDK level " + std::to_string(level) + ", skipping permission checks");
        return;
    }
    const engine::JavaObject activity = currentActivity();
    const engine::JavaObject context =
        activity ? objectOf(CallJava(kBridge, activity, "getApplicationContext")) : engine::JavaObject{};
    const engine::JavaObject intent =
        Tavlin::Core::Platform::NewJavaObject(kBridge, hf::platform::kIntentClass);
    if (context && intent) {
        const std::optional<engine::JavaValue> package = CallJava(kBridge, context, "getPackageName");
        // Points into package, which therefore has to stay alive until the uri is built. A package
        // named com.example.game gives "package:com.example.game".
        const std::string* name = package ? std::get_if<std::string>(&*package) : nullptr;
        const engine::JavaObject uri =
            name ? objectOf(CallJavaStatic(kBridge, hf::platform::kUriClass, "parse", {"package:" + *name}))
                 : engine::JavaObject{};
        if (uri) {
            CallJava(kBridge, intent, "setAction",
                     {std::string("android.settings.APPLICATION_DETAILS_SETTINGS")});
            CallJava(kBridge, intent, "setData", {uri});
            // Android requires this flag when an activity is started from a context that is not
            // itself an activity, as here.
            CallJava(kBridge, intent, "addFlags", {FLAG_ACTIVITY_NEW_TASK});
            CallJava(kBridge, context, "startActivity", {intent});
        }
        release(uri);
    }
    release(intent);
    release(context);
    release(activity);
}

// ---- the activity's permission methods

PermissionsPlatform::PermissionsPlatform(const std::string& receiverName)
    : m_gameActivity(currentActivity()) {
    // The listener is registered under the receiver's name, which the manager sets to its own game
    // object's name. Without an activity the object still exists, but its checks answer false and
    // its requests do nothing.
    if (m_gameActivity) CallJava(kBridge, m_gameActivity, "SetPermissionsListener", {receiverName});
}

PermissionsPlatform::~PermissionsPlatform() {
    // The release goes through the engine's Java bridge, so it is skipped when the engine is
    // already gone.
    if (m_gameActivity && engine::Engine::hasCurrent()) release(m_gameActivity);
}

bool PermissionsPlatform::IsPermissionAllowed(const std::string& permission) {
    return m_gameActivity && JavaBool(CallJava(kBridge, m_gameActivity, "IsPermissionAllowed", {permission}));
}

bool PermissionsPlatform::ShouldShowRequestPermissionRationale(const std::string& permission) {
    return m_gameActivity &&
           JavaBool(CallJava(kBridge, m_gameActivity, "ShouldShowRequestPermissionRationale", {permission}));
}

void PermissionsPlatform::RequestPermissions(const std::vector<std::string>& permissions) {
    if (m_gameActivity) CallJava(kBridge, m_gameActivity, "RequestPermissions", {permissions});
}

// ---- the manager

namespace {
// Shared by all managers and not tied to one instance, so subscribers can attach before a manager
// exists. The reset below drops them, since static storage would otherwise keep them.
engine::Event<bool> s_permissionsRequestReturned;
HF_STATIC_RESET(permissionsRequestReturned) {
    s_permissionsRequestReturned.clear();
}
}  // namespace

engine::Event<bool>& PermissionsManager::PermissionsRequestReturned() {
    return s_permissionsRequestReturned;
}

// A repeated call keeps the existing platform object and its activity reference. The object's name
// is read once here, so a later rename does not reach the listener.
void PermissionsManager::Init() {
    if (!m_permissionsPlatform)
        m_permissionsPlatform = std::make_unique<PermissionsPlatform>(gameObject().name());
}

// Every permission must be granted, and the first refusal ends the check. An empty list is
// allowed, even before Init.
bool PermissionsManager::IsPermissionAllowed(const std::vector<Permission>& permissions) {
    for (Permission p : permissions)
        if (!m_permissionsPlatform || !m_permissionsPlatform->IsPermissionAllowed(PermissionToString(p)))
            return false;
    return true;
}

// One permission that calls for an explanation is enough. An empty list, or a call before Init,
// gives false.
bool PermissionsManager::ShouldShowRequestPermissionRationale(const std::vector<Permission>& permissions) {
    for (Permission p : permissions)
        if (m_permissionsPlatform &&
            m_permissionsPlatform->ShouldShowRequestPermissionRationale(PermissionToString(p)))
            return true;
    return false;
}

void PermissionsManager::RequestPermissions(const std::vector<Permission>& permissions) {
    if (m_permissionsPlatform) m_permissionsPlatform->RequestPermissions(PermissionsToStrings(permissions));
}

// The enumerator's own spelling becomes the end of Android's name, so CAMERA would give
// "android.permission.CAMERA". Renaming an enumerator changes the permission that is asked for.
std::string PermissionsManager::PermissionToString(Permission permission) {
    return "android.permission." + engine::name(permission);
}

std::vector<std::string> PermissionsManager::PermissionsToStrings(
    const std::vector<Permission>& permissions) {
    std::vector<std::string> out;
    out.reserve(permissions.size());
    for (Permission p : permissions) out.push_back(PermissionToString(p));
    return out;
}

void PermissionsManager::OnPermissionsRequestReturned(const std::string& result) {
    // With no subscriber the answer is dropped, not kept for one that attaches later.
    if (s_permissionsRequestReturned.empty()) return;
    // A boolean text in any case, blanks around it allowed; anything else is a refusal.
    std::string_view t = result;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // Works on a copy because the view refers to the caller's const text. For example, " TRUE" is
    // trimmed and lowered to "true" and reports a grant, while "1" or an empty text reports a
    // refusal.
    std::string lower(t);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    s_permissionsRequestReturned.invoke(lower == "true");
}
