// "prefs.json" as the engine reads it, then the player profile's tables read from it.
#include "core/profile/PlayerProfile.h"
#include "core/profile/ProfileJson.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    const auto folder = hffuzz::ScratchFolder("prefs");
    // Written before the engine is built on this folder, so the input is in place whenever the
    // preferences are first read.
    hffuzz::WriteFile(folder / "prefs.json", hffuzz::Text(data, size));
    engine::EngineConfig cfg;
    cfg.persistentDataPath = folder;
    engine::Engine eng(cfg);
    for (std::string_view key : {PlayerProfile::LOCAL_DATA_KEY, PlayerProfile::CLOUD_DATA_KEY}) {
        const std::string k(key);
        // Each key is tried plain and with the backup suffix, four names in all. A table that
        // reads is written back and the text dropped, because only surviving the round trip
        // matters here.
        for (const std::string& name : {k, k + std::string(PlayerProfile::BACKUP_KEY_SUFFIX)})
            if (auto table = readProfileTable(engine::Prefs::getString(name)))
                (void)writeProfileTable(*table);
    }
    PlayerProfile::InitLocalData();
    PlayerProfile::InitCloudData();
    // The cloud table can be absent, so the getters run only when there is one.
    if (auto cloud = PlayerProfile::GetCloudData()) {
        (void)PlayerProfile::GetCoinsFromTable(cloud.get());
        (void)PlayerProfile::GetTotalDistanceFromTable(cloud.get());
        (void)PlayerProfile::GetMissionLevelFromTable(cloud.get());
    }
    return 0;
}
