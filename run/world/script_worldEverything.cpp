/*
 * Runs the looping field: it steps a sequence of zones by run distance and keeps roads, corn,
 * grass, fog and sky in line with it. InitGameMode loads or generates the zone lists, and Init
 * derives the road, corn and grass state from them. Each worldStep folds the camera's world z back
 * every 100 units and folds the run distance into distanceCount_ for looping; placement undoes
 * both folds through camResetCount and loopOffset. Zone kinds are indices into envList and into
 * the look and sound tables, so these must keep the same order.
 */
#include "run/world/script_worldEverything.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/content/script_cacheManager.h"
#include "core/util/ShaderConst.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "progression/perks/script_perkManager.h"
#include "run/FlashlightModeGamePlay.h"
#include "run/RunUtil.h"
#include "run/script_moveAction.h"
#include "run/script_pitchBlackModeManager.h"
#include "run/script_trackables.h"
#include "run/world/WorldContent.h"
#include "run/world/script_farmProps.h"
#include "run/world/script_grassTreadmill.h"
#include "run/world/script_propsSpawner.h"
#include "run/world/script_zombiePack.h"

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using GAME_MODE = Hollowfield::GAME_MODE;

namespace {

bool pitchBlack() {
    return Hollowfield::CurrentMode() == GAME_MODE::PITCHBLACK;
}

engine::AudioSource* sourceOf(const engine::Ref<GameObject>& g) {
    return g ? g->getComponent<engine::AudioSource>() : nullptr;
}

engine::Renderer* rendererOf(GameObject* g) {
    return g ? g->getComponent<engine::Renderer>() : nullptr;
}

// The object's own material (made once, then reused).
engine::Material* ownMaterial(GameObject* g) {
    engine::Renderer* r = rendererOf(g);
    return r ? r->material().get() : nullptr;
}

Color scaled(const Color& c, float m) {
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}

void moveTo(GameObject* g, const Vec3& p) {
    if (g) g->transform().setPosition(p);
}

// Switches one renderer on the piece and one on each direct child; the objects stay active, so
// their scripts carry on.
void setRenderers(GameObject& piece, bool on) {
    if (engine::Renderer* r = piece.getComponent<engine::Renderer>()) r->setEnabled(on);
    for (engine::Transform* c : piece.transform().children())
        if (engine::Renderer* r = c->gameObject().getComponent<engine::Renderer>()) r->setEnabled(on);
}

}  // namespace

// ---------------------------------------------------------------- records

std::vector<script_worldEverything::GameObjectRef> script_worldEverything::ModeEnvironmentDefinition::Env()
    const {
    std::vector<GameObjectRef> out;
    out.reserve(environment.size());
    for (const auto& z : environment) out.push_back(z.environment);
    return out;
}

std::vector<int> script_worldEverything::ModeEnvironmentDefinition::Distances() const {
    std::vector<int> out;
    out.reserve(environment.size());
    for (const auto& z : environment) out.push_back(z.distance);
    return out;
}

// ---------------------------------------------------------------- lifecycle

script_worldEverything::script_worldEverything() {
    zombiePipeline.clear();
    objectPipeline.clear();
}

void script_worldEverything::awake() {
    if (!crowsMat) return;
    // The crows draw with the world's own copy, so that its tint changes no other object.
    const engine::MaterialRef shared = crowsMat;
    crowsMat = shared->clone();
    if (engine::Renderer* r = rendererOf(crowsSoundObj.get()))
        if (r->sharedMaterial() == shared) r->setSharedMaterial(crowsMat);
}

// Order matters here: the low-detail grass has to exist before Init collects its pieces, and
// InitGameMode fills the zone lists that Init reads. The tokens of both event handlers are kept so
// that onDestroy can remove them.
void script_worldEverything::start() {
    HighResGrass = Hollowfield::isDeviceFast() && !pitchBlack();
    setFog(currentFog);

    if (Hollowfield* r = Hollowfield::Instance()) {
        // The intro's set comes from the content cache too (only while it is still to be shown).
        if (r->cacheManager) r->cacheManager->LoadIntroScene();
        OnZombiePackChanged(r->GetZombiePack());
        packToken_ = r->OnZombiePackChanged.add(
            [this](const std::string& name) { OnZombiePackChanged(name); }, lifeToken());
    }
    AddToRestartList();

    if (cameraMove) playerMoveAction = cameraMove->getComponent<script_moveAction>();
    if (trackables) trackerScript = trackables->getComponent<script_trackables>();
    if (Hollowfield::Instance()) perkManager = Hollowfield::Instance()->perkManager;

    if (!HighResGrass) {
        engine::Engine& e = engine::Engine::current();
        const std::string& grassPath = pitchBlack() ? nightGrassResource : dayGrassResource;
        const std::string& groundPath = pitchBlack() ? nightGroundResource : dayGroundResource;
        if (!grassPath.empty() && e.hasTemplate(grassPath)) camGrass = e.instantiate(grassPath);
        if (!groundPath.empty() && e.hasTemplate(groundPath)) baseGround = e.instantiate(groundPath);
        // The grass takes a fixed slot in camSyncables so that ResetEnv and shiftOrigin move it
        // together with the rest of the field.
        if (camSyncables.size() <= std::size_t(kLowGrassSlot)) camSyncables.resize(kLowGrassSlot + 1);
        camSyncables[kLowGrassSlot] = camGrass;
        // The treadmill reads cameraObj in its own start, so the rig has to be handed over before
        // that runs.
        if (camGrass)
            if (auto* treadmill = camGrass->getComponent<script_grassTreadmill>())
                treadmill->cameraObj = cameraMove;
    }
    if (skytorus)
        if (engine::Renderer* r = rendererOf(skytorus.get())) skyMat = r->sharedMaterial();

    InitGameMode();
    if (script_moveAction::gameGoing()) Init();

    farmPropsScript = getComponent<script_farmProps>();
    buildings = getComponent<script_propsSpawner>();
    if (playerMoveAction)
        grassToken_ = playerMoveAction->OnGrassMoved.add([this] { CleanTrees(); }, lifeToken());
    CleanTrees();
}

void script_worldEverything::onDestroy() {
    if (Hollowfield::Instance()) Hollowfield::Instance()->OnZombiePackChanged.remove(packToken_);
    if (playerMoveAction) playerMoveAction->OnGrassMoved.remove(grassToken_);
}

void script_worldEverything::OnZombiePackChanged(const std::string& zombiePackName) {
    // The old pack goes before the new one is asked for, and gives up its models before its object
    // is destroyed. With no cache manager the old pack is still removed and nothing is loaded here
    // in its place.
    if (script_zombiePack* pack = script_zombiePack::GetInstance()) {
        pack->RemoveModels();
        engine::destroy(&pack->gameObject());
    }
    // Packs come only from the content cache.
    if (Hollowfield* r = Hollowfield::Instance(); r && r->cacheManager)
        r->cacheManager->LoadAssetBundle(zombiePackName);
}

// ---------------------------------------------------------------- zones

const script_worldEverything::ModeEnvironmentDefinition* script_worldEverything::GetEnvironmentByMode(
    GAME_MODE mode) const {
    // The first definition doubles as the fallback for a mode without its own entry; null comes
    // back only when there are no definitions. The pointer leads into modeDefintions, so it must
    // not be kept across a change to that vector.
    for (const auto& d : modeDefintions)
        if (d.mode == mode) return &d;
    return modeDefintions.empty() ? nullptr : &modeDefintions.front();
}

const script_worldEverything::ModeEnvironmentDefinition*
script_worldEverything::CurrentEnvironmentDefinition() const {
    return GetEnvironmentByMode(Hollowfield::CurrentMode());
}

// Searches from the end, so a tile listed twice in envList gives its highest index; null or an
// unlisted tile gives -1.
int script_worldEverything::EnvIndex(const GameObject* tile) const {
    if (!tile) return -1;
    for (int i = int(envList.size()) - 1; i >= 0; --i)
        if (envList[std::size_t(i)].get() == tile) return i;
    return -1;
}

// Loads the zone lists, loop distance and grass texture table for the mode. It has to run before
// Init, which builds roads, corn patches and the start texture from them. With no definition the
// lists are emptied but distanceLoop keeps its earlier value.
void script_worldEverything::InitGameMode() {
    if (const ModeEnvironmentDefinition* def = CurrentEnvironmentDefinition()) {
        envObjects = def->Env();
        distanceForEnvs = def->Distances();
        distanceLoop = def->distanceLoop;
        distanceXSpawnPerSecY = def->spawnRate;
    } else {
        envObjects.clear();
        distanceForEnvs.clear();
        distanceXSpawnPerSecY.clear();
    }

    const GAME_MODE mode = Hollowfield::CurrentMode();
    // Hardcore replaces the listed sequence with three generated phases. A closing grass zone is
    // added 100 past the start of the last road, and the loop distance is set to that same point.
    if (mode == GAME_MODE::HARDCORE) {
        map.clear();
        distances.clear();
        phasesGenerated = 0;
        for (int phase = 1; phase <= 3; ++phase) GenerateNewMapPhase(phase);
        const int last = distances.empty() ? 0 : distances.back() + 100;
        map.push_back(envList.size() > std::size_t(kGrass) ? envList[kGrass] : GameObjectRef());
        distances.push_back(last);
        distanceLoop = last;
        envObjects = map;
        distanceForEnvs = distances;
    }

    auto& globals = engine::ShaderGlobals::current();
    if (mode != GAME_MODE::PITCHBLACK) {
        if (batteryBarObj) batteryBarObj->setActive(false);
        if (regularPlayerSpotlight) regularPlayerSpotlight->setEnabled(true);
        envGrassTexturesLocal = envGrassTexture;
        globals.setFloat(ShaderConst::EYES_FALLOF(), 1.0f);
        engine::RenderSettings::current().ambientLight = ambientLightColDay;
    } else {
        if (batteryBarObj) batteryBarObj->setActive(true);
        globals.setColor(ShaderConst::FOG_COLOR(), Color{0, 0, 0, 1});
        envGrassTexturesLocal = envTorchGrassTexture;
        if (regularPlayerSpotlight) regularPlayerSpotlight->setEnabled(false);
        globals.setFloat(ShaderConst::EYES_FALLOF(), 0.5f);
    }

    refreshKinds();
    if (distanceLoop <= secondStart && !loopWarned_) {
        loopWarned_ = true;
        engine::Log::error("WORLD: the loop distance " + std::to_string(distanceLoop) +
                           " is not past the resume distance " + std::to_string(secondStart) +
                           "; the zone sequence does not loop");
    }
}

int script_worldEverything::zoneCount() const {
    // The shorter list sets the count, so an index below it is valid in both.
    return int(std::min(envObjects.size(), distanceForEnvs.size()));
}

// Looks up each zone's kind once and remembers the tile and the envList size it was found with,
// which ZoneKind uses to tell whether an entry still holds.
void script_worldEverything::refreshKinds() {
    envKinds_.resize(std::size_t(zoneCount()));
    envKindTiles_.resize(envKinds_.size());
    envKindListSize_ = envList.size();
    for (std::size_t i = 0; i < envKinds_.size(); ++i) {
        envKindTiles_[i] = envObjects[i].get();
        envKinds_[i] = EnvIndex(envKindTiles_[i]);
    }
}

int script_worldEverything::ZoneKind(std::size_t i) const {
    const GameObject* tile = i < envObjects.size() ? envObjects[i].get() : nullptr;
    // A changed tile or envList size makes the cached kind stale, and the search is then done
    // again without storing the result.
    if (i < envKinds_.size() && envKindTiles_[i] == tile && envKindListSize_ == envList.size())
        return envKinds_[i];
    return EnvIndex(tile);
}

// Appends one phase of nine zones to map and distances: grass, a first block, grass and a second
// block, where one block is spruce and the other corn. Lengths are counted in tiles of 100 units
// and grow with phaseNumber, while phasesGenerated shifts the split between the three kinds.
// InitGameMode sets phasesGenerated to 0 before the first phase.
void script_worldEverything::GenerateNewMapPhase(int phaseNumber) {
    const float b = float(phasesGenerated);
    ++phasesGenerated;
    const float a = float(16 * phaseNumber - 5);
    const float c = (b + 1.2f) + (b + 2.4f) + (b + 1.8f);
    // d is the total of grass tiles, e the spruce tiles and f the corn tiles. For the first phase
    // a is 11 and c is 5.4, so d is floor(4.89) = 4, e falls between 2 and 5 and f between 1 and
    // 3.
    int d = int(std::floor(a * ((b + 2.4f) / c)));
    const float r1 = engine::Random::range(0.75f, 1.5f);
    int e = int(std::floor(r1 * (a * ((b + 1.8f) / c))));
    const float r2 = engine::Random::range(0.75f, 1.25f);
    int f = int(std::floor(r2 * (a * ((b + 1.2f) / c))));
    d = std::clamp(d, 1, 20);
    e = std::clamp(e, 1, 10);
    f = std::clamp(f, 1, 10);
    const float r3 = engine::Random::value();
    // A phase starts 100 past the start of the road that ended the one before, which is where that
    // road ends.
    const int S = distances.empty() ? 0 : distances.back() + 100;
    const float r4 = engine::Random::range(0.75f, 1.5f);
    // h of the d grass tiles come before the first block and the other d - h between the blocks.
    // With d at 4 the base is 2, so a factor of 1.2 gives h = 2.
    const int h = int(std::floor(r4 * float((d + d % 2) / 2)));

    auto kind = [&](int k) {
        return std::size_t(k) < envList.size() ? envList[std::size_t(k)] : GameObjectRef();
    };
    // n reaches nine in either block order, so currentMapPhase needs that many slots.
    int n = 0;
    auto put = [&](int k, int at) {
        currentMapPhase[std::size_t(n++)] = kind(k);
        map.push_back(kind(k));
        distances.push_back(at);
    };
    // Each block lays its zones from X and gives back the start of its last road.
    auto spruce = [&](int X) {
        put(kGrass2Spruce1, X);
        put(kGrass2Spruce2, X + 100);
        put(kSpruce, X + 200);
        put(kSpruce2Grass, X + 200 + 100 * e);
        return X + 200 + 100 * e;
    };
    auto corn = [&](int X) {
        put(kGrass2Corn, X);
        put(kCorn, X + 100);
        put(kCorn2Grass, X + 100 + 100 * f);
        return X + 100 + 100 * f;
    };
    put(kGrass, S);
    // With S = 0, h = 2, d = 4, e = 3, f = 2 and spruce first, the zones start at 0, 200, 300,
    // 400, 700, 800, 1000, 1100 and 1300, and the next phase begins at 1400.
    const int X = S + 100 * h;
    const bool spruceFirst = r3 <= 0.5f;
    const int L = spruceFirst ? spruce(X) : corn(X);
    put(kGrass, L + 100);
    const int Y = L + 100 + 100 * (d - h);
    if (spruceFirst)
        corn(Y);
    else
        spruce(Y);
}

void script_worldEverything::Restart() {
    // Hardcore draws a new map for every restart, before Init reads the lists; the other modes
    // keep those made in start.
    if (Hollowfield::CurrentMode() == GAME_MODE::HARDCORE) InitGameMode();
    Init();
}

namespace {
// An index out of range gives def, so a kind of -1 or a table that is too short needs no check at
// the call.
template <typename T>
T at(const std::vector<T>& v, int i, T def = T()) {
    return i >= 0 && std::size_t(i) < v.size() ? v[std::size_t(i)] : def;
}
}  // namespace

// Clears the run state, applies the start look, parks the pools and then derives the road, corn
// and grass lists from the zones. It can be repeated, since each derived list is emptied before it
// is filled.
void script_worldEverything::Init() {
    // ---- zones: 1. reset
    camResetCount = nextTile = loopedEnv = 0;
    c2gRoadSize = g2cRoadSize = s2gRoadSize = 0;
    nextC2G = nextG2C = nextS2G = 0;
    nextCorn = 0;
    grassStopStart1 = grassStopEnd1 = grassStopStart2 = grassStopEnd2 = 0;
    cornActive = cornSize = 0;
    checkC2G = checkG2C = checkS2G = true;
    grassStopG2C = grassStopC2G = grassStopS2G = 99999;
    grassCheckG2C = grassCheckC2G = grassCheckS2G = false;
    grassCheckEndG2C = grassCheckEndC2G = grassCheckEndS2G = false;
    thisTileType.reset();
    nextTileType.reset();
    thisSound.reset();
    thisGrassTexture.reset();
    nextGrassTexture.reset();
    thisStretch = nextStretch = 0;
    thisAlpha = nextAlpha = fadeDistance = 0.0f;
    thisSpawnZombies = thisSpawnStatic = thisSpawnStumps = thisSpawnLightTrees = thisSpawnTrees =
        thisSpawnStaticTrees = false;
    nextSpawnZombies = nextSpawnStatic = nextSpawnStumps = nextSpawnLightTrees = nextSpawnTrees =
        nextSpawnStaticTrees = false;
    endLoopCheck = false;
    onRoad = false;
    distanceCount_ = 0.0f;
    thisFog = currentFog = nextFog = Color{1, 1, 1, 1};
    setFog(currentFog);

    // 2. the sky of the start zone (grass)
    const bool pb = pitchBlack();
    // At night the sky starts black with no blend; stepLook brightens it later from the light
    // intensity.
    const float m = pb ? 0.0f : 1.0f;
    const Color grassFog = at(envFogColour, kGrass, Color{1, 1, 1, 1});
    const float grassBlend = at(envBGBlend, kGrass, 1.0f);
    if (skyMat) {
        skyMat->setTexture(ShaderConst::MAIN_TEX(), pb ? NightSky : DaySky);
        skyMat->setColor(ShaderConst::COLOR(), scaled(grassFog, m));
        skyMat->setFloat(ShaderConst::BLEND(), m * grassBlend);
    }
    setFog(grassFog);
    if (crowsMat) crowsMat->setColor(ShaderConst::TINT_COLOR(), Color{0.5f, 0.5f, 0.5f, 0.5f * grassBlend});
    if (engine::AudioSource* crows = sourceOf(crowsSoundObj)) crows->setVolume(grassBlend / 10.0f);
    if (engine::Material* tower = ownMaterial(towerLight.get()))
        tower->setColor(Color{grassBlend, grassBlend, grassBlend, 1});

    // 3.
    ResetEnv();

    // 4. road counts and corn sizes; 6. road middles; 7. corn patches
    grass2cornRoadZ.clear();
    corn2grassRoadZ.clear();
    spruce2grassRoadZ.clear();
    cornPatches.clear();
    refreshKinds();
    const int zones = int(envKinds_.size());
    for (int i = 0; i < zones; ++i) {
        const int kind = envKinds_[std::size_t(i)];
        const int start = distanceForEnvs[std::size_t(i)];
        // Roads are taken as 100 units long and are placed by their middle, hence start + 50.
        if (kind == kCorn2Grass) ++c2gRoadSize, corn2grassRoadZ.push_back(start + 50);
        if (kind == kGrass2Corn) ++g2cRoadSize, grass2cornRoadZ.push_back(start + 50);
        if (kind == kSpruce2Grass) ++s2gRoadSize, spruce2grassRoadZ.push_back(start + 50);
        if (kind != kCorn) continue;
        // The last zone is followed by the first. If that one starts earlier, the length is
        // negative and a corn zone here adds only its opening patch.
        const int following = distanceForEnvs[std::size_t((i + 1) % zones)];
        const int length = following - start;
        if (length >= 100) cornSize += length / 100;
        const int n = length / 100;
        // Corn of 300 units starting at 1100 gives an opening patch at 1100 and follow-ups at 1175
        // and 1250. placeCornRows moves the rows 75 on for each follow-up, so the two steps have
        // to match.
        cornPatches.push_back({float(start), true});
        if (length >= 200)
            for (int k = 1; k <= n - 1; ++k) cornPatches.push_back({float(start + 75 * k), false});
    }

    // 5. the low-detail grass pieces
    camGrassEach.clear();
    camGrassSwap.clear();
    if (!HighResGrass && camGrass) {
        // A piece without a child gets a null entry, so that camGrassEach, camGrassSwap and the
        // children of camGrass share one index.
        for (engine::Transform* piece : camGrass->transform().children()) {
            engine::Transform* first = piece->child(0);
            camGrassEach.emplace_back(first ? &first->gameObject() : nullptr);
        }
        camGrassSwap.assign(camGrassEach.size(), false);
    }

    // 8. ambience
    if (pb) {
        if (dandelionPool) dandelionPool->setActive(false);
        if (mothPool) mothPool->setActive(true);
        if (engine::AudioSource* night = sourceOf(nightAmbienceSoundObj)) night->play();
        if (engine::AudioSource* crows = sourceOf(crowsSoundObj)) crows->stop();
    } else {
        if (dandelionPool) dandelionPool->setActive(true);
        if (mothPool) mothPool->setActive(false);
        if (engine::AudioSource* night = sourceOf(nightAmbienceSoundObj)) night->stop();
        if (engine::AudioSource* crows = sourceOf(crowsSoundObj)) crows->play();
    }
    // 9. slow devices
    if (!Hollowfield::isDeviceFast()) {
        // Comes after the ambience step, which has just switched one of the two pools on. With
        // dandelions false, later resets no longer park that pool.
        if (RollingFog) RollingFog->setActive(false);
        dandelions = false;
        if (dandelionPool) dandelionPool->setActive(false);
        if (mothPool) mothPool->setActive(false);
    }

    initSpawner();
}

void script_worldEverything::parkChildren(GameObject* pool, const Vec3& local, bool deactivate) {
    if (!pool) return;
    for (engine::Transform* c : pool->transform().children()) {
        c->setLocalPosition(local);
        if (deactivate) c->gameObject().setActive(false);
    }
}

// Puts the synced objects back at world z 0, parks the pools and gives the low-detail grass the
// texture of the first zone. While the intro is still to be shown, the pools, corn rows and roads
// are left where they stand.
void script_worldEverything::ResetEnv() {
    engine::Log::info("WORLD: ResetEnv");
    for (auto& s : camSyncables) {
        if (!s) continue;
        const Vec3 p = s->transform().position();
        s->transform().setPosition({p.x, p.y, 0.0f});
    }
    if (Hollowfield::Instance() && !Hollowfield::Instance()->ShouldShowIntroSequence()) {
        // Parked zombies are also switched off, so that nothing of a run goes on off the field.
        parkChildren(zombiePool.get(), zombieOrigin, true);
        parkChildren(staticPool.get(), staticPoolOrigin, false);
        parkChildren(stumpPool.get(), objectOrigin, false);
        parkChildren(lightTreePool.get(), objectOrigin, false);
        parkChildren(staticTreePool.get(), objectOrigin, false);
        parkChildren(treePool.get(), objectOrigin, false);
        if (dandelions) parkChildren(dandelionPool.get(), objectOrigin, false);
        for (auto& row : cornBackRows) moveTo(row.get(), cornOrigin);
        moveTo(cornFrontRow.get(), cornOrigin);
        moveTo(grass2cornRoad.get(), cornOrigin);
        moveTo(corn2grassRoad.get(), cornOrigin);
        moveTo(spruce2grassRoad.get(), cornOrigin);
    }
    if (!HighResGrass && camGrass) {
        engine::TextureRef texture;
        if (!envObjects.empty())
            for (std::size_t k = 0; k < envList.size(); ++k)
                if (envList[k] && envList[k] == envObjects.front()) {
                    texture = at(envGrassTexturesLocal, int(k));
                    break;
                }
        for (engine::Transform* piece : camGrass->transform().children())
            if (engine::Transform* first = piece->child(0))
                if (engine::Material* mat = ownMaterial(&first->gameObject())) mat->setMainTexture(texture);
    }
}

// Switches off trees that have fallen behind world z 0. The pool's z is added to the local z,
// which gives the world z as long as the pool is neither rotated nor scaled.
void script_worldEverything::CleanTrees() {
    for (GameObject* pool : {lightTreePool.get(), staticTreePool.get(), treePool.get()}) {
        if (!pool) continue;
        const float poolZ = pool->transform().position().z;
        for (engine::Transform* c : pool->transform().children())
            if (c->localPosition().z + poolZ < 0.0f) c->gameObject().setActive(false);
    }
}

// Moves the right-hand row of a group of three to its left side: rows at 94, 100 and 106 become
// 88, 94 and 100, because 18 is three spacings of 6. The array is rotated with it, so index offset
// stays the leftmost row and offset + 1 the middle. The groups begin at offsets 0 and 3.
void script_worldEverything::cycleCornLeft(int offset) {
    if (offset < 0 || std::size_t(offset + 2) >= cornBackRows.size()) return;
    const std::size_t o = std::size_t(offset);
    GameObjectRef moved = cornBackRows[o + 2];
    cornBackRows[o + 2] = cornBackRows[o + 1];
    cornBackRows[o + 1] = cornBackRows[o];
    cornBackRows[o] = moved;
    if (moved) moved->transform().translate({-18.0f, 0.0f, 0.0f}, engine::Space::World);
}

// The mirror of cycleCornLeft: rows at 94, 100 and 106 become 100, 106 and 112.
void script_worldEverything::cycleCornRight(int offset) {
    if (offset < 0 || std::size_t(offset + 2) >= cornBackRows.size()) return;
    const std::size_t o = std::size_t(offset);
    GameObjectRef moved = cornBackRows[o];
    cornBackRows[o] = cornBackRows[o + 1];
    cornBackRows[o + 1] = cornBackRows[o + 2];
    cornBackRows[o + 2] = moved;
    if (moved) moved->transform().translate({18.0f, 0.0f, 0.0f}, engine::Space::World);
}

void script_worldEverything::ReportLeaks() {
    engine::Engine& e = engine::Engine::current();
    std::set<const engine::Texture*> textures;
    std::set<const engine::AudioClip*> clips;
    std::set<std::string> meshes;
    std::set<const engine::Material*> materials;
    std::size_t components = 0;
    for (GameObject* g : e.objects()) {
        components += g->components().size();
        for (engine::Renderer* r : g->getComponents<engine::Renderer>()) {
            if (!r->meshName.empty()) meshes.insert(r->meshName);
            for (const auto& m : r->sharedMaterials()) {
                if (!m) continue;
                materials.insert(m.get());
                for (const auto& [id, t] : m->textures())
                    if (t) textures.insert(t.get());
            }
        }
        for (engine::AudioSource* s : g->getComponents<engine::AudioSource>())
            if (s->clip()) clips.insert(s->clip().get());
    }
    std::string meshList;
    for (const auto& m : meshes) meshList += "\t" + m + "\n";
    std::string report = "--- LEAK REPORT ---\n";
    report += "All objects: " + std::to_string(e.objects().size() + components) + "\n";
    report += "Textures: " + std::to_string(textures.size()) + "\n";
    report += "AudioClips: " + std::to_string(clips.size()) + "\n";
    report += "Meshes: " + std::to_string(meshes.size()) + "\n" + meshList;
    report += "Materials: " + std::to_string(materials.size()) + "\n" + meshList;
    report += "GameObjects: " + std::to_string(e.objects().size()) + "\n";
    report += "Components: " + std::to_string(components) + "\n";
    report += "-------------------";
    engine::Log::info(report);
}

// ---------------------------------------------------------------- the world step

void script_worldEverything::update() {
    const auto state = script_moveAction::CurrentState();
    if (state != script_moveAction::GameState::INTRO && state != script_moveAction::GameState::GAME) return;
    worldStep();
}

float script_worldEverything::runDistance() const {
    return playerMoveAction ? playerMoveAction->distanceCount : 0.0f;
}

// Once the rig reaches z 100, the field is moved back by 100 and camResetCount goes up by one: z
// 103.5 becomes 3.5. A run distance therefore maps to world z by taking off 100 * camResetCount.
// Something in camSyncables has to carry the rig itself, or its z would stay past 100 and the
// shift would repeat every frame.
void script_worldEverything::shiftOrigin() {
    if (!cameraMove || cameraMove->transform().position().z < 100.0f) return;
    ++camResetCount;
    for (auto& s : camSyncables) {
        if (!s) continue;
        const Vec3 p = s->transform().position();
        s->transform().setPosition({p.x, p.y, p.z - 100.0f});
    }
}

// Folds the run distance into the zone sequence. With distanceLoop 2000 and secondStart 500 the
// span is 1500: at a run distance of 2000 the count goes back to 500, and again at 3500. Only the
// part from secondStart on is repeated.
void script_worldEverything::stepZoneDistance() {
    const float N = runDistance();
    const int span = distanceLoop - secondStart;
    if (span <= 0) {  // a sequence that cannot loop runs on from its last zone
        distanceCount_ = N;
        return;
    }
    distanceCount_ = N - float(loopedEnv) * float(span);
    if (distanceCount_ >= float(distanceLoop)) {
        // Rearms the roads and corn that were placed during the pass just ended; endLoopCheck
        // makes switchZone act although the count has dropped.
        nextCorn = 0;
        endLoopCheck = checkG2C = checkC2G = checkS2G = true;
        ++loopedEnv;
        distanceCount_ = N - float(loopedEnv) * float(span);
    }
}

// The part of the run distance taken off by looping; added to a zone distance it gives the run
// distance again. It is 0 when the sequence can't loop.
int script_worldEverything::loopOffset() const {
    const int span = distanceLoop - secondStart;
    return span > 0 ? loopedEnv * span : 0;
}

// Places the next road of one kind when its middle comes within 300 units, and hands that middle
// to stepGrassWindows through pending and stop. One object serves all roads of a kind, so two of
// them must lie more than 300 apart, or the first is taken away before the camera reaches it.
void script_worldEverything::placeRoad(std::vector<int>& roads, int& next, bool& check, GameObject* road,
                                       bool& pending, int& stop) {
    // All roads of this pass are placed, or there are none: stay idle until stepZoneDistance sets
    // check again.
    if (std::size_t(next) == roads.size()) {
        next = 0;
        check = false;
        return;
    }
    const int middle = roads[std::size_t(next)];
    if (!check || !(distanceCount_ + 300.0f > float(middle))) return;
    if (road) {
        const float x = road->transform().position().x;
        // From zone distance to world z: a middle of 750 in the second pass of a 1500 span is run
        // distance 2250, and after 21 shifts it lies at z 150.
        road->transform().setPosition({x, 0.0f, float(middle + loopOffset() - 100 * camResetCount)});
    }
    pending = true;
    stop = middle;
    ++next;
}

void script_worldEverything::placeRoads() {
    placeRoad(grass2cornRoadZ, nextG2C, checkG2C, grass2cornRoad.get(), grassCheckG2C, grassStopG2C);
    placeRoad(corn2grassRoadZ, nextC2G, checkC2G, corn2grassRoad.get(), grassCheckC2G, grassStopC2G);
    placeRoad(spruce2grassRoadZ, nextS2G, checkS2G, spruce2grassRoad.get(), grassCheckS2G, grassStopS2G);
}

// The six back rows form two groups of three that leapfrog each other: cornActive names the group
// placed last, and the other one is moved 75 past it for each follow-up patch. At most one patch
// is handled per frame.
void script_worldEverything::placeCornRows() {
    if (!cornFields || cornBackRows.size() < 6 || !cameraMove) return;
    const float camX = cameraMove->transform().position().x;
    int O = 3 * cornActive;
    auto row = [&](int i) { return cornBackRows[std::size_t(i)].get(); };
    if (std::size_t(nextCorn) < cornPatches.size()) {
        const CornPatch& p = cornPatches[std::size_t(nextCorn)];
        // An opening patch is placed up to 150 ahead: the front row at the start of the corn, the
        // active group 15 further on with its rows 6 apart around the camera's x.
        if (p.isNew && p.distance < distanceCount_ + 150.0f) {
            const float z = p.distance - 100.0f * float(camResetCount) + float(loopOffset());
            moveTo(cornFrontRow.get(), {camX, 0.0f, z});
            moveTo(row(O + 1), {camX, 0.0f, z + 15.0f});
            moveTo(row(O), {camX - 6.0f, 0.0f, z + 15.0f});
            moveTo(row(O + 2), {camX + 6.0f, 0.0f, z + 15.0f});
            ++nextCorn;
        } else if (!p.isNew && p.distance < distanceCount_ + 65.0f) {
            // Read before the groups change over, as the new group is set relative to the old one.
            const Vec3 mid = row(O + 1) ? row(O + 1)->transform().position() : Vec3(camX, 0.0f, 0.0f);
            cornActive = 1 - cornActive;
            O = 3 - O;
            moveTo(row(O + 1), {mid.x, mid.y, mid.z + 75.0f});
            moveTo(row(O), {mid.x - 6.0f, mid.y, mid.z + 75.0f});
            moveTo(row(O + 2), {mid.x + 6.0f, mid.y, mid.z + 75.0f});
            ++nextCorn;
        }
    }
    GameObject* front = row(O + 1);
    if (!front) return;
    const float x = front->transform().position().x;
    // When the camera is more than half a row spacing off the active middle row, both groups step
    // one row sideways, so that they stay in line with each other.
    if (camX < x - 3.0f) {
        cycleCornLeft(0);
        cycleCornLeft(3);
    } else if (camX > x + 3.0f) {
        cycleCornRight(0);
        cycleCornRight(3);
    }
}

// Opens two ranges of world z in which low grass is hidden while a road passes, and closes them
// afterwards. The second range lies about 100 past the first, so the road is still matched on
// either side of a shiftOrigin step; this relies on roads starting at multiples of 100. The three
// road kinds share the four bounds, so the last one to open or close wins.
void script_worldEverything::stepGrassWindows() {
    const float dc = distanceCount_;
    auto open = [&](int s1, int e1, int s2, int e2) {
        grassStopStart1 = s1;
        grassStopEnd1 = e1;
        grassStopStart2 = s2;
        grassStopEnd2 = e2;
    };
    // For a road middle at 750 the ranges are open from 700 to 780 for grass to corn, from 670 to
    // 750 for corn to grass and from 730 to 810 for spruce to grass.
    if (grassCheckG2C && dc > float(grassStopG2C - 50)) {
        open(50, 75, 150, 175);
        grassCheckG2C = false;
        grassCheckEndG2C = true;
    }
    if (grassCheckC2G && dc > float(grassStopC2G - 80)) {
        open(20, 45, 120, 145);
        grassCheckC2G = false;
        grassCheckEndC2G = true;
    }
    if (grassCheckS2G && dc > float(grassStopS2G - 20)) {
        open(0, 10, 90, 110);
        grassCheckS2G = false;
        grassCheckEndS2G = true;
    }
    if (grassCheckEndG2C && dc > float(grassStopG2C + 30)) {
        grassCheckEndG2C = false;
        open(0, 0, 0, 0);
    }
    if (grassCheckEndC2G && dc > float(grassStopC2G)) {
        grassCheckEndC2G = false;
        open(0, 0, 0, 0);
    }
    if (grassCheckEndS2G && dc > float(grassStopS2G + 60)) {
        grassCheckEndS2G = false;
        open(0, 0, 0, 0);
    }
}

bool script_worldEverything::InGrassWindow(float z) const {
    return (z > float(grassStopStart1) && z < float(grassStopEnd1)) ||
           (z > float(grassStopStart2) && z < float(grassStopEnd2));
}

void script_worldEverything::stepLowGrass(float P) {
    if (camGrass) {
        for (engine::Transform* piece : camGrass->transform().children()) {
            const float z = piece->position().z;
            GameObject& g = piece->gameObject();
            setRenderers(g, true);
            if (InGrassWindow(z)) setRenderers(g, false);
            // A piece the rig has passed is put grassEndLoop further on, so the pieces work as a
            // ring.
            if (P > z - float(grassStartLoop))
                piece->translate({0.0f, 0.0f, float(grassEndLoop)}, engine::Space::Self);
        }
    }
    engine::AudioSource* ground = sourceOf(grassSound);
    if (!ground) return;
    // onRoad makes the change once per crossing: the current clip is kept in oldSound on entry and
    // put back on exit, and playback isn't restarted every frame.
    if (InGrassWindow(P) && !onRoad) {
        onRoad = true;
        oldSound = ground->clip();
        ground->setClip(roadRunning);
        ground->play();
    } else if (!InGrassWindow(P) && onRoad) {
        onRoad = false;
        ground->setClip(oldSound);
        ground->play();
    }
}

// Enters the next zone when its start is passed, and sets up the pair of current and following
// zone that the fades, spawn flags and grass swap work from. One zone is entered per step, so
// after a loop the zones before the resume distance are stepped through in consecutive frames.
void script_worldEverything::switchZone() {
    const int zones = int(envKinds_.size());
    if (zones == 0) return;
    if (nextTile >= zones) nextTile = 0;
    // In the hardcore map the closing zone starts at distanceLoop itself, where the count has
    // already dropped back, so endLoopCheck is what lets it be entered.
    if (!(distanceCount_ > float(distanceForEnvs[std::size_t(nextTile)]) || endLoopCheck)) return;

    endLoopCheck = false;
    const int following = (nextTile + 1) % zones;
    thisTileType = envObjects[std::size_t(nextTile)];
    nextTileType = envObjects[std::size_t(following)];
    if (trackerScript) trackerScript->incomingTile = thisTileType;

    const int thisKind = envKinds_[std::size_t(nextTile)];
    const int nextKind = envKinds_[std::size_t(following)];
    const bool props = (thisKind == kCorn2Grass || thisKind == kSpruce2Grass) && nextKind == kGrass;
    if (farmPropsScript) farmPropsScript->canSpawnProps = props;
    if (buildings) buildings->canSpawnProps = props;

    const EnvironmentDefinition none{};
    const EnvironmentDefinition& t = thisKind >= 0 && std::size_t(thisKind) < environmentDefinition.size()
                                         ? environmentDefinition[std::size_t(thisKind)]
                                         : none;
    const EnvironmentDefinition& n = nextKind >= 0 && std::size_t(nextKind) < environmentDefinition.size()
                                         ? environmentDefinition[std::size_t(nextKind)]
                                         : none;
    thisSpawnZombies = t.hasZombies;
    thisSpawnStatic = t.hasStaticZombies;
    thisSpawnStumps = t.hasStumps;
    thisSpawnLightTrees = t.hasLightTree;
    thisSpawnTrees = t.hasTrees;
    thisSpawnStaticTrees = t.hasStaticTree;
    nextSpawnZombies = n.hasZombies;
    nextSpawnStatic = n.hasStaticZombies;
    nextSpawnStumps = n.hasStumps;
    nextSpawnLightTrees = n.hasLightTree;
    nextSpawnTrees = n.hasTrees;
    nextSpawnStaticTrees = n.hasStaticTree;
    if (thisKind >= 0) {
        thisAlpha = at(envBGBlend, thisKind, thisAlpha);
        thisFog = currentFog = at(envFogColour, thisKind, thisFog);
        setFog(thisFog);
        thisSound = at(envGrassSound, thisKind);
        thisGrassTexture = at(envGrassTexturesLocal, thisKind);
    }
    if (nextKind >= 0) {
        nextAlpha = at(envBGBlend, nextKind, nextAlpha);
        nextFog = at(envFogColour, nextKind, nextFog);
        nextGrassTexture = at(envGrassTexturesLocal, nextKind);
    }

    // Only marks the pieces; swapGrassTextures changes them as the camera reaches them.
    if (!HighResGrass && thisGrassTexture != nextGrassTexture) {
        std::fill(camGrassSwap.begin(), camGrassSwap.end(), true);
        camGrassSwapPrime = true;
        swapCount = 0;
    }

    // stepLook runs later in this same step, before the fraction is worked out anew; the old value
    // near 1 would flash the next zone's look for a frame.
    fadeDistance = 0.0f;
    thisStretch = distanceForEnvs[std::size_t(nextTile)];
    nextStretch = distanceForEnvs[std::size_t(following)];

    // The flags follow the zone ahead: set when only it has the items, cleared when only the
    // current one has them, and left alone when both agree.
    auto activity = [](bool& active, bool here, bool ahead) {
        if (ahead && !here) active = true;
        if (!ahead && here) active = false;
    };
    activity(activeZombies, thisSpawnZombies, nextSpawnZombies);
    activity(activeStumps, thisSpawnStumps, nextSpawnStumps);
    activity(activeLightTrees, thisSpawnLightTrees, nextSpawnLightTrees);
    activity(activeTrees, thisSpawnTrees, nextSpawnTrees);

    if (engine::AudioSource* ground = sourceOf(grassSound))
        if (ground->clip() != thisSound) {
            ground->setClip(thisSound);
            ground->play();
        }

    checkSpawn = true;
    // The count at which a point spawnPosZ ahead enters the following zone: a start of 800 and a
    // spawnPosZ of 120 give 680.
    checkSpawnAtDis = float(nextStretch) - spawnPosZ;
    ++nextTile;
}

// Gives the new texture to a piece just as the camera reaches it, so that grass in view ahead
// doesn't change: the piece carries it forward when stepLowGrass next moves it. This begins
// grassEndLoop before the next zone, the same distance by which a piece is moved, and the flag
// lets each piece change once per swap.
void script_worldEverything::swapGrassTextures(float P) {
    if (!camGrassSwapPrime || !camGrass || !(distanceCount_ > float(nextStretch - grassEndLoop))) return;
    const auto& pieces = camGrass->transform().children();
    for (std::size_t i = 0; i < pieces.size() && i < camGrassSwap.size(); ++i) {
        if (!camGrassSwap[i] || !(pieces[i]->position().z - 1.0f < P)) continue;
        if (engine::Material* mat = ownMaterial(camGrassEach[i].get())) mat->setMainTexture(nextGrassTexture);
        camGrassSwap[i] = false;
        ++swapCount;
    }
}

// One value drives the sky blend, crow tint, tower light and crow volume, so they fade together;
// an alpha of 1 means a crow volume of 0.1.
void script_worldEverything::setLookAlpha(float a) {
    if (skyMat) skyMat->setFloat(ShaderConst::BLEND(), a);
    if (crowsMat) crowsMat->setColor(ShaderConst::TINT_COLOR(), Color{0.5f, 0.5f, 0.5f, 0.5f * a});
    if (engine::Renderer* tower = towerRenderer_.get(towerLight.get()))
        if (engine::Material* m = tower->material().get()) m->setColor(Color{a, a, a, 1});
    if (engine::AudioSource* crows = crowsSource_.get(crowsSoundObj.get())) crows->setVolume(a / 10.0f);
}

void script_worldEverything::setFog(const Color& c) {
    engine::RenderSettings::current().fogColor = c;
    engine::ShaderGlobals::current().setColor(ShaderConst::FOG_COLOR(), c);
}

// By day this blends from the current zone's look to the next by fadeDistance; in pitch-black mode
// the light intensity sets the sky and fog instead.
void script_worldEverything::stepLook() {
    if (pitchBlack()) {
        grassStopStart1 = grassStopEnd1 = grassStopStart2 = grassStopEnd2 = 0;
        // The lookup is repeated until it succeeds; until a manager is found the intensity is 0,
        // which leaves sky blend and fog at zero.
        if (!pitchBlack_obj && cameraMove)
            if (auto* torch = cameraMove->getComponent<FlashlightModeGamePlay>())
                pitchBlack_obj = torch->flashLightMode;
        if (pitchBlack_obj && !pitchBlackMode_man)
            pitchBlackMode_man = pitchBlack_obj->getComponent<script_pitchBlackModeManager>();
        const float i = pitchBlackMode_man ? pitchBlackMode_man->GetLightIntensity() : 0.0f;
        ShouldStopSpawningTreesDuringLightning = i > 0.0f;
        const float k = i * FogBrightnessScalar;
        if (skyMat) skyMat->setFloat(ShaderConst::BLEND(), k);
        const Color& night = NightTimeFogColour;
        // The shader global carries k in its alpha too, while the render settings keep alpha 1, so
        // setFog can't be used here.
        engine::ShaderGlobals::current().setColor(ShaderConst::FOG_COLOR(),
                                                  Color{k * night.r, k * night.g, k * night.b, k});
        engine::RenderSettings::current().fogColor = Color{k * night.r, k * night.g, k * night.b, 1};
        return;
    }
    if (thisAlpha != nextAlpha) setLookAlpha(engine::math::lerp(thisAlpha, nextAlpha, fadeDistance));
    if (thisFog.r != nextFog.r || thisFog.g != nextFog.g || thisFog.b != nextFog.b) {
        const Color c{engine::math::lerp(thisFog.r, nextFog.r, fadeDistance),
                      engine::math::lerp(thisFog.g, nextFog.g, fadeDistance),
                      engine::math::lerp(thisFog.b, nextFog.b, fadeDistance), 1.0f};
        currentFog = c;
        setFog(c);
        if (skyMat) skyMat->setColor(ShaderConst::COLOR(), c);
    }
}

// The order follows from what each step reads. shiftOrigin comes first so that later positions use
// the new camResetCount, and stepZoneDistance gives the count the rest compares with. placeRoads
// raises the flags that stepGrassWindows consumes, and the low grass then reads the ranges. The
// fade fraction is worked out after stepLook, so it is used one frame later.
void script_worldEverything::worldStep() {
    if (cameraMove && engine::Engine::current().config().debugBuild &&
        engine::Input::getKeyDown(engine::KeyCode::N))
        cameraMove->transform().translate({0.0f, 0.0f, 100.0f}, engine::Space::World);
    shiftOrigin();
    stepZoneDistance();
    placeRoads();
    placeCornRows();
    stepGrassWindows();
    const float P = cameraMove ? cameraMove->transform().position().z : 0.0f;
    if (!HighResGrass) stepLowGrass(P);
    switchZone();
    if (!HighResGrass) swapGrassTextures(P);
    stepLook();
    const int span = nextStretch - thisStretch;
    // A zero-length zone counts as run through; a fraction never leaves 0..1.
    fadeDistance =
        span != 0 ? engine::math::clamp01((distanceCount_ - float(thisStretch)) / float(span)) : 1.0f;
    stepSpawner(P);
    stepHazards(P);
}

// Carries the low-detail ground, roads and grass sideways in steps of 100 when the rig strays more
// than 100 from the ground's x: with the ground at 0 and the rig at 101, each moves by 100. The
// equal step keeps them aligned, and placeRoad keeps the x given here.
void script_worldEverything::lateUpdate() {
    if (HighResGrass || !baseGround || !cameraMove) return;
    const float X = cameraMove->transform().position().x;
    const float B = baseGround->transform().position().x;
    float dx = 0.0f;
    if (X > B + 100.0f)
        dx = 100.0f;
    else if (X < B - 100.0f)
        dx = -100.0f;
    if (dx == 0.0f) return;
    for (GameObject* g : {baseGround.get(), grass2cornRoad.get(), corn2grassRoad.get(),
                          spruce2grassRoad.get(), camGrass.get()})
        if (g) g->transform().translate({dx, 0.0f, 0.0f}, engine::Space::World);
}
