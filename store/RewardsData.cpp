/*
 * Turns a run's distance and kills into coins by pricing each count through rate bands. A row's
 * Init reads its child elements into bands, each band reads its criteria and its rates by mode,
 * and SetUpData then logs gaps in the two rows a run needs. GetTokenRewardForRun needs both rows
 * to pay in the mode before it adds them, takes off the head start and rounds.
 */
#include "store/RewardsData.h"

#include <climits>
#include <cmath>
#include <utility>

#include "engine/Log.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/script_perkManager.h"

namespace {
using GAME_MODE = Hollowfield::GAME_MODE;

void dataError(const std::string& what) {
    engine::Log::error("[RewardsData] " + what);
}
}  // namespace

void RewardsEntry::Init() {
    const std::string name = node.name();
    if (!node.attribute(name.c_str())) dataError("band " + name + " has no " + name + " attribute");
    GetValue(name, criteria);
    for (GAME_MODE mode : engine::members<GAME_MODE>()) {
        if (mode == GAME_MODE::NUM_MODES) continue;  // a count, not a mode
        const std::string modeName = engine::name(mode);
        if (!node.attribute(modeName.c_str())) {
            dataError("band " + name + " has no rate for " + modeName);
            // Leaves the mode out of the map, which lets HasRate tell a missing rate from a rate
            // of 0.
            continue;
        }
        GetValue(modeName, rewards[mode]);
    }
}

float RewardsEntry::GetReward(GAME_MODE mode) const {
    const auto it = rewards.find(mode);
    return it == rewards.end() ? 0.0f : it->second;
}

bool RewardsRow::PaysIn(GAME_MODE mode) const {
    if (entries.empty()) return false;
    for (const RewardEnty& e : entries)
        if (!e.HasRate(mode)) return false;
    return true;
}

void RewardsRow::Init() {
    ID = node.name();
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        entries.emplace_back();
        // The cast reaches the base's Init that takes a node; the band's own Init() hides it.
        static_cast<DataSet&>(entries.back()).Init(child);
    }
}

// With bands from 0 at rate 1 and from 100 at rate 2, a count of 150 gives 1 * 100 + 2 * 50 = 200.
// The walk stops at the band holding the count, so the bands must ascend.
float RewardsRow::GetReward(float count, GAME_MODE mode) const {
    float sum = 0.0f;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool last = i + 1 == entries.size() || count < entries[i + 1].criteria;
        const float upper = last ? count : entries[i + 1].criteria;
        const float part = entries[i].GetReward(mode) * (upper - entries[i].criteria);
        sum += part;
        if (last) break;
    }
    return sum;
}

void RewardsData::SetUpData() {
    DataLoader::SetUpData();
    if (!_xmlDoc) return;
    for (const char* id : {"distance", "kills"}) {
        const Data* row = FindDataByID(id);
        if (!row) {
            dataError(std::string("the table has no ") + id + " row; it pays nothing");
            continue;
        }
        if (row->entries.empty()) dataError(std::string("the ") + id + " row has no bands; it pays nothing");
        for (std::size_t i = 1; i < row->entries.size(); ++i)
            if (row->entries[i].criteria < row->entries[i - 1].criteria)
                dataError(std::string("the ") + id + " bands are not in ascending order");
    }
}

const RewardsData::Data* RewardsData::FindDataByID(const std::string& id) const {
    for (const auto& row : _dataSet)
        if (row->ID == id) return row.get();
    return nullptr;
}

int RewardsData::GetTokenRewardForRun(int distance, int kills, GAME_MODE mode) {
    RewardsData& table = Instance();
    const Data* distanceRow = table.DistanceData();
    const Data* killsRow = table.KillsData();
    for (const auto& [row, id] : {std::pair{distanceRow, "distance"}, std::pair{killsRow, "kills"}}) {
        if (!row) {
            dataError(std::string("no ") + id + " row; the run earns 0 coins");
            return 0;
        }
        if (!row->PaysIn(mode)) {
            dataError(std::string("the ") + id + " row has no rate for " + std::string(engine::name(mode)) +
                      " in every band; the run earns 0 coins");
            return 0;
        }
    }
    float reward = distanceRow->GetReward(float(distance), mode) + killsRow->GetReward(float(kills), mode);
    // Only the head start the run was given goes unpaid.
    const float headStart = PerkBoostManager::HeadStartDistance(mode);
    // Takes off the reward, not the distance, so the unpaid part is priced in the lowest bands. In
    // the example above a head start of 100 leaves 200 - 100 = 100.
    if (headStart >= 0.0f) reward -= distanceRow->GetReward(headStart, mode);
    const float coins = std::ceil(reward);
    // Written as a negation so that NaN also ends here.
    if (!(coins >= 0.0f)) {
        if (!table.negativeLogged_)
            dataError("a run reward of " + std::to_string(coins) + " coins is below 0; runs earn at least 0");
        table.negativeLogged_ = true;
        return 0;
    }
    // As a float the limit is 2147483648, and converting that or more to int is undefined.
    return coins >= 2147483647.0f ? INT_MAX : int(coins);
}
