/*
 * Opens a data folder read-only and writes the profile texts found in its preferences store,
 * together with their set-aside backups, to `out` as one redacted JSON object; diagnostics go to
 * `err`. The result is 0 when no damage was found, 1 when the folder is absent or something is
 * damaged, and 2 when the path is not a folder or the store cannot be read. Damage does not stop
 * the dump: what can still be shown is printed.
 */
#include "core/profile/ProfileDump.h"

#include <array>
#include <string>

#include "core/profile/PlayerProfile.h"
#include "core/profile/ProfileJson.h"
#include "core/util/Json.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"

int ProfileDump(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::exists(dataDir, ec)) {
        err << "hollowfield: no data folder at " << dataDir.string() << "\n";
        return 1;
    }
    if (!std::filesystem::is_directory(dataDir, ec)) {
        err << "hollowfield: data dir " << dataDir.string() << " is not a folder\n";
        return 2;
    }
    engine::EngineConfig cfg;
    cfg.persistentDataPath = dataDir;
    cfg.readOnlyData = true;  // an inspection never changes the save
    // The folder reaches the preferences store through this configuration, so the engine is built
    // before the first Prefs call and lives until the return.
    engine::Engine eng(cfg);

    if (const std::string& why = engine::Prefs::store().loadError(); !why.empty()) {
        err << "hollowfield: cannot read the save: " << why << "\n";
        return 2;
    }
    bool damaged = false;
    for (const std::string& problem : engine::Prefs::store().damage()) {
        err << "hollowfield: " << problem << "\n";
        damaged = true;
    }
    const std::string localBackup =
        std::string(PlayerProfile::LOCAL_DATA_KEY) + std::string(PlayerProfile::BACKUP_KEY_SUFFIX);
    const std::string cloudBackup =
        std::string(PlayerProfile::CLOUD_DATA_KEY) + std::string(PlayerProfile::BACKUP_KEY_SUFFIX);
    const std::array<std::string, 4> keys = {std::string(PlayerProfile::LOCAL_DATA_KEY),
                                             std::string(PlayerProfile::CLOUD_DATA_KEY), localBackup,
                                             cloudBackup};
    hf::VariantDict shown;
    for (const std::string& key : keys) {
        if (!engine::Prefs::hasKey(key)) continue;
        const std::string text = engine::Prefs::getString(key);
        // The game's own reader and version rule: what it would discard is damage here too.
        const std::shared_ptr<ProfileTable> table = readProfileTable(text);
        // Backups are expected to be unusable, so they never affect the result: a version of 2
        // under the cloud key returns 1, the same text under its ".bad" key alone returns 0.
        const bool tableKey = key == keys[0] || key == keys[1];
        if (table) {
            shown.set(key, redactedForLog(table->toVariant()));
            const int version = PlayerProfile::GetInt(table.get(), PlayerProfile::PLAYER_PROFILE_VERSION_KEY);
            if (tableKey && version != PlayerProfile::PLAYER_PROFILE_VERSION) {
                err << "hollowfield: " << key << " has version " << version << ", not "
                    << PlayerProfile::PLAYER_PROFILE_VERSION << "; the game would set it aside\n";
                damaged = true;
            }
        } else {
            // A text that does not read may hold an identifier anywhere: only its length is shown.
            err << "hollowfield: " << key << " does not read as a profile table\n";
            shown.set(key,
                      "<not a profile table: " + std::to_string(text.size()) + " characters, not shown>");
            if (tableKey) damaged = true;
        }
    }
    // An unreadable text also leaves an entry, so this is empty only when none of the four keys
    // exists. Store damage reported earlier still makes the result 1.
    if (shown.empty()) {
        err << "hollowfield: no saved profile in " << dataDir.string() << "\n";
        out << "{}\n";
        return damaged ? 1 : 0;
    }
    // Re-encoded, so every control character and every non-ASCII one is an escape: always valid JSON.
    out << Tavlin::Core::Json::Serialize(hf::Variant(std::move(shown)), true, false) << "\n";
    return damaged ? 1 : 0;
}
