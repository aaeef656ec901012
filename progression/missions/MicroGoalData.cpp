/*
 * Loads the mission table into a goal list and a coin list, and finds the coin row for a mission
 * number. The attributes of an element decide where it goes, not its name, and one element can
 * feed both lists. Faults in the table are logged and loading goes on. GetCoinData has rows to
 * search only after SetUpData has run.
 */
#include "progression/missions/MicroGoalData.h"

#include "engine/Log.h"

namespace {
void tableError(const std::string& what) {
    engine::Log::error("[MicroGoalData] " + what);
}
}  // namespace

void MicroGoalRow::Init() {
    GetValue("Goal", goal);
    GetValue("Category", category);
    GetValue("Name", name);
    GetValue("Target", target);
    GetValue("Restriction", restriction);
}

void MicroGoalCoinRow::Init() {
    GetValue("id", ID);
    GetValue("Coin_Reward", coinReward);
    GetValue("Skip_Cost", skipCost);
    // Optional attribute: rows without it keep the default of false.
    if (node.attribute("Milestone")) GetValue("Milestone", milestone);
}

void MicroGoalData::SetUpData() {
    if (!_xmlDoc) return;
    const pugi::xml_node root = datatables::rootElement(*_xmlDoc);
    for (pugi::xml_node element : root.children()) {
        if (element.type() != pugi::node_element) continue;
        if (!element.attribute("Goal") || !element.attribute("id"))
            tableError(std::string("row ") + element.name() + " lacks Goal or id");
        const std::string goal = element.attribute("Goal").value();
        const std::string id = element.attribute("id").value();
        if (goal != "RANDOM" && !goal.empty()) {
            auto row = std::make_shared<Data>();
            // The cast is needed because the row's own Init() hides the base overload that takes
            // the element.
            static_cast<DataSet&>(*row).Init(element);
            _dataSet.push_back(std::move(row));
        }
        if (!id.empty()) {
            _CoinSet.emplace_back();
            static_cast<DataSet&>(_CoinSet.back()).Init(element);
        }
    }
    if (_CoinSet.empty()) tableError("the table has no coin rows; every mission pays nothing");
}

const MicroGoalData::CoinData& MicroGoalData::GetCoinData(int ID) const {
    static const CoinData kNone;
    if (_CoinSet.empty()) {
        tableError("no coin row for mission " + std::to_string(ID));
        return kNone;
    }
    // With rows 1, 5, 10 (a milestone) and 20, mission 12 gets row 5: 10 is skipped as a milestone
    // and 20 is too high. Mission 0 gets row 1.
    const CoinData* candidate = &_CoinSet.front();
    for (const CoinData& row : _CoinSet) {
        if (row.ID == ID) return row;
        if (row.ID < ID && row.ID > candidate->ID && !row.milestone) candidate = &row;
    }
    return *candidate;
}
