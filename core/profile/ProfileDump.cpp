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
    if (!std::filesystem::is_directory(dataDir, ec)) {
        err << "hollowfield: no data folder at " << dataDir.string() << "\n";
        return 1;
    }
    engine::EngineConfig cfg;
    cfg.persistentDataPath = dataDir;
    cfg.readOnlyData = true;  // an inspection never changes the save
    engine::Engine eng(cfg);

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
        hf::Variant table = Tavlin::Core::Json::Deserialize(text);
        if (const hf::VariantDict* d = table.getDict()) {
            shown.set(key, redactedForLog(*d));
        } else {
            // A text that does not read may hold an identifier anywhere: only its length is shown.
            err << "hollowfield: " << key << " does not hold a JSON object\n";
            shown.set(key, "<not a JSON object: " + std::to_string(text.size()) + " characters, not shown>");
            if (key == keys[0] || key == keys[1]) damaged = true;
        }
    }
    if (shown.empty()) {
        err << "hollowfield: no saved profile in " << dataDir.string() << "\n";
        out << "{}\n";
        return damaged ? 1 : 0;
    }
    // Re-encoded, so every control character and every non-ASCII one is an escape: always valid JSON.
    out << Tavlin::Core::Json::Serialize(hf::Variant(std::move(shown)), true, false) << "\n";
    return damaged ? 1 : 0;
}
