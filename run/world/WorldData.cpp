/*
 * Turns XML rows into checked run-world tables. The attribute helpers at the top supply defaults
 * and bounds, and each row's Init uses them to fill the row from its node, skipping list entries
 * that break an order or range. A table then works on the finished rows: environment kinds are
 * copied into an array addressed by kind index, while a mode is looked up by a scan with a
 * built-in fallback. Zones, kinds and that array share the index returned by kindIndex, so the
 * order of kKindNames ties them together.
 */
#include "run/world/WorldData.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Hollowfield.h"
#include "core/util/Number.h"
#include "engine/Log.h"

namespace hf::run::world {
namespace {

using engine::Log;

// Optional attributes: the default when absent, a logged default when malformed.
float attrFloat(pugi::xml_node n, const char* name, float def) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    const std::optional<float> v = hf::parseFloat(a.value());
    // Non-finite values are refused here because std::clamp would let a NaN through: both of its
    // comparisons are false, so the NaN comes back unchanged.
    if (!v || !std::isfinite(*v)) {
        Log::error(std::string("[world data] <") + n.name() + "> " + name + " is not a number: \"" +
                   a.value() + "\"");
        return def;
    }
    return *v;
}

int attrInt(pugi::xml_node n, const char* name, int def) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    const std::optional<std::int32_t> v = hf::parseInt32(a.value());
    if (!v) {
        Log::error(std::string("[world data] <") + n.name() + "> " + name + " is not a whole number: \"" +
                   a.value() + "\"");
        return def;
    }
    return *v;
}

bool attrBool(pugi::xml_node n, const char* name, bool def) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    // A value that cannot be parsed becomes def without a log line from this helper, unlike the
    // two number helpers above.
    return hf::parseBool(a.value()).value_or(def);
}

// A pool size from 0 to 4096; anything else is clamped and logged.
int poolSize(pugi::xml_node n, const char* name, int def, const std::string& owner) {
    const int v = attrInt(n, name, def);
    // With these bounds 5000 becomes 4096 and -3 becomes 0. The default passes through the same
    // clamp.
    const int c = std::clamp(v, 0, 4096);
    if (c != v)
        Log::error("[world data] " + owner + ": pool " + name + " " + std::to_string(v) + " clamped to " +
                   std::to_string(c));
    return c;
}

// A run distance from 0 to kMaxRunDistance; anything else is clamped and logged.
int runDistance(pugi::xml_node n, const char* name, int def, const std::string& owner) {
    const int v = attrInt(n, name, def);
    const int c = std::clamp(v, 0, kMaxRunDistance);
    if (c != v)
        Log::error("[world data] " + owner + ": " + name + " " + std::to_string(v) + " clamped to " +
                   std::to_string(c));
    return c;
}

}  // namespace

int kindIndex(std::string_view name) {
    // The match is exact, including case. "grass" gives 2, the index that the fallback zones below
    // write as a literal, so reordering the names would change what those zones mean.
    for (int i = 0; i < kEnvironmentKinds; ++i)
        if (name == kKindNames[std::size_t(i)]) return i;
    return -1;
}

// ---------------------------------------------------------------- environment kinds

void EnvironmentKindRow::Init() {
    GetValue("name", name);
    // An unknown name leaves -1 here; the row still exists until SetUpData skips it, so the index
    // must be checked before it addresses an array.
    kind = kindIndex(name);
    hasZombies = attrBool(node, "hasZombies", false);
    hasStaticZombies = attrBool(node, "hasStaticZombies", false);
    hasStumps = attrBool(node, "hasStumps", false);
    hasTrees = attrBool(node, "hasTrees", false);
    hasStaticTree = attrBool(node, "hasStaticTree", false);
    hasLightTree = attrBool(node, "hasLightTree", false);
    // Each channel is limited to 0..1 on its own and a missing one counts as 1, so a row without
    // fog attributes gets white. Alpha is fixed at 1.
    fog = {std::clamp(attrFloat(node, "fogR", 1.0f), 0.0f, 1.0f),
           std::clamp(attrFloat(node, "fogG", 1.0f), 0.0f, 1.0f),
           std::clamp(attrFloat(node, "fogB", 1.0f), 0.0f, 1.0f), 1.0f};
    bgBlend = std::clamp(attrFloat(node, "bgBlend", 1.0f), 0.0f, 1.0f);
    // pugixml returns an empty string for a missing attribute, so these three need no presence
    // check.
    grassSound = node.attribute("grassSound").value();
    grassTexture = node.attribute("grassTexture").value();
    torchGrassTexture = node.attribute("torchGrassTexture").value();
}

void EnvironmentKindTable::SetUpData() {
    DataLoader::SetUpData();
    // Defaults go in before any row is copied, so a kind without a row still has its name, its
    // index and zombies. A row replaces the default whole: one that omits hasZombies ends with
    // false, not with the true set here.
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        kinds_[i].name = kKindNames[i];
        kinds_[i].kind = int(i);
        kinds_[i].hasZombies = true;
    }
    std::array<bool, kEnvironmentKinds> seen{};
    for (const auto& row : _dataSet) {
        if (row->kind < 0) {
            Log::error("[world data] unknown environment kind \"" + row->name + "\" skipped");
            continue;
        }
        // A repeated kind is reported but still copied below, so the last row given wins.
        if (seen[std::size_t(row->kind)])
            Log::error("[world data] environment kind " + row->name + " given twice");
        seen[std::size_t(row->kind)] = true;
        kinds_[std::size_t(row->kind)] = *row;
    }
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (!seen[i])
            Log::error(std::string("[world data] environment kind ") + kKindNames[i] + " has no row");
}

// ---------------------------------------------------------------- modes

void WorldModeRow::Init() {
    GetValue("name", mode);
    const std::string owner = std::string("mode ") + engine::name(mode);
    distanceLoop = runDistance(node, "distanceLoop", 3000, owner);
    secondStart = runDistance(node, "secondStart", 0, owner);
    // Negative counts become 0. The spawner compares a random index with these numbers, and 0
    // means that the object never replaces a zombie.
    stumpNumber = std::max(0, attrInt(node, "stumpNumber", 0));
    lightTreeNumber = std::max(0, attrInt(node, "lightTreeNumber", 0));
    treeNumber = std::max(0, attrInt(node, "treeNumber", 0));
    spawnSeparation = std::max(0.0f, attrFloat(node, "spawnSeparation", 1.5f));

    // Each attribute falls back to the size already in the struct, so a partial pools element
    // changes just what it names.
    if (pugi::xml_node p = node.child("pools")) {
        pools.zombies = poolSize(p, "zombies", pools.zombies, owner);
        pools.stumps = poolSize(p, "stumps", pools.stumps, owner);
        pools.lightTrees = poolSize(p, "lightTrees", pools.lightTrees, owner);
        pools.trees = poolSize(p, "trees", pools.trees, owner);
        pools.staticTrees = poolSize(p, "staticTrees", pools.staticTrees, owner);
        pools.dandelions = poolSize(p, "dandelions", pools.dandelions, owner);
        pools.moths = poolSize(p, "moths", pools.moths, owner);
    }

    for (pugi::xml_node z : node.children("zone")) {
        const int kind = kindIndex(z.attribute("kind").value());
        // The default of -1 makes a zone without a distance fail the range test below, as an
        // explicit negative one does.
        const int distance = attrInt(z, "distance", -1);
        if (kind < 0 || distance < 0 || distance > kMaxRunDistance) {
            Log::error("[world data] " + owner + ": zone \"" + z.attribute("kind").value() + "\" at " +
                       z.attribute("distance").value() + " skipped");
            continue;
        }
        // Zones must strictly ascend, measured against the last one kept. For 0, 500, 500, 800 the
        // second 500 is dropped and 800 is still accepted.
        if (!zones.empty() && distance <= zones.back().distance) {
            Log::error("[world data] " + owner + ": zone at " + std::to_string(distance) +
                       " is not after the previous one; skipped");
            continue;
        }
        zones.push_back({kind, distance});
    }
    // This runs after the loop, when the first kept zone is known. A list that starts at 400
    // becomes 0 (grass), 400, and so on, which also guarantees at least one zone.
    if (zones.empty() || zones.front().distance != 0) {
        Log::error("[world data] " + owner + ": the zones do not start at 0; a grass zone is put there");
        zones.insert(zones.begin(), Zone{2, 0});
    }

    for (pugi::xml_node r : node.children("rate")) {
        const float x = attrFloat(r, "distance", -1.0f);
        const float y = attrFloat(r, "perSecond", 0.0f);
        // A missing distance reads as -1 and is refused. Strictly rising distances keep the span
        // between two neighbouring rows above zero when the spawner divides by it.
        if (x < 0.0f || (!rates.empty() && x <= rates.back().x)) {
            Log::error("[world data] " + owner + ": rate row at " + r.attribute("distance").value() +
                       " skipped");
            continue;
        }
        // A negative rate is stored as 0, which the spawner treats as no spawns. Unlike the zones,
        // an empty rate list stays empty.
        rates.emplace_back(x, std::max(0.0f, y));
    }
}

WorldModeRow& WorldModeTable::ForMode(Hollowfield::GAME_MODE mode) {
    for (const auto& row : _dataSet)
        if (row->mode == mode) return *row;
    if (!_dataSet.empty()) return *_dataSet.front();
    // The fallback is filled on first use, and the test keeps later calls from adding a second
    // zone or rate. It spawns at one per second from distance 0.
    if (fallback_.zones.empty()) {
        fallback_.zones.push_back({2, 0});
        fallback_.rates.emplace_back(0.0f, 1.0f);
    }
    return fallback_;
}

// ---------------------------------------------------------------- zombie packs

void ZombiePackRow::Init() {
    GetValue("name", name);
    const std::string owner = "pack " + name;
    poolCount = poolSize(node, "poolCount", 0, owner);
    sideCount = poolSize(node, "sideCount", 0, owner);
    sideMin = {attrFloat(node, "sideMinX", 0), attrFloat(node, "sideMinY", 0),
               attrFloat(node, "sideMinZ", 0)};
    sideMax = {attrFloat(node, "sideMaxX", 0), attrFloat(node, "sideMaxY", 0),
               attrFloat(node, "sideMaxZ", 0)};
    deathLeft = node.attribute("deathLeft").value();
    deathRight = node.attribute("deathRight").value();
    // Weights are summed per list: each is bounded, and so is their sum.
    auto entries = [&](const char* element, std::vector<Entry>& out) {
        // The sum restarts for each call, so dynamic and static weights have separate limits.
        int total = 0;
        for (pugi::xml_node e : node.children(element)) {
            const int count = attrInt(e, "count", 0);
            Entry entry{e.attribute("model").value(), std::clamp(count, 0, kMaxZombieWeight)};
            if (entry.model.empty()) {
                Log::error("[world data] " + owner + ": a " + element + " entry without a model skipped");
                continue;
            }
            if (entry.count != count)
                Log::error("[world data] " + owner + ": " + element + " count " + std::to_string(count) +
                           " clamped to " + std::to_string(entry.count));
            // Comparing with the room left avoids adding first. With a total of 99990, a count of
            // 20 is skipped because just 10 remain, yet a later count of 5 still fits.
            if (entry.count > kMaxZombieWeight - total) {
                Log::error("[world data] " + owner + ": the " + element + " counts pass " +
                           std::to_string(kMaxZombieWeight) + "; " + entry.model + " skipped");
                continue;
            }
            total += entry.count;
            out.push_back(std::move(entry));
        }
    };
    entries("dynamic", dynamicZombies);
    entries("static", staticZombies);
}

}  // namespace hf::run::world
