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
    engine::Engine eng(cfg);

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
            // Not a table: shown as the stored text itself.
            err << "hollowfield: " << key << " does not hold a JSON object\n";
            shown.set(key, looksLikeToken(text) ? std::string("<redacted>") : text);
        }
    }
    if (shown.empty()) {
        err << "hollowfield: no saved profile in " << dataDir.string() << "\n";
        out << "{}\n";
        return 0;
    }
    out << Tavlin::Core::Json::Serialize(hf::Variant(std::move(shown)), true, true) << "\n";
    return 0;
}
