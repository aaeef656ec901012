/*
 * Holds the player's saved values in two tables in memory, a local one and a cloud one, and moves
 * them between the engine preferences, the game and the server. The first access through state()
 * loads both from JSON text; getters and setters then work on memory, and nothing is stored until
 * a save writes both tables together. Changes to cloud values made through markChanged clear a
 * "clean" mark in the local table, which later decides whether a server profile may replace the
 * cloud table without asking the player. Saves inside a SaveBatch are gathered and run once when
 * the outermost batch ends. All of this shares one State object.
 */
#include "core/profile/PlayerProfile.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/app/Hooks.h"
#include "core/profile/ProfileJson.h"
#include "core/storage/KeyValueStorage.h"
#include "core/util/Number.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/StaticRegistry.h"

using engine::Log;
namespace EnginePrefs = engine::Prefs;

namespace {

using CloudId = PlayerProfile::CloudId;
using LocalId = PlayerProfile::LocalId;
using TablePtr = PlayerProfile::TablePtr;

// The token identifies the entry for removal, since function objects cannot be compared with each
// other.
struct Reloader {
    PlayerProfile::ReloaderToken token;
    PlayerProfile::ReloadDataCallback callback;
};

// Before the first load both table pointers are null. Code that uses s directly must run after
// ensureLoaded(); other code goes through state().
struct State {
    bool loaded = false;
    TablePtr local;
    TablePtr cloud;
    std::vector<Reloader> reloaders;
    PlayerProfile::ReloaderToken lastToken = 0;
    bool walking = false;
    // Signed because removing entry 0 while it runs moves this to -1, and the loop's increment
    // then brings it back to 0.
    std::ptrdiff_t walkIndex = 0;
    // The stored text of that table has a newer format: this build must not overwrite it.
    bool localNewer = false;
    bool cloudNewer = false;
    // Saves gathered while a SaveBatch lives.
    int batchDepth = 0;
    // What the outermost batch still owes: writing to the device, uploading the cloud table, and
    // running the reloaders after the write.
    bool batchedSave = false, batchedUpload = false, batchedReload = false;
    // Changes of cloud values so far, so an answer to an older upload never marks newer ones clean.
    std::uint64_t cloudChanges = 0;
};

State s;

// Dropping the state also clears the loaded flag, so the next access reads the preferences again.
// Unsaved values, reloaders and token numbers are gone.
HF_STATIC_RESET(playerProfile) {
    s = State{};
}

void ensureLoaded();

State& state() {
    ensureLoaded();
    return s;
}

// Asks for a current engine first, so the profile can also be used when none is running; that
// counts as no debug build.
bool debugBuild() {
    return engine::Engine::hasCurrent() && engine::Engine::current().config().debugBuild;
}

// Even an empty table carries the format version, so that once saved it passes the version check
// in loadTable.
TablePtr freshTable() {
    auto t = std::make_shared<ProfileTable>();
    t->set(PlayerProfile::PLAYER_PROFILE_VERSION_KEY, ProfileValue(PlayerProfile::PLAYER_PROFILE_VERSION));
    return t;
}

// Redacts before writing. Log lines about the local table should go through here and not through
// writeProfileTable, which gives the full text.
std::string localTextForLog(const ProfileTable& table) {
    return writeProfileJson(redactedForLog(table.toVariant()));
}

const std::string& cleanKey() {
    return PlayerProfile::GetLocalKey(LocalId::ZENTRO_LOCAL_IS_CLEAN);
}

// Needs loaded tables, as it uses s directly. The mark lives in the local table, so setting it is
// not itself a cloud change. The counter tells an upload's answer whether anything changed after
// sending.
void markChanged() {
    ++s.cloudChanges;
    s.local->set(cleanKey(), ProfileValue(0));
}

// The version entry as a number, for telling a newer format from an older one.
double versionNumber(const ProfileTable& table) {
    const ProfileValue* v = table.find(PlayerProfile::PLAYER_PROFILE_VERSION_KEY);
    if (!v) return 0;
    if (const auto* d = v->get<double>()) return *d;
    if (const auto* f = v->get<float>()) return *f;
    if (const auto* i = v->get<std::int32_t>()) return *i;
    if (const auto* l = v->get<std::int64_t>()) return double(*l);
    return 0;
}

struct TableMessages {
    std::string_view prefix;  // "PlayerProfile.InitLocalData()"
    std::string_view loaded;
    std::string_view cannotRead;
    std::string_view notFound;
};

void keepBackup(std::string_view prefsKey, const std::string& text) {
    // There is one backup slot per table, so a later unusable text replaces an earlier one. The
    // log gives the length and not the content.
    const std::string backupKey = std::string(prefsKey) + std::string(PlayerProfile::BACKUP_KEY_SUFFIX);
    EnginePrefs::setString(backupKey, text);
    Log::error("PlayerProfile: kept the unusable stored text of " + std::string(prefsKey) + " (" +
               std::to_string(text.size()) + " characters) under " + backupKey);
}

// Loads one table from its stored text; a text that cannot be used is kept under the backup key and
// the table starts fresh. True when the store changed (a backup was written).
bool loadTable(bool cloud) {
    const std::string_view prefsKey = cloud ? PlayerProfile::CLOUD_DATA_KEY : PlayerProfile::LOCAL_DATA_KEY;
    TablePtr& target = cloud ? s.cloud : s.local;
    bool& newer = cloud ? s.cloudNewer : s.localNewer;
    const TableMessages msg =
        cloud ? TableMessages{"PlayerProfile.InitCloudData()", "Loaded cloud data from PlayerPrefs.",
                              "Couldn't deserialize cloud data from PlayerPrefs.",
                              "Didn't find any saved cloud data locally."}
              : TableMessages{"PlayerProfile.InitLocalData()", "Loaded local data.",
                              "Couldn't deserialize saved local data.", "Didn't find any saved local data."};
    // Cleared first, so a reload that finds a usable text lifts the upload block of an earlier
    // one.
    newer = false;
    if (!EnginePrefs::hasKey(prefsKey)) {
        Log::info(std::string(msg.prefix) + ": " + std::string(msg.notFound));
        target = freshTable();
        return false;
    }
    const std::string text = EnginePrefs::getString(prefsKey);
    TablePtr table = readProfileTable(text);
    if (debugBuild()) {
        // A local text that does not parse cannot be redacted either, so just its length is
        // logged.
        std::string shown = cloud   ? text
                            : table ? localTextForLog(*table)
                                    : "<unreadable text of " + std::to_string(text.size()) + " characters>";
        Log::info(std::string(msg.prefix) + ": JSON string: " + shown);
    }
    if (!table) {
        Log::error("ERROR in " + std::string(msg.prefix) + ": " + std::string(msg.cannotRead));
        keepBackup(prefsKey, text);
        target = freshTable();
        return true;
    }
    // The versions must be equal: an older format is not converted but backed up and replaced by a
    // fresh table, just like a newer one.
    if (PlayerProfile::GetInt(table.get(), PlayerProfile::PLAYER_PROFILE_VERSION_KEY) ==
        PlayerProfile::PLAYER_PROFILE_VERSION) {
        target = std::move(table);
        Log::info(std::string(msg.prefix) + ": " + std::string(msg.loaded));
        return false;
    }
    const bool higher = versionNumber(*table) > PlayerProfile::PLAYER_PROFILE_VERSION;
    if (cloud) {
        Log::error(higher ? "ERROR in PlayerProfile.InitCloudData(): Cloud data in PlayerPrefs has higher "
                            "version number!"
                          : "ERROR in PlayerProfile.InitCloudData(): Cloud data in PlayerPrefs has lower "
                            "version number!");
    } else {
        Log::error("ERROR in PlayerProfile.InitLocalData(): Saved local data has wrong version number.");
    }
    keepBackup(prefsKey, text);
    if (higher) {
        // For the cloud table this stops uploadCloudTable, so a fresh table from this build does
        // not replace a newer profile on the server.
        newer = true;
        Log::error("PlayerProfile: " + std::string(prefsKey) +
                   " was written by a newer version of the game; it is kept under " + std::string(prefsKey) +
                   std::string(PlayerProfile::BACKUP_KEY_SUFFIX) + " and this version saves fresh tables");
    }
    target = freshTable();
    return true;
}

// A stored table text that does not read: damage inside a store that parsed whole.
bool storedTableDamaged(std::string_view prefsKey) {
    return EnginePrefs::hasKey(prefsKey) && !readProfileTable(EnginePrefs::getString(prefsKey));
}

void ensureLoaded() {
    if (s.loaded) return;
    // Set before the work starts, so a call that comes back through state() during loading does
    // not begin a second load.
    s.loaded = true;
    s.reloaders.clear();
    // Damage within the profile is met as damage of the file: the last good copy, when whole.
    for (std::string_view key : {PlayerProfile::LOCAL_DATA_KEY, PlayerProfile::CLOUD_DATA_KEY}) {
        if (!storedTableDamaged(key)) continue;
        EnginePrefs::store().restoreLastGood(std::string(key) + " does not read as a profile table");
        // One restore is enough, as it acts on the whole store and not on a single key. Both
        // tables are read from the result below.
        break;
    }
    const bool localChanged = loadTable(false);
    const bool cloudChanged = loadTable(true);
    // Only a kept backup changes the store here; an unchanged store need not be rewritten.
    if (localChanged || cloudChanged) EnginePrefs::save();
}

// Callers save to the device first, so a skipped or impossible upload leaves the data in the
// preferences.
void uploadCloudTable(std::string_view caller) {
    if (s.cloudNewer) {
        Log::error(std::string(caller) +
                   ": the stored cloud data is of a newer version; the upload is skipped");
        return;
    }
    if (!hf::core::hooks::uploadCloudProfile(s.cloud))
        Log::info(std::string(caller) + ": no backend client; saved to the device only");
}

// Name "X" with index 3 gives "X_3". Indexed values are ordinary entries of the same table, so no
// plain key should have that form.
std::string indexedKey(const std::string& name, int index) {
    return name + "_" + std::to_string(index);
}

bool isNullOrAbsent(const ProfileValue* v) {
    return !v || v->isNull();
}

}  // namespace

// ---- keys and presence -------------------------------------------------------------------------

const std::string& PlayerProfile::GetCloudKey(CloudId id) {
    const auto& entries = engine::enumTable<CloudId>().entries();
    const auto i = static_cast<std::size_t>(id);
    assert(i < entries.size() && entries[i].value == static_cast<std::int64_t>(i));
    return entries[i].name;
}

const std::string& PlayerProfile::GetLocalKey(LocalId id) {
    const auto& entries = engine::enumTable<LocalId>().entries();
    const auto i = static_cast<std::size_t>(id);
    assert(i < entries.size() && entries[i].value == static_cast<std::int64_t>(i));
    return entries[i].name;
}

std::string PlayerProfile::GetIndexedCloudKey(CloudId id, int index) {
    return indexedKey(GetCloudKey(id), index);
}

bool PlayerProfile::HasKey(CloudId id) {
    return state().cloud->contains(GetCloudKey(id));
}
bool PlayerProfile::HasKey(std::string_view key) {
    return state().cloud->contains(key);
}
bool PlayerProfile::HasLocalKey(LocalId id) {
    return state().local->contains(GetLocalKey(id));
}
bool PlayerProfile::HasLocalKey(LocalId id, int index) {
    return state().local->contains(indexedKey(GetLocalKey(id), index));
}
void PlayerProfile::DeleteKey(CloudId id) {
    state().cloud->erase(GetCloudKey(id));
}
void PlayerProfile::DeleteLocalKey(LocalId id) {
    state().local->erase(GetLocalKey(id));
}

void PlayerProfile::DeleteTableKey(CloudId id, ProfileTable* table) {
    if (table) table->erase(GetCloudKey(id));
}

// ---- integers ----------------------------------------------------------------------------------

int PlayerProfile::GetInt(ProfileTable* table, std::string_view key) {
    if (!table) {
        Log::error("ERROR in PlayerProfile.GetInt(): hashtable is null!");
        return 0;
    }
    ProfileValue* v = table->find(key);
    if (isNullOrAbsent(v)) return 0;
    if (const auto* i = v->get<std::int32_t>()) return *i;
    if (const auto* l = v->get<std::int64_t>()) {
        // A 64-bit value that does not fit leaves this chain and reaches the range error at the
        // end.
        if (*l >= INT32_MIN && *l <= INT32_MAX) return static_cast<int>(*l);
    } else if (const auto* d = v->get<double>()) {
        // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
        const double r = std::nearbyint(*d);  // halves to the even neighbour
        // Checked before the cast, because converting a double outside the int range is undefined
        // behaviour.
        if (std::isfinite(r) && r >= double(INT32_MIN) && r <= double(INT32_MAX)) {
            const int out = static_cast<int>(r);
            *v = ProfileValue(out);
            return out;
        }
    } else {
        Log::error(
            "ERROR in PlayerProfile.GetInt(hashtable, key): Existing value is not an int or a double!");
        Log::error("object = " + std::string(v->typeName()) + " with value = " + v->text());
        return 0;
    }
    Log::error("ERROR in PlayerProfile.GetInt(hashtable, key): " + std::string(key) + " = " + v->text() +
               " is outside the 32-bit integer range");
    return 0;
}

int PlayerProfile::GetInt(CloudId id) {
    return GetInt(state().cloud.get(), GetCloudKey(id));
}
int PlayerProfile::GetIntUnsafe(std::string_view key) {
    return GetInt(state().cloud.get(), key);
}
int PlayerProfile::GetLocalInt(LocalId id) {
    return GetInt(state().local.get(), GetLocalKey(id));
}
int PlayerProfile::GetLocalInt(LocalId id, int index) {
    return GetInt(state().local.get(), indexedKey(GetLocalKey(id), index));
}
int PlayerProfile::GetLocalIntUnsafe(std::string_view key) {
    return GetInt(state().local.get(), key);
}

// An unchanged value does not mark the profile as changed. The contains test matters for 0: an
// absent key also reads 0, and without the test an explicit 0 would not be stored.
void PlayerProfile::SetInt(CloudId id, int value) {
    State& st = state();
    const std::string& key = GetCloudKey(id);
    if (st.cloud->contains(key) && GetInt(st.cloud.get(), key) == value) return;
    st.cloud->set(key, ProfileValue(value));
    markChanged();
}

void PlayerProfile::SetIntUnsafe(std::string_view key, int value) {
    State& st = state();
    if (GetInt(st.cloud.get(), key) == value) return;
    st.cloud->set(key, ProfileValue(value));
    markChanged();
}

void PlayerProfile::SetLocalInt(LocalId id, int value) {
    state().local->set(GetLocalKey(id), ProfileValue(value));
}
void PlayerProfile::SetLocalInt(LocalId id, int index, int value) {
    state().local->set(indexedKey(GetLocalKey(id), index), ProfileValue(value));
}
void PlayerProfile::SetLocalIntUnsafe(std::string_view key, int value) {
    state().local->set(key, ProfileValue(value));
}

// A key that was never set counts as true; a stored 0 gives false, and so does a value GetInt
// cannot read.
bool PlayerProfile::ProfileKeyInvalidOrTrue(CloudId id) {
    return !HasKey(id) || GetInt(id) != 0;
}

// ---- floats ------------------------------------------------------------------------------------

float PlayerProfile::GetFloat(ProfileTable* table, std::string_view key) {
    if (!table) {
        Log::error("ERROR in PlayerProfile.GetFloat(): hashtable is null!");
        return 0;
    }
    ProfileValue* v = table->find(key);
    if (isNullOrAbsent(v)) return 0;
    if (const auto* f = v->get<float>()) return *f;
    if (const auto* d = v->get<double>()) {
        const float out = static_cast<float>(*d);
        // A double such as 1e300 becomes infinity as a float, which is caught here and gives 0
        // with an error.
        if (std::isfinite(out)) {
            *v = ProfileValue(out);
            return out;
        }
        Log::error("ERROR in PlayerProfile.GetFloat(hashtable, key): " + std::string(key) + " = " +
                   v->text() + " is outside the float range");
        return 0;
    }
    if (const auto* l = v->get<std::int64_t>()) return static_cast<float>(*l);
    Log::error("ERROR in PlayerProfile.GetFloat(hashtable, key): Existing value is not a float or a double!");
    Log::error("Key: " + std::string(key) + ", Type: " + std::string(v->typeName()) +
               ", value: " + v->text());
    return 0;
}

float PlayerProfile::GetFloat(CloudId id) {
    return GetFloat(state().cloud.get(), GetCloudKey(id));
}
float PlayerProfile::GetLocalFloat(LocalId id) {
    return GetFloat(state().local.get(), GetLocalKey(id));
}

namespace {
// JSON has no form for infinity or NaN, so such a value must not enter a table that is saved as
// JSON. The earlier value stays.
bool refuseNonFinite(std::string_view caller, const std::string& key, float value) {
    if (std::isfinite(value)) return false;
    Log::error("ERROR in PlayerProfile." + std::string(caller) + "(): " + key + " cannot hold " +
               hf::formatRoundTrip(value) + "; nothing stored");
    return true;
}
}  // namespace

// Unlike SetInt and SetString this does not compare with the stored value, so setting the same
// number again still marks the profile as changed.
void PlayerProfile::SetFloat(CloudId id, float value) {
    State& st = state();
    const std::string& key = GetCloudKey(id);
    if (refuseNonFinite("SetFloat", key, value)) return;
    st.cloud->set(key, ProfileValue(value));
    markChanged();
}

void PlayerProfile::SetLocalFloat(LocalId id, float value) {
    State& st = state();
    const std::string& key = GetLocalKey(id);
    if (refuseNonFinite("SetLocalFloat", key, value)) return;
    st.local->set(key, ProfileValue(value));
}

// ---- strings -----------------------------------------------------------------------------------

std::string PlayerProfile::GetString(const ProfileTable* table, std::string_view key) {
    if (!table) {
        Log::error("ERROR in PlayerProfile.GetString(): hashtable is null!");
        return {};
    }
    const ProfileValue* v = table->find(key);
    if (!v) return {};
    if (v->isNull()) {
        Log::error("ERROR in PlayerProfile.GetString(hashtable, key): Existing value is null");
        return {};
    }
    if (const auto* str = v->getString()) return *str;
    Log::error("ERROR in PlayerProfile.GetString(hashtable, key): Existing value is not a string! " +
               std::string(v->typeName()));
    return {};
}

std::string PlayerProfile::GetString(CloudId id) {
    return GetString(state().cloud.get(), GetCloudKey(id));
}
std::string PlayerProfile::GetLocalString(LocalId id) {
    return GetString(state().local.get(), GetLocalKey(id));
}
std::string PlayerProfile::GetIndexedString(CloudId id, int index) {
    return GetString(state().cloud.get(), GetIndexedCloudKey(id, index));
}

void PlayerProfile::SetString(CloudId id, std::string_view value) {
    State& st = state();
    const std::string& key = GetCloudKey(id);
    if (const ProfileValue* cur = st.cloud->find(key)) {
        // The same text again is no change. A stored value of another type is not equal to any
        // text and gets replaced.
        if (const auto* str = cur->getString(); str && *str == value) return;
    }
    st.cloud->set(key, ProfileValue(value));
    markChanged();
}

void PlayerProfile::SetIndexedString(CloudId id, int index, std::string_view value) {
    state().cloud->set(GetIndexedCloudKey(id, index), ProfileValue(value));
}

void PlayerProfile::SetLocalString(LocalId id, std::string_view value) {
    state().local->set(GetLocalKey(id), ProfileValue(value));
}

// ---- dictionaries and tables -------------------------------------------------------------------

namespace {
// A nested table is converted into a new dictionary, so edits to the result do not reach the
// profile. A value held as a Dictionary comes back as the shared pointer itself, so edits to it
// do.
PlayerProfile::Dictionary dictionaryOf(const ProfileValue* v) {
    if (!v) return nullptr;
    if (const auto* t = v->get<TablePtr>()) return PlayerProfile::ConvertHashToDict(t->get());
    if (const auto* d = v->get<PlayerProfile::Dictionary>()) return *d;
    return nullptr;
}
}  // namespace

PlayerProfile::Dictionary PlayerProfile::GetDictionary(CloudId id) {
    return dictionaryOf(state().cloud->find(GetCloudKey(id)));
}

PlayerProfile::Dictionary PlayerProfile::GetLocalDictionary(LocalId id) {
    return dictionaryOf(state().local->find(GetLocalKey(id)));
}

void PlayerProfile::SetDictionary(CloudId id, Dictionary dictionary) {
    state().cloud->set(GetCloudKey(id), ProfileValue(std::move(dictionary)));
}

void PlayerProfile::SetLocalDictionary(LocalId id, Dictionary dictionary) {
    state().local->set(GetLocalKey(id), ProfileValue(std::move(dictionary)));
}

// A null table gives an empty dictionary and not a null pointer, so the result can be used without
// a check.
PlayerProfile::Dictionary PlayerProfile::ConvertHashToDict(const ProfileTable* table) {
    if (!table) return std::make_shared<ProfileDictionary>();
    return std::make_shared<ProfileDictionary>(table->toVariant());
}

// Always a new map when there is one, so the caller may change it freely and must call SetIntDict
// to store it. Null means that the key is absent or holds something else.
PlayerProfile::IntDict PlayerProfile::GetIntDict(CloudId id) {
    const std::string& key = GetCloudKey(id);
    const ProfileValue* v = state().cloud->find(key);
    if (!v) return nullptr;
    if (const auto* stored = v->get<IntDict>()) return std::make_shared<ProfileIntDict>(**stored);
    const auto* table = v->get<TablePtr>();
    if (!table) return nullptr;
    auto out = std::make_shared<ProfileIntDict>();
    // JSON object keys are text, so a map held as a table is parsed back: key "7" with value 3
    // becomes 7 = 3. A pair that does not parse is skipped and the rest is kept.
    for (const auto& e : **table) {
        const auto k = hf::parseInt32(e.key);
        const auto n = hf::parseInt32(e.value.text());
        if (!k || !n) {
            Log::error("ERROR in PlayerProfile.GetIntDict(): " + key + " holds the entry " + e.key + " = " +
                       e.value.text() + ", which is not a pair of integers; it is skipped");
            continue;
        }
        (*out)[*k] = *n;
    }
    return out;
}

void PlayerProfile::SetIntDict(CloudId id, IntDict table) {
    Log::info("Setting the RECENTLY_UNLOCKED_WEAPON_LIST");
    state().cloud->set(GetCloudKey(id), ProfileValue(std::move(table)));
}

PlayerProfile::DictionaryList PlayerProfile::GetDictionaryList(std::string_view key) {
    const ProfileValue* v = state().cloud->find(key);
    if (!v) return nullptr;
    if (const auto* stored = v->get<DictionaryList>())
        return std::make_shared<ProfileDictionaryList>(**stored);
    // The list may also be held as a generic one whose items are tables. One item of another kind
    // rejects the whole list, so the caller never gets a shortened one.
    if (const auto* list = v->get<std::shared_ptr<ProfileList>>()) {
        auto out = std::make_shared<ProfileDictionaryList>();
        out->reserve((*list)->size());
        bool allTables = true;
        for (const auto& item : **list) {
            const auto* t = item.get<TablePtr>();
            if (!t) {
                allTables = false;
                break;
            }
            out->push_back(ConvertHashToDict(t->get()));
        }
        if (allTables) return out;
    }
    Log::error("ERROR in PlayerProfile.GetDictionaryList(): " + std::string(key) +
               " does not hold a list of tables");
    return nullptr;
}

void PlayerProfile::SetDictionaryList(std::string_view key, DictionaryList list) {
    state().cloud->set(key, ProfileValue(std::move(list)));
}

// Hands out the live table, not a copy. Edits through it do not pass markChanged, and after a
// reset or an accepted server profile the pointer refers to the table that was replaced.
PlayerProfile::TablePtr PlayerProfile::GetCloudData() {
    return state().cloud;
}

int PlayerProfile::GetCoinsFromTable(ProfileTable* table) {
    return GetInt(table, GetCloudKey(CloudId::PERK_TOKENS));
}
int PlayerProfile::GetTotalDistanceFromTable(ProfileTable* table) {
    return GetInt(table, GetCloudKey(CloudId::totalDistance));
}
int PlayerProfile::GetMissionLevelFromTable(ProfileTable* table) {
    // The stored level counts from 0 and the result from 1, so a table without the entry gives 1.
    return GetInt(table, GetCloudKey(CloudId::MICROGOAL_LEVEL)) + 1;
}

void PlayerProfile::PrintOut(const ProfileTable* table) {
    Log::info("TEST: Printing out hashtable:");
    std::string out;
    if (table) {
        for (const auto& e : *table) {
            out += "Key: " + e.key + ", Value type: " + std::string(e.value.typeName()) +
                   ", Value: " + e.value.text() + "\n";
        }
    }
    Log::info(out);
}

// ---- persistence and reload --------------------------------------------------------------------

void PlayerProfile::Save() {
    state();
    Log::info("PlayerProfile.Save()");
    SaveToDeviceAndiCloud(false);
    if (s.batchDepth > 0) {
        s.batchedUpload = true;
        return;
    }
    uploadCloudTable("PlayerProfile.Save()");
}

PlayerProfile::SaveBatch::SaveBatch() {
    ++s.batchDepth;
}

// Nested batches just lower the count; the outermost one does the work, in the same order as
// Save().
PlayerProfile::SaveBatch::~SaveBatch() {
    if (--s.batchDepth > 0) return;
    const bool save = s.batchedSave, upload = s.batchedUpload, reload = s.batchedReload;
    // Cleared before the save, because the reloaders it may run can open a batch of their own,
    // whose requests must not mix with these.
    s.batchedSave = s.batchedUpload = s.batchedReload = false;
    if (save) SaveToDeviceAndiCloud(reload);
    if (upload) uploadCloudTable("PlayerProfile.Save()");
}

void PlayerProfile::SaveToDevice() {
    SaveToDeviceAndiCloud(false);
}

void PlayerProfile::SaveToDeviceAndiCloud(bool updateReloaders) {
    State& st = state();
    if (st.batchDepth > 0) {
        st.batchedSave = true;
        // One request with reloaders is enough for the whole batch to run them.
        st.batchedReload = st.batchedReload || updateReloaders;
        return;
    }
    {
        const bool debug = debugBuild();
        // Both texts are set before the single save below, so the stored local and cloud tables
        // belong to the same moment, including the clean mark and the version.
        EnginePrefs::setString(LOCAL_DATA_KEY, writeProfileTable(*st.local));
        if (debug) {
            Log::info("QX: PlayerProfile.SaveToDeviceAndiCloud(): Local JSON string: " +
                      localTextForLog(*st.local));
        }
        const std::string cloudText = writeProfileTable(*st.cloud);
        EnginePrefs::setString(CLOUD_DATA_KEY, cloudText);
        if (debug) Log::info("QX: PlayerProfile.SaveToDeviceAndiCloud(): iCloud JSON string: " + cloudText);
        EnginePrefs::save();
        // What the storage journal holds is as durable as the profile: a crash loses neither.
        Tavlin::Core::Storage::KeyValueStorage::FlushIfOpen();
        if (debug) {
            Log::info("QX: PlayerProfile.SaveToDeviceAndiCloud() Saved version: " +
                      GetString(st.local.get(), GetLocalKey(LocalId::ZENTRO_VERSION)));
        }
    }
    // Last, so the callbacks run after the data is stored.
    if (updateReloaders) UpdateReloaders();
}

void PlayerProfile::DeleteAll() {
    State& st = state();
    EnginePrefs::deleteAll();
    st.local = freshTable();
    st.cloud = freshTable();
    // With the stored texts gone there is no newer format left to protect, so the upload in Save()
    // is allowed again.
    st.localNewer = false;
    st.cloudNewer = false;
    Save();
}

// The first call loads both tables through ensureLoaded(). A later one re-reads the local table
// from its stored text and drops changes that were not saved. InitCloudData does the same for the
// cloud table.
void PlayerProfile::InitLocalData() {
    if (!s.loaded) {
        ensureLoaded();
        return;
    }
    loadTable(false);
}

void PlayerProfile::InitCloudData() {
    if (!s.loaded) {
        ensureLoaded();
        return;
    }
    loadTable(true);
}

// Replaces the table in memory; the stored text stays until the next save. The fresh table has no
// clean mark, so the profile then counts as changed.
void PlayerProfile::ResetLocalData() {
    state().local = freshTable();
}
void PlayerProfile::ResetCloudData() {
    state().cloud = freshTable();
}

// Does nothing outside debug builds. Otherwise it returns to what is stored on the device and
// sends that cloud table to the server.
void PlayerProfile::PostResetiCloudData() {
    if (!debugBuild()) return;
    state();
    loadTable(false);
    loadTable(true);
    uploadCloudTable("PlayerProfile.PostResetiCloudData()");
}

PlayerProfile::ReloaderToken PlayerProfile::AddReloader(ReloadDataCallback callback) {
    State& st = state();
    // Tokens start at 1, so 0 is not a token that was handed out.
    st.reloaders.push_back(Reloader{++st.lastToken, std::move(callback)});
    return st.lastToken;
}

// May be called from a running callback. With the walk at 2, removing entry 1 moves the old entry
// 3 to 2; the index drops to 1 and the loop's increment lands on it, so none is skipped. An
// unknown token does nothing.
void PlayerProfile::RemoveReloader(ReloaderToken token) {
    State& st = state();
    for (std::size_t i = 0; i < st.reloaders.size(); ++i) {
        if (st.reloaders[i].token != token) continue;
        st.reloaders.erase(st.reloaders.begin() + static_cast<std::ptrdiff_t>(i));
        // Keep a running walk on the callback after the one that was running.
        if (st.walking && static_cast<std::ptrdiff_t>(i) <= st.walkIndex) --st.walkIndex;
        return;
    }
}

void PlayerProfile::UpdateReloaders() {
    State& st = state();
    if (st.walking) {
        Log::warning("PlayerProfile.UpdateReloaders(): already running; the nested call is ignored");
        return;
    }
    // Clears the flag on leaving the function, also when a callback throws; otherwise later calls
    // would all be ignored as nested.
    struct WalkGuard {
        ~WalkGuard() { s.walking = false; }
    } guard;
    st.walking = true;
    // Re-reads the length at every step: a callback added during the walk runs in it too.
    for (st.walkIndex = 0; st.walkIndex < static_cast<std::ptrdiff_t>(st.reloaders.size()); ++st.walkIndex) {
        // A copy, because the callback may add or remove reloaders, which can move or destroy the
        // stored one while it runs.
        ReloadDataCallback callback = st.reloaders[static_cast<std::size_t>(st.walkIndex)].callback;
        if (callback) callback();
    }
}

// ---- the server profile ------------------------------------------------------------------------

std::string PlayerProfile::GetZentroProfileVersion() {
    std::string version = GetString(state().local.get(), GetLocalKey(LocalId::ZENTRO_VERSION));
    if (debugBuild()) Log::info("QX: PlayerProfile.GetZentroProfileVersion() : " + version);
    return version;
}

// Records the server version that the cloud table now matches, and with it marks the profile as
// clean. Both are in memory until the next save.
void PlayerProfile::SetZentroProfileVersion(std::string_view version) {
    State& st = state();
    if (debugBuild()) Log::info("QX: PlayerProfile.SetZentroProfileVersion() : " + std::string(version));
    st.local->set(GetLocalKey(LocalId::ZENTRO_VERSION), ProfileValue(version));
    st.local->set(cleanKey(), ProfileValue(1));
}

// For the answer to an upload: changesAtSend is the CloudChangeCount() from when it was sent. If
// it was 5 and is now 6, a value changed on the way, so the version is kept but the profile is
// marked as changed again.
void PlayerProfile::SetZentroProfileVersion(std::string_view version, std::uint64_t changesAtSend) {
    SetZentroProfileVersion(version);
    if (state().cloudChanges != changesAtSend) state().local->set(cleanKey(), ProfileValue(0));
}

std::uint64_t PlayerProfile::CloudChangeCount() {
    return state().cloudChanges;
}

// An absent mark reads 0, so a profile that never matched a server version counts as changed.
bool PlayerProfile::IsLocalProfileClean() {
    return GetInt(state().local.get(), cleanKey()) == 1;
}

// Decides what happens to a profile from the server. An empty or different-format table is
// refused, and an equal version keeps the local data. With another version the player is asked if
// there are local changes, unless ignoreLocal is set; otherwise the server table is accepted at
// once.
void PlayerProfile::ReceivedZentroProfile(TablePtr table, std::string_view version, bool ignoreLocal) {
    state();
    if (!table || table->empty() || version.empty()) {
        Log::error(
            "QX: ERROR in PlayerProfile.ReceivedZentroProfile(): Couldn't deserialize data from the cloud.");
        return;
    }
    if (GetInt(table.get(), PLAYER_PROFILE_VERSION_KEY) != PLAYER_PROFILE_VERSION) {
        Log::error(
            "ERROR in PlayerProfile.SyncCloudData(): Cloud data in PlayerPrefs has different version "
            "number!");
        return;
    }
    const std::string localVersion = GetZentroProfileVersion();
    if (version == localVersion) {
        // The server table is dropped here, as the local one is already based on this version. The
        // save still runs the reloaders, so listeners learn that the sync is over.
        SaveToDeviceAndiCloud(true);
        return;
    }
    Log::info("QX: ReceivedZentroProfile() conflict detected local version: " + localVersion +
              " cloud version: " + std::string(version));
    if (!IsLocalProfileClean() && !ignoreLocal) {
        if (!hf::core::hooks::askProfileConflict(std::string(version), std::move(table))) {
            Log::error(
                "PlayerProfile.ReceivedZentroProfile(): no backend client to ask the player; the local "
                "profile stays");
        }
        // The cloud table is unchanged at this point, whether or not the question could be put.
        return;
    }
    Log::info("QX: Silently accepting server version");
    ResolvedZentroProfile(std::move(table), version);
}

// Adopts the given table as the cloud table without asking again. The version is set before the
// save, so the table, its version and the clean mark are stored together, and then the reloaders
// run.
void PlayerProfile::ResolvedZentroProfile(TablePtr table, std::string_view version) {
    State& st = state();
    const bool debug = debugBuild();
    if (debug) Log::info("QX: Resolving ZentroProfile version: " + std::string(version));
    if (table && !table->empty() && !version.empty()) {
        // A table without the version entry would be refused at the next start; one of another
        // format is not this build's to adopt.
        if (!table->contains(PLAYER_PROFILE_VERSION_KEY)) {
            table->set(PLAYER_PROFILE_VERSION_KEY, ProfileValue(PLAYER_PROFILE_VERSION));
        }
        if (GetInt(table.get(), PLAYER_PROFILE_VERSION_KEY) == PLAYER_PROFILE_VERSION) {
            st.cloud = std::move(table);
            SetZentroProfileVersion(version);
            SaveToDeviceAndiCloud(true);
            if (debug) {
                Log::info(
                    "QX: ResolvedZentroProfile completed, supplied version: " + std::string(version) +
                    " profileVersion: " + GetString(st.local.get(), GetLocalKey(LocalId::ZENTRO_VERSION)));
            }
        } else {
            Log::error(
                "ERROR in PlayerProfile.ResolvedZentroProfile(): the server profile has another format "
                "version; the local profile stays");
        }
    } else {
        Log::error("QX: ERROR bad hashtable or null profile version, version: " + std::string(version) +
                   " hashtable: " + (debug && table ? writeProfileTable(*table) : std::string()));
    }
    // Runs on the refused paths too, not just after a new table was adopted.
    hf::core::hooks::refreshUnlockables();
}
