// The XML table loader: the same text as each of the world, weapon and store tables, loaded
// through their loaders in a fresh engine; then every element's attributes read through a row,
// forwards and backwards, each as the parser's own search finds it (aborts on a difference).
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/data/DataSet.h"
#include "core/data/XMLHelpers.h"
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

namespace {

// Elements whose names repeat an attribute are left out: which of the two a search finds is not
// fixed.
void checkRowReads(std::string_view text) {
    class Probe : public DataSet {};
    const auto doc = XMLHelpers::ParseXML(text, "fuzz input");
    if (!doc) return;
    for (pugi::xml_node n = doc->first_child(); n;) {
        if (n.type() == pugi::node_element) {
            std::vector<std::string> names;
            bool repeated = false;
            for (const pugi::xml_attribute& a : n.attributes()) {
                for (const auto& seen : names) repeated = repeated || seen == a.name();
                names.emplace_back(a.name());
            }
            for (int backwards = 0; backwards < 2 && !repeated; ++backwards) {
                Probe row;
                row.DataSet::Init(n);
                for (std::size_t k = 0; k < names.size(); ++k) {
                    const std::string& name = names[backwards ? names.size() - 1 - k : k];
                    if (row.GetValue(name) != n.attribute(name.c_str()).value()) std::abort();
                }
            }
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
}

}  // namespace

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
    checkRowReads(text);
    return 0;
}
