// The XML table loader: the same text as each of the world, weapon and store tables, loaded
// through their loaders in a fresh engine.
#include "engine/Engine.h"
#include "fuzz/FuzzSupport.h"
#include "run/world/WorldData.h"
#include "store/CoinStoreData.h"
#include "store/DonationsData.h"
#include "store/RewardsData.h"
#include "store/SpecialsData.h"
#include "store/WeaponPackData.h"
#include "weapons/tables/WeaponData.h"

using namespace hf::run::world;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    const auto folder = hffuzz::ScratchFolder("tables");
    const std::string_view text = hffuzz::Text(data, size);
    for (const char* name :
         {"world/environment_kinds.xml", "world/world_modes.xml", "world/zombie_packs.xml", "weapon_data.xml",
          "weapon_non_premium_data.xml", "coin_store_data.xml", "weapon_pack_data.xml", "specials_data.xml",
          "donations_data.xml", "rewards_data.xml"})
        hffuzz::WriteFile(folder / name, text);
    engine::EngineConfig cfg;
    cfg.persistentDataPath = folder / "persistent";
    cfg.resourcesPath = folder;
    engine::Engine eng(cfg);
    (void)EnvironmentKindTable::Instance().Kinds();
    (void)WorldModeTable::Instance().ForMode(Hollowfield::GAME_MODE::CLASSIC);
    (void)ZombiePackTable::Instance().Info();
    (void)WeaponData::Instance().Info();
    (void)CoinStoreData::Instance().GetNumValidPurchasesForPlatform("google_play_purchase_id");
    (void)WeaponPackData::Instance().GetByRareSet(SpecialsData::Instance().GetRareSetData());
    (void)DonationsData::Instance().GetDonationData();
    (void)RewardsData::GetTokenRewardForRun(1500, 7, Hollowfield::GAME_MODE::CLASSIC);
    return 0;
}
