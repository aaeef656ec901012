/*
 * Places pooled props ahead of the player as the run distance grows. At start the table for the
 * mode is copied and LoadProps makes one hidden object per entry, so an index means the same prop
 * in the table and in the pool. While spawning is allowed, update compares the run distance with
 * the table, moves the due object into place and records it in spawnList. UpdateSpawnedItems drops
 * the record once the run is far enough past it.
 */
#include "run/world/script_propsSpawner.h"

#include <cmath>

#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "run/script_moveAction.h"

using GAME_MODE = Hollowfield::GAME_MODE;

void script_propsSpawner::start() {
    AddToRestartList();
    // Taken as a copy before the pool is sized and loaded; a later change of mode or of the source
    // tables doesn't reach it.
    selectedSpawnerInfo = GetCurrentSpawnerInfo(modeBased);
    propPool.assign(selectedSpawnerInfo.props.size(), nullptr);
    if (cameraMove) moveActionScript = cameraMove->getComponent<script_moveAction>();
    if (!debugTurnOffProps) LoadProps(Hollowfield::deviceFast);
}

const script_propsSpawner::PropSpawnerInfo& script_propsSpawner::GetCurrentSpawnerInfo(
    bool basedOnMode) const {
    if (!basedOnMode) return SpawnerInfoClassic;
    switch (Hollowfield::CurrentMode()) {
        case GAME_MODE::HARDCORE:
            return SpawnerInfoHardcore;
        case GAME_MODE::MASSACRE:
            return SpawnerInfoMassacre;
        case GAME_MODE::PITCHBLACK:
            return SpawnerInfoPitchBlack;
        default:
            return SpawnerInfoClassic;
    }
}

float script_propsSpawner::GetCurrentModeSpawnDistance() const {
    return Hollowfield::CurrentMode() == GAME_MODE::HARDCORE ? HardCoreModeSpawnDistance
                                                             : DefaultSpawnDistance;
}

void script_propsSpawner::LoadProps(bool highDetail) {
    if (!highDetail && highDevicesOnly) return;
    auto& e = engine::Engine::current();
    propPool.resize(selectedSpawnerInfo.props.size());
    for (std::size_t i = 0; i < selectedSpawnerInfo.props.size(); ++i) {
        engine::GameObject* g = e.instantiate(selectedSpawnerInfo.props[i].UniquePropName);
        // A failed load leaves a null slot instead of shortening the pool, so the later indices
        // still match the table.
        propPool[i] = g;
        if (!g) continue;
        if (parentForSyncables) g->transform().setParent(&parentForSyncables->transform());
        g->setActive(false);
    }
}

void script_propsSpawner::Init() {
    Reset();
}

void script_propsSpawner::Reset() {
    if (highDevicesOnly && !Hollowfield::deviceFast) return;
    propCount = 0;
    for (auto& p : propPool)
        if (p) p->setActive(false);
    lastDropDistance = 0;
    spawnList.clear();
    // Room for every prop in play at once (a recurring one may be in twice): placing one in a
    // frame allocates nothing.
    spawnList.reserve(propPool.size() + 8);
}

void script_propsSpawner::update() {
    if (script_moveAction::gameGoing() && (Hollowfield::deviceFast || !highDevicesOnly) &&
        !debugTurnOffProps && canSpawnProps) {
        if (IsReoccuring)
            CheckPropSpawnDistancesReoccuring();
        else
            CheckPropSpawnDistances();
    }
    // Runs even while spawning is not allowed, so that props already placed still expire.
    UpdateSpawnedItems();
}

namespace {
float runDistance(const engine::Ref<script_moveAction>& m) {
    return m ? m->distanceCount : 0.0f;
}
}  // namespace

void script_propsSpawner::CheckPropSpawnDistances() {
    const auto& props = selectedSpawnerInfo.props;
    if (propCount >= int(props.size())) return;
    const PropInfo& prop = props[std::size_t(propCount)];
    // Due DepthSpawnDistance early: with 500, a prop listed at 1000 is handled once the run passes
    // 500. Only the entry at propCount is tested, so the table has to be in ascending order; a
    // nearer prop listed later would wait for the one before it.
    if (runDistance(moveActionScript) > float(prop.UniquePropSpawnDistances) - DepthSpawnDistance) {
        // One roll per prop: a failed one skips it until the next Reset.
        if (CheckSpawnChance(prop))
            SpawnProp();
        else
            ++propCount;
    }
}

void script_propsSpawner::SpawnProp() {
    const std::size_t i = std::size_t(propCount);
    const PropInfo& prop = selectedSpawnerInfo.props[i];
    engine::GameObject* object = i < propPool.size() ? propPool[i].get() : nullptr;
    const float h = GetPropHorizontalRange(prop);
    // The range is a full width centred on the rig: 10 gives an offset from -5 to 5.
    const float xOffset = engine::Random::range(-h / 2, h / 2);
    const float r = GetPropDepthRange(prop);
    const float zOffset = engine::Random::range(-r / 2, r / 2);
    const float d = runDistance(moveActionScript);
    const engine::Vec3 rig = cameraMove ? cameraMove->transform().position() : engine::Vec3(0.0f);
    // Turns a run distance into world z relative to the rig: listed at 1000 with 501 run, the prop
    // lands 499 ahead, before zOffset.
    const engine::Vec3 pos(rig.x + xOffset, 0.0f,
                           rig.z + (float(prop.UniquePropSpawnDistances) - d) + zOffset);
    if (object) {
        object->transform().setPosition(pos);
        object->setActive(true);
        ResetScripts(*object, pos);
        spawnList.emplace_back(object, float(prop.UniquePropSpawnDistances), DepthSpawnDistance, false);
    }
    // Advances even for a null slot, or the spawner would stay on that entry and never reach the
    // next.
    ++propCount;
}

void script_propsSpawner::CheckPropSpawnDistancesReoccuring() {
    const auto& props = selectedSpawnerInfo.props;
    if (props.empty()) return;
    const float period = GetCurrentModeSpawnDistance();
    // With a period of 600 and a lead of 500, the prop is placed for 600 once the run passes 100,
    // and for 1200 past 700. lastDropDistance moves only after a successful roll, so a failed one
    // is repeated on the next frame and delays the prop instead of skipping it.
    if (runDistance(moveActionScript) > lastDropDistance + period - DepthSpawnDistance &&
        CheckSpawnChance(props[0])) {
        lastDropDistance += period;
        SpawnReoccuringProp(lastDropDistance);
    }
}

void script_propsSpawner::SpawnReoccuringProp(float zPosition) {
    const PropInfo& prop = selectedSpawnerInfo.props[0];
    engine::GameObject* object = propPool.empty() ? nullptr : propPool[0].get();
    const float h = GetPropHorizontalRange(prop);
    const float xOffset = engine::Random::range(-h / 2, h / 2);
    const float r = GetPropDepthRange(prop);
    const float zOffset = engine::Random::range(-r / 2, r / 2);
    const float d = runDistance(moveActionScript);
    const engine::Vec3 rig = cameraMove ? cameraMove->transform().position() : engine::Vec3(0.0f);
    const engine::Vec3 pos(rig.x + xOffset, 0.0f, rig.z + (zPosition - d) + zOffset);
    if (!object) return;
    object->transform().setPosition(pos);
    object->setActive(true);
    ResetScripts(*object, pos);
    spawnList.emplace_back(object, zPosition, DepthSpawnDistance, true);
}

void script_propsSpawner::UpdateSpawnedItems() {
    const float d = runDistance(moveActionScript);
    for (auto it = spawnList.begin(); it != spawnList.end();) {
        if (d > it->endLocation) {
            // A recurring prop shares one object between its entries, so it stays active when an
            // old entry expires; hiding it would remove the placement ahead.
            if (!it->isReoccuring && it->prop) it->prop->setActive(false);
            it = spawnList.erase(it);
        } else {
            ++it;
        }
    }
}

bool script_propsSpawner::CheckSpawnChance(const PropInfo& prop) {
    return GetPropSpawnChance(prop) > engine::Random::value();
}

// Does nothing here; a subclass can override it to prepare a prop, which is already in place and
// active when this is called.
void script_propsSpawner::ResetScripts(engine::GameObject& prop, const engine::Vec3& pos) {
    (void)prop;
    (void)pos;
}

float script_propsSpawner::GetPropSpawnChance(const PropInfo& prop) const {
    return prop.spawnChance == -1 ? defaultSpawnChance : prop.spawnChance;
}

float script_propsSpawner::GetPropHorizontalRange(const PropInfo& prop) const {
    return prop.horizontalSpawnRange == -1 ? defaultHorizontalSpawnRange : prop.horizontalSpawnRange;
}

float script_propsSpawner::GetPropDepthRange(const PropInfo& prop) const {
    return prop.depthSpawnRange == -1 ? defaultDepthSpawnRange : prop.depthSpawnRange;
}

bool script_propsSpawner::CanSpawnHere(float zDist) const {
    if (debugTurnOffProps || (highDevicesOnly && !Hollowfield::deviceFast)) return true;
    const auto& props = selectedSpawnerInfo.props;
    for (std::size_t i = 0; i < propPool.size() && i < props.size(); ++i) {
        const engine::GameObject* p = propPool[i].get();
        // The buffer counts on both sides: 30 around a prop at z 100 refuses anything between 70
        // and 130, with the two ends allowed.
        if (p && std::fabs(p->transform().position().z - zDist) < props[i].spawnBuffers.z) return false;
    }
    return true;
}

bool script_propsSpawner::CanSpawnHereTotalDistance(float zDist) const {
    if (debugTurnOffProps || (highDevicesOnly && !Hollowfield::deviceFast)) return true;
    // Works from the table instead of the pool, so it also answers for props that are not placed
    // yet.
    for (const PropInfo& prop : selectedSpawnerInfo.props)
        if (std::fabs(float(prop.UniquePropSpawnDistances) - zDist) <
            prop.spawnBuffers.z + prop.depthSpawnRange)
            return false;
    return true;
}
