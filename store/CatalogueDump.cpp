/*
 * DumpCatalogue starts an engine on the given resources, loads each table through its ordinary
 * loader and turns the rows into one JSON document. The bundle table is loaded first and shared,
 * because the rare sets look up their bundle in it; the other tables live only as long as the
 * function that prints them. Loader problems travel through the engine log, which is emptied
 * before loading and read after the JSON is written, and so decides the result.
 */
#include "store/CatalogueDump.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "core/util/Number.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "store/CoinStoreData.h"
#include "store/DonationsData.h"
#include "store/RewardsData.h"
#include "store/SpecialsData.h"
#include "store/WeaponPackData.h"

namespace storetables {
namespace {

using Json = nlohmann::ordered_json;
using GAME_MODE = Hollowfield::GAME_MODE;

// A float as the double of its shortest text, so 0.35f prints as 0.35.
double num(float f) {
    // Widening 0.35f directly would give roughly 0.3499999940, and the JSON would show those
    // digits. Going through the shortest text that reads back as the same float avoids this; text
    // that cannot be parsed becomes 0.
    return hf::parseDouble(hf::formatRoundTrip(f)).value_or(0.0);
}

// A table read from a named file through the loader's own row building, without an app root.
template <class Table>
class TableFile : public Table {
  public:
    // Loading happens in this body, not in a base constructor, because only here do virtual calls
    // reach the GetFilePath below and find file_ already set. Rows are read before SetUpData works
    // on them.
    explicit TableFile(std::string file) : file_(std::move(file)) {
        this->LoadXML();
        this->SetUpData();
    }
    std::string GetFilePath() override { return file_; }

  private:
    std::string file_;
};

Json storeJson(const StoreData& s) {
    // Created explicitly as objects so that a row without codes prints {} and not null. The
    // ordered JSON type keeps keys in the order they are inserted.
    Json purchase = Json::object(), promo = Json::object();
    for (const auto& [k, v] : s.PurchaseID) purchase[k] = v;
    for (const auto& [k, v] : s.PromoID) promo[k] = v;
    // The library turns a braced list of pairs into an object when the first part of each pair is
    // a string; the row builders below rely on this too.
    return Json{{"PurchaseID", purchase}, {"PromoID", promo}};
}

Json colourJson(const engine::Color& c) {
    return Json{{"r", num(c.r)}, {"g", num(c.g)}, {"b", num(c.b)}, {"a", num(c.a)}};
}

Json coinPacks() {
    TableFile<CoinStoreData> table("coin_store_data");
    Json rows = Json::array();
    for (const auto& r : table.Info())
        rows.push_back(
            Json{{"ID", r->ID}, {"CoinReward", r->CoinReward}, {"StoreData", storeJson(r->storeData)}});
    return Json{{"file", table.GetFilePath()}, {"rows", rows}};
}

// Takes the caller's table instead of loading its own, so the file is read once and its problems
// are logged once. The reference is not const because GetFilePath is not.
Json bundles(WeaponPackData& table) {
    Json rows = Json::array();
    for (const auto& r : table.Info()) {
        const MenuData& m = r->menuData;
        rows.push_back(Json{{"ID", r->ID},
                            {"unlockIDs", r->unlockIDs},
                            {"coinPackIDS", r->coinPackIDS},
                            {"dogIDS", r->dogIDS},
                            {"isPremium", r->isPremium},
                            {"tokenCost", num(r->tokenCost)},
                            {"StoreData", storeJson(r->storeData)},
                            {"menuData",
                             {{"ImageStateName", m.ImageStateName},
                              {"ImageType", m.ImageType},
                              {"TitleName", m.TitleName},
                              {"DescriptionName", m.DescriptionName},
                              {"ArmoryIndex", m.ArmoryIndex},
                              {"TabCategory", m.TabCategory},
                              {"IsRareSet", m.IsRareSet()}}}});
    }
    return Json{{"file", table.GetFilePath()}, {"rows", rows}};
}

// Serves both rare sets and donations, whose row types share these field names without needing a
// common base; each caller then appends its own last key.
template <class Row>
Json offerRow(const Row& r) {
    return Json{{"ID", r.ID},
                {"orderIndex", r.orderIndex},
                {"colour", colourJson(r.colour)},
                {"iconPrefabname", r.iconPrefabname},
                {"iconPrefabArmoryname", r.iconPrefabArmoryname},
                {"loadingScreenImage", r.loadingScreenImage}};
}

Json rareSets(const WeaponPackData& packs) {
    TableFile<SpecialsData> table("specials_data");
    Json rows = Json::array();
    for (const auto& r : table.Info()) {
        Json row = offerRow(*r);
        const WeaponPackData::Data* bundle = packs.GetByRareSet(r.get());
        // A rare set that no bundle belongs to keeps the key with a null value, so the gap shows
        // in the output. Both branches are wrapped in Json because the conditional needs a single
        // type.
        row["bundle"] = bundle ? Json(bundle->ID) : Json(nullptr);
        rows.push_back(std::move(row));
    }
    return Json{{"file", table.GetFilePath()}, {"rows", rows}};
}

Json donations() {
    TableFile<DonationsData> table("donations_data");
    Json rows = Json::array();
    for (const auto& r : table.Info()) {
        Json row = offerRow(*r);
        row["item"] = r->item;
        rows.push_back(std::move(row));
    }
    return Json{{"file", table.GetFilePath()}, {"rows", rows}};
}

Json rewards(bool nonPremium) {
    TableFile<RewardsData> table(nonPremium ? "rewards_non_premium_data" : "rewards_data");
    Json rows = Json::array();
    for (const auto& r : table.Info()) {
        Json bands = Json::array();
        // Each entry becomes a band with its criteria and an object of rates keyed by the game
        // mode's name, so the output does not depend on the enum's numbers.
        for (const RewardsData::RewardEnty& e : r->entries) {
            Json rates = Json::object();
            for (const auto& [mode, rate] : e.rewards) rates[std::string(engine::name(mode))] = num(rate);
            bands.push_back(Json{{"criteria", num(e.criteria)}, {"rewards", rates}});
        }
        rows.push_back(Json{{"ID", r->ID}, {"entries", bands}});
    }
    return Json{{"file", table.GetFilePath()}, {"rows", rows}};
}

}  // namespace

int DumpCatalogue(bool nonPremium, const std::filesystem::path& resources, std::ostream& out,
                  std::ostream& err) {
    engine::EngineConfig cfg;
    cfg.resourcesPath = resources;
    // The engine has to exist before the first table, since it carries the resources path they
    // load from.
    engine::Engine eng(cfg);
    // Drops whatever the engine logged while starting, so that only messages from loading the
    // tables count as problems.
    engine::Log::clear();
    TableFile<WeaponPackData> packs(nonPremium ? "weapon_pack_non_premium_data" : "weapon_pack_data");
    // Braced lists are evaluated left to right, so the tables load, and their messages are logged,
    // in the order of the keys. All loading is over before the log is read below.
    const Json shown{{"coin_packs", coinPacks()},
                     {"bundles", bundles(packs)},
                     {"rare_sets", rareSets(packs)},
                     {"donations", donations()},
                     {"rewards", rewards(nonPremium)}};
    out << shown.dump(2) << "\n";
    int problems = 0;
    for (const engine::LogEntry& e : engine::Log::entries()) {
        // Plain log messages are no problem; every other type is printed and counted. Three
        // warnings still return 1, as the result is a status and not the count.
        if (e.type == engine::LogType::Log) continue;
        err << "hollowfield: " << e.message << "\n";
        ++problems;
    }
    return problems == 0 ? 0 : 1;
}

}  // namespace storetables
