/*
 * Loads the weapon and dog tables by file name, outside the running game, and turns them into JSON
 * or into a list of problems. Both entry points set up a read-only engine first, then build the
 * tables through the real loaders, so the rows pass the same parsing and checks. Problems travel
 * through the engine log rather than through return values: whatever the loaders report there is
 * collected after the load. That makes the moments at which the log is cleared part of the logic.
 */
#include "weapons/tables/TableDump.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "core/util/Number.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

namespace weapontables {
namespace {

using Json = nlohmann::ordered_json;

// A float as the double of its shortest text, so 0.35f prints as 0.35.
double num(float f) {
    // Widening 0.35f directly would print 0.3499999940395355; the detour through text avoids these
    // extra digits. Text that doesn't parse gives 0.
    return hf::parseDouble(hf::formatRoundTrip(f)).value_or(0.0);
}

// A table read from a named file through the loader's own row building, without an app root.
template <class Table>
class TableFile : public Table {
  public:
    explicit TableFile(std::string file) : file_(std::move(file)) {}
    // Replaces the table's own choice of resource, so the name given to the constructor decides
    // the file, whatever the app root says. WeaponData also puts this name into its error
    // messages.
    std::string GetFilePath() override { return file_; }
    // LoadXML has to come first, because SetUpData builds the rows from the loaded document. The
    // calls go through this-> since the base class depends on the template parameter and its
    // members aren't found by plain name.
    void Load() {
        this->LoadXML();
        this->SetUpData();
    }

  private:
    std::string file_;
};
using WeaponFile = TableFile<WeaponData>;
using DogFile = TableFile<CompanionData>;

Json storeJson(const StoreData& s) {
    // Both start as explicit objects, so a row without ids prints {} where a default Json value
    // would print null.
    Json purchase = Json::object(), promo = Json::object();
    for (const auto& [k, v] : s.PurchaseID) purchase[k] = v;
    for (const auto& [k, v] : s.PromoID) promo[k] = v;
    return Json{{"PurchaseID", purchase}, {"PromoID", promo}};
}

Json menuJson(const MenuData& m) {
    return Json{{"ImageStateName", m.ImageStateName}, {"ImageType", m.ImageType},
                {"TitleName", m.TitleName},           {"DescriptionName", m.DescriptionName},
                {"ArmoryIndex", m.ArmoryIndex},       {"HardcoreIndex", m.HardcoreIndex},
                {"TabCategory", m.TabCategory},       {"ExtraDescription", m.ExtraDescription},
                {"IsRareSet", m.IsRareSet()}};
}

// Position and Index are written side by side so that a split numbering shows: a row at position 3
// with Index 4 follows one disabled element. Float fields go through num(), integers go in as they
// are. InCrateBag is no table attribute but the result of the timing check that SetUpData also
// reports on.
Json weaponJson(const WeaponData::Data& r, int position) {
    const WeaponData::PrefabData& p = r.PrefabData;
    const WeaponData::PikUpData& u = r.PickUpData;
    const WeaponData::StoreStats& s = r.StoreStats;
    const WeaponData::UnlockData& l = r.UnlockData;
    return Json{
        {"position", position},
        {"Index", r.Index},
        {"ID", r.ID},
        {"trackableID", r.trackableID},
        {"PrefabData",
         {{"PrefabName", p.PrefabName},
          {"Type", p.Type},
          {"AttackRange", p.AttackRange},
          {"MinRange", p.MinRange},
          {"AttackSpread", num(p.AttackSpread)},
          {"ReloadTime", num(p.ReloadTime)},
          {"Damage", num(p.Damage)},
          {"MaxTargets", p.MaxTargets},
          {"ShotsInBurst", p.ShotsInBurst},
          {"AreaWidth", num(p.AreaWidth)},
          {"AreaDepth", p.AreaDepth},
          {"AmmoWarning", num(p.AmmoWarning)},
          {"WindUpTime", num(p.WindUpTime)},
          {"WindDownInterupt", num(p.WindDownInterupt)},
          {"AttackPause", num(p.AttackPause)},
          {"AmmoModifier", p.AmmoModifier},
          {"FireRate", p.FireRate},
          {"AttackTime", num(p.AttackTime)},
          {"ShotsBeforeReload", p.ShotsBeforeReload},
          {"ProjectilePrefabName", p.ProjectilePrefabName},
          {"InBundle", p.InBundle},
          {"AmmoIconName", p.AmmoIconName}}},
        {"PickUpData",
         {{"GraveAssetID", u.GraveAssetID},
          {"BonusWeighting", u.BonusWeighting},
          {"Ammo", u.Ammo},
          {"AmmoRandomLow", num(u.AmmoRandomLow)},
          {"AmmoRandomHigh", num(u.AmmoRandomHigh)}}},
        {"StoreStats",
         {{"StatsRange", s.StatsRange},
          {"StatsRateOfFire", s.StatsRateOfFire},
          {"StatsCapacity", s.StatsCapacity}}},
        {"UnlockData",
         {{"IsPremium", l.IsPremium},
          {"MissionUnlockLevel", l.MissionUnlockLevel},
          {"FastUnlockCost", l.FastUnlockCost},
          {"FastUnlockDiscountCost", l.FastUnlockDiscountCost},
          {"WeaponOverride", l.WeaponOverride}}},
        {"StoreData", storeJson(r.StoreData)},
        {"MenuData", menuJson(r.MenuData)},
        {"InCrateBag", r.HasPositiveTiming()},
    };
}

Json dogJson(const CompanionData::Data& r) {
    const CompanionData::UnlockData& l = r.UnlockData;
    return Json{{"ID", r.ID},
                {"profileIndex", r.profileIndex},
                {"cloudID", r.cloudID},
                {"resourceName", r.resourceName},
                {"InBundle", r.InBundle},
                {"UnlockData",
                 {{"IsPremium", l.IsPremium},
                  {"FastUnlockCost", l.FastUnlockCost},
                  {"FastUnlockDiscountCost", l.FastUnlockDiscountCost},
                  {"DailyChallengesComplete", l.DailyChallengesComplete},
                  {"IsUnlockedbyDC", l.IsUnlockedbyDC()}}},
                {"StoreData", storeJson(r.StoreData)},
                {"menuData", menuJson(r.menuData)}};
}

// The rows array holds at least the built-in row 0, even when the file could not be loaded, so its
// length alone doesn't show that the load worked.
Json weapons(bool nonPremium) {
    WeaponFile table(nonPremium ? "weapon_non_premium_data" : "weapon_data");
    table.Load();
    Json rows = Json::array();
    const auto info = table.Info();
    for (std::size_t i = 0; i < info.size(); ++i) rows.push_back(weaponJson(*info[i], int(i)));
    return Json{{"file", table.GetFilePath()},
                {"WeaponCount", table.WeaponCount()},
                {"PremiumWeaponCount", table.PremiumWeaponCount()},
                {"NonPremiumWeaponCount", table.NonPremiumWeaponCount()},
                {"rows", rows}};
}

Json dogs(bool nonPremium) {
    DogFile table(nonPremium ? "companion_non_premium_data" : "companion_data");
    table.Load();
    Json rows = Json::array();
    for (const auto& row : table.Info()) rows.push_back(dogJson(*row));
    // Reports a document that was loaded but gave no rows; without a document this line stays
    // silent. The weapon table has no such test because its row 0 is there in any case.
    if (table.XMLDoc() && table.Info().empty())
        engine::Log::error("[CompanionData] the dog table has no rows");
    return Json{{"file", table.GetFilePath()}, {"rows", rows}};
}

}  // namespace

int DumpTables(std::string_view which, bool nonPremium, const std::filesystem::path& resources,
               std::ostream& out, std::ostream& err) {
    engine::EngineConfig cfg;
    cfg.resourcesPath = resources;
    cfg.readOnlyData = true;  // the tables need no data folder: none is made
    // The engine has to exist before a table is loaded, since it is given the resources folder to
    // read from.
    engine::Engine eng(cfg);
    // Drops what the engine logged while starting, so that only messages from the table loads
    // count as problems below.
    engine::Log::clear();
    Json shown;
    if (which == "weapons") {
        shown = weapons(nonPremium);
    } else if (which == "dogs") {
        shown = dogs(nonPremium);
    } else {
        // Reached by every word other than the two above, not just by the empty one.
        shown = Json{{"weapons", weapons(nonPremium)}, {"dogs", dogs(nonPremium)}};
    }
    out << shown.dump(2) << "\n";
    int problems = 0;
    // Runs after the tables are built, when their messages are in the log. Every entry that isn't
    // a plain Log entry counts, so a single one is enough to turn the result into 1.
    for (const engine::LogEntry& e : engine::Log::entries()) {
        if (e.type == engine::LogType::Log) continue;
        err << "hollowfield: " << e.message << "\n";
        ++problems;
    }
    return problems == 0 ? 0 : 1;
}

std::vector<std::string> CheckTables(const std::filesystem::path& resources) {
    engine::EngineConfig cfg;
    cfg.resourcesPath = resources;
    cfg.readOnlyData = true;  // the check reads the tables only: no data folder is made
    engine::Engine eng(cfg);
    std::vector<std::string> problems;
    // Must run straight after the load of the table it names, as it takes everything in the log to
    // be about that file. A failed load yields one message with the folder in place of the log
    // entries; otherwise each entry that isn't plain Log becomes a problem.
    const auto collect = [&](const std::string& file) {
        const auto& failed = engine::Resources::store().failedLoads();
        if (std::find(failed.begin(), failed.end(), file) != failed.end())
            problems.push_back("the shipped table \"" + file + "\" is missing or unreadable in " +
                               resources.string());
        else
            for (const engine::LogEntry& e : engine::Log::entries())
                if (e.type != engine::LogType::Log) problems.push_back(file + ".xml: " + e.message);
        // Empties the log for the next table; without this, a weapon error would be listed again
        // under the dog file.
        engine::Log::clear();
    };
    // Two passes over two tables check four files. The JSON is thrown away, since only the log
    // entries and the failed loads matter here.
    for (const bool nonPremium : {false, true}) {
        engine::Log::clear();
        (void)weapons(nonPremium);
        // The name has to match the one weapons() picks for the same flag, or collect would look
        // for the wrong file among the failed loads.
        collect(nonPremium ? "weapon_non_premium_data" : "weapon_data");
        (void)dogs(nonPremium);
        collect(nonPremium ? "companion_non_premium_data" : "companion_data");
    }
    return problems;
}

}  // namespace weapontables
