/*
 * Reads one row of the perk tier table into a perk and its list of tiers.
 */
#include "progression/perks/PerksUpgradeData.h"

#include <cctype>

#include "engine/Log.h"

void PerksUpgradeRow::Init() {
    std::string id;
    GetValue("id", id);
    std::string upper = id;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (const auto perk = engine::parse<script_perkManager::PERK>(upper))
        perkID = *perk;
    else
        engine::Log::error("[PerksUpgradeData] row " + id + " names no perk; read as " +
                           engine::name(perkID));
    // Emptied first, so a repeated Init does not append a second set.
    tiers.clear();
    for (int n = 1; n <= kTierCount; ++n) {
        tier t;
        // Columns count from 1 and tiers from 0: TIER3 and TIER3_UPGRADE_COST fill tier 2.
        t.tierID = n - 1;
        const std::string name = "TIER" + std::to_string(n);
        GetValue(name, t.tierValue);
        GetValue(name + "_UPGRADE_COST", t.upgradeCost);
        tiers.push_back(t);
    }
}
