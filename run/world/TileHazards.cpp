#include "run/world/TileHazards.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/util/Number.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "progression/perks/PerkBoostManager.h"
#include "run/script_moveAction.h"
#include "run/world/script_worldEverything.h"

namespace hf::run::world {
namespace {

// A distance attribute from 0 to 10000; absent gives the default, anything else is logged.
float distanceAttr(pugi::xml_node n, const char* name, float def, const std::string& owner) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    const std::optional<float> v = hf::parseFloat(a.value());
    if (!v || !std::isfinite(*v)) {
        engine::Log::error("[tile hazards] " + owner + ": " + name + " is not a number: \"" + a.value() +
                           "\"");
        return def;
    }
    const float c = std::clamp(*v, 0.0f, 10000.0f);
    if (c != *v)
        engine::Log::error("[tile hazards] " + owner + ": " + name + " " + a.value() + " clamped to " +
                           std::to_string(c));
    return c;
}

}  // namespace

void TileHazardRow::Init() {
    name = node.attribute("name").value();
    kind = kindIndex(name);
    fences.on = bool(node.attribute("fenceFirst"));
    fences.first = distanceAttr(node, "fenceFirst", 0.0f, name);
    fences.every = distanceAttr(node, "fenceEvery", 0.0f, name);
    fences.clear = distanceAttr(node, "fenceClear", 10.0f, name);
    // A spacing under a couple of units would put fences inside each other's triggers.
    if (fences.every > 0.0f && fences.every < 5.0f) {
        engine::Log::error("[tile hazards] " + name + ": fenceEvery below 5 raised to 5");
        fences.every = 5.0f;
    }
}

void TileHazardTable::SetUpData() {
    DataLoader::SetUpData();
    std::array<bool, kEnvironmentKinds> seen{};
    for (const auto& row : _dataSet) {
        if (row->kind < 0) {
            engine::Log::error("[tile hazards] unknown environment kind \"" + row->name + "\" skipped");
            continue;
        }
        if (seen[std::size_t(row->kind)])
            engine::Log::error("[tile hazards] environment kind " + row->name + " given twice");
        seen[std::size_t(row->kind)] = true;
        rules_[std::size_t(row->kind)] = row->fences;
    }
}

}  // namespace hf::run::world

using hf::run::world::FenceRule;

void TileHazards::start() {
    AddToRestartList();
    assigned_.assign(fences.size(), -1.0f);
    for (std::size_t i = 0; i < fences.size(); ++i) park(i);
}

void TileHazards::Init() {
    assigned_.assign(fences.size(), -1.0f);
    for (std::size_t i = 0; i < fences.size(); ++i) park(i);
}

void TileHazards::park(std::size_t slot) {
    if (slot < assigned_.size()) assigned_[slot] = -1.0f;
    if (engine::GameObject* g = slot < fences.size() ? fences[slot].get() : nullptr)
        g->transform().setPosition(parkedAt);
}

int TileHazards::FencesBetween(float a, float b, float* out, int max) const {
    const script_worldEverything* w = world.get();
    if (!w || max <= 0 || b < a) return 0;
    const auto& zones = w->distanceForEnvs;
    const std::size_t n = std::min(zones.size(), w->envObjects.size());
    if (n == 0) return 0;
    const int span = w->distanceLoop - w->secondStart;
    // The loops the window touches: loop 0 covers zone distances 0 .. distanceLoop, every later
    // loop secondStart .. distanceLoop, shifted by a span per loop.
    int firstLoop = 0, lastLoop = 0;
    if (span > 0) {
        firstLoop = std::max(0, int(std::floor((a - float(w->distanceLoop)) / float(span))) + 1);
        lastLoop = std::max(firstLoop, int(std::floor((b - float(w->distanceLoop)) / float(span))) + 1);
    }
    // The smallest lead and clearance of any rule: a zone that ends before the window (less that
    // clearance) or starts past it (less that lead) has no fence in the window whatever its kind.
    float minFirst = INFINITY, minClear = INFINITY;
    for (const FenceRule& r : rules)
        if (r.on) {
            minFirst = std::min(minFirst, r.first);
            minClear = std::min(minClear, r.clear);
        }
    int count = 0;
    for (int loop = firstLoop; loop <= lastLoop && count < max; ++loop) {
        const float base = span > 0 ? float(loop) * float(span) : 0.0f;
        const float lo = loop == 0 ? 0.0f : float(w->secondStart);
        const float hi = span > 0 ? float(w->distanceLoop) : INFINITY;
        for (std::size_t i = 0; i < n && count < max; ++i) {
            const float start = float(zones[i]);
            const float end = std::min(i + 1 < n ? float(zones[i + 1]) : INFINITY, hi);
            if (end - minClear < a - base || start + minFirst > b - base) continue;
            const int kind = w->ZoneKind(i);
            if (kind < 0 || std::size_t(kind) >= rules.size()) continue;
            const FenceRule& r = rules[std::size_t(kind)];
            if (!r.on) continue;
            const float from = std::max({start + r.first, a - base, lo});
            const float to = std::min(end - r.clear, b - base);
            if (to < from) continue;
            // Fence j of the zone stands at start + first + j x every, computed the same way
            // every frame, so a fence keeps its exact distance.
            const float first = start + r.first;
            long j = r.every > 0.0f && first < from ? long(std::ceil((from - first) / r.every)) : 0;
            for (; count < max; ++j) {
                const float zd = first + float(j) * r.every;
                if (zd > to) break;
                if (zd >= from) {
                    const float f = zd + base;
                    if (!PerkBoostManager::IsHeadStartRunning(f)) out[count++] = f;
                }
                if (r.every <= 0.0f) break;
            }
        }
    }
    std::sort(out, out + count);
    return count;
}

void TileHazards::lateUpdate() {
    using State = script_moveAction::GameState;
    const script_moveAction* m = move.get();
    if (!m || fences.empty()) return;
    if (assigned_.size() != fences.size()) assigned_.assign(fences.size(), -1.0f);
    if (m->currentState != State::GAME && m->currentState != State::DEAD) return;

    const float N = m->distanceCount;
    // Where run distance 0 is in the scene this frame; the floating origin moves it. The fences
    // stay centred on the player sideways, as the ground and the corn rows do.
    const engine::Vec3 at = m->transform().position();
    const float origin = at.z - N;
    for (std::size_t i = 0; i < fences.size(); ++i)
        if (assigned_[i] >= 0.0f && assigned_[i] < N - lookBehind) park(i);

    constexpr int kMax = 32;
    float wanted[kMax];
    const int count = FencesBetween(std::max(0.0f, N - lookBehind), N + lookAhead, wanted, kMax);
    for (int k = 0; k < count; ++k) {
        const float f = wanted[k];
        bool have = false;
        for (float d : assigned_) have = have || d == f;
        if (have) continue;
        const auto free = std::find(assigned_.begin(), assigned_.end(), -1.0f);
        if (free == assigned_.end()) break;  // the nearest fences come first
        *free = f;
    }
    for (std::size_t i = 0; i < fences.size(); ++i) {
        engine::GameObject* g = fences[i].get();
        if (g && assigned_[i] >= 0.0f) g->transform().setPosition({at.x, 0.0f, assigned_[i] + origin});
    }
}

namespace hf::run::world {

TileHazards& buildTileHazards(script_worldEverything& world, script_moveAction& move, int count) {
    engine::GameObject& root = engine::GameObject::create("tileHazards");
    auto& hazards = root.addComponent<TileHazards>();
    hazards.world = &world;
    hazards.move = &move;
    hazards.rules = TileHazardTable::Instance().Rules();
    auto material = engine::Material::create("fence");
    for (int i = 0; i < count; ++i) {
        engine::GameObject& fence = engine::createChild(root, "fence", hazards.parkedAt);
        auto& r = fence.addComponent<engine::Renderer>();
        r.setSharedMaterial(material);
        r.meshName = "fence";
        // Wider than anywhere the player can run, knee high.
        auto& box = fence.addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {80.0f, 1.0f, 0.6f};
        box.center = {0.0f, 0.5f, 0.0f};
        hazards.fences.emplace_back(&fence);
    }
    return hazards;
}

}  // namespace hf::run::world
