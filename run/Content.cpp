/*
 * Builds the run scene in code and registers it with the engine, together with the intro set, the
 * blood effects and the order in which the input, run and world scripts update. registerContent
 * hands over builder functions, which do their work when a scene or template is made.
 * buildRunScene creates objects and links them by address, so an object has to exist before the
 * step that uses it. Small helpers add animations and sounds with autoplay off. The blood pools
 * name their templates by path, so the scene and the registration must use the same strings.
 */
#include "run/Content.h"

#include <string>
#include <tuple>
#include <vector>

#include "core/app/Hooks.h"
#include "core/content/script_cacheManager.h"
#include "engagement/AnalyticsHelper.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/ui/canvas/Text.h"
#include "progression/perks/PerkBoostManager.h"
#include "progression/perks/PerksContent.h"
#include "run/FlashlightModeGamePlay.h"
#include "run/GameIntro.h"
#include "run/IntroSequence.h"
#include "run/PickupContent.h"
#include "run/PitchBlackContent.h"
#include "run/PlayerDeath.h"
#include "run/PlayerInGameAttributes.h"
#include "run/RunCounters.h"
#ifdef HF_DEVELOPER_MENU
#include "run/debug/DebugGame.h"
#endif
#include "run/effects/BloodPoolSpawner.h"
#include "run/effects/CameraHelpers.h"
#include "run/effects/script_audioFader.h"
#include "run/effects/script_bloodDripper.h"
#include "run/effects/script_camAction.h"
#include "run/effects/script_flipbookTexture.h"
#include "run/effects/script_flipbookTexture.h"
#include "run/effects/script_musicPlayer.h"
#include "run/input/TouchControls2.h"
#include "run/input/TouchSurface.h"
#include "run/input/script_controllerInputManager.h"
#include "run/script_bonusPool.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "run/world/MoveGrass.h"
#include "run/world/PropsContent.h"
#include "run/world/TileHazards.h"
#include "run/world/WorldContent.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_worldEverything.h"
#include "ui/hud/HUDContent.h"
#include "ui/hud/script_HUDMenu.h"
#include "ui/popups/GameInfoPopupManager.h"
#include "weapons/BloodShotManager.h"
#include "weapons/BloodShotManager.h"
#include "weapons/Content.h"
#include "weapons/dog/CompanionManager.h"
#include "weapons/script_weaponAction.h"

namespace hf::run {
namespace {
using engine::GameObject;
using engine::WrapMode;

// Adds an Animation that does not start by itself and gives it the listed clips. The component is
// returned so that a caller can still set defaultClip, as the breathing and the intro camera do.
engine::Animation& clips(GameObject& g, std::initializer_list<engine::AnimationClip> list) {
    auto& a = g.addComponent<engine::Animation>();
    a.playAutomatically = false;
    for (const auto& c : list) a.addClip(c);
    return a;
}

// Adds a silent-at-start audio source. A null clip leaves the source empty, which the player and
// the zombie nodes use because their sounds are handed over separately.
engine::AudioSource& source(GameObject& g, engine::AudioClipRef clip = nullptr, bool loop = false) {
    auto& s = g.addComponent<engine::AudioSource>();
    s.playOnAwake = false;
    s.loop = loop;
    if (clip) s.setClip(std::move(clip));
    return s;
}

// An overlay or prop: a renderer with its own material.
GameObject& drawn(GameObject& parent, std::string name, bool active = true) {
    GameObject& g = engine::createChild(parent, name);
    // The child takes its name before this line moves the string into the material, so the two
    // steps cannot be swapped.
    g.addComponent<engine::Renderer>().setSharedMaterial(engine::Material::create(std::move(name)));
    g.setActive(active);
    return g;
}

engine::AudioClipRef clip(const char* name, float length) {
    return engine::AudioClip::make(name, length);
}

// Creates the player and its camera rig first, then the trackables, the world, pickups and props,
// and after that fills in the references between them; the HUD panels and perks screens come last.
// The locals are references to objects the scene holds, and their addresses are stored in
// components, so these objects must outlive the components that point to them.
void buildRunScene() {
    GameObject::create("gameGUI").addComponent<script_gameGUI>();

    GameObject& gui = GameObject::create("GUICamera");
    gui.addComponent<engine::Camera>().orthographic = true;
    hf::core::hooks::addUICamera(gui, 0.0f);
    GameObject& uiRoot = engine::createChild(gui, "UIRoot");
    GameObject& hudObject = engine::createChild(uiRoot, "HUD");
    // Made early because the player's attributes take its address and the pickups take its object;
    // the panels are added only at the end of this function.
    auto& hud = hudObject.addComponent<script_HUDMenu>();
    auto& tutorials = GameObject::create("GameInfoPopupManager").addComponent<GameInfoPopupManager>();
    tutorials.priotySystem = {GameInfoPopupType::CONTROLS_MOVEMENT, GameInfoPopupType::CONTROLS_FIRING,
                              GameInfoPopupType::FORCE_TOUCH_INTRO, GameInfoPopupType::MODE_INFO};
    tutorials.popupDelay = 1.5f;

    GameObject::create("PerkBoostManager").addComponent<PerkBoostManager>();

    GameObject& sky = GameObject::create("skytorus");
    auto skyMat = engine::Material::create("sky");
    skyMat->setFloat("_Blend", 1.0f);
    sky.addComponent<engine::Renderer>().setSharedMaterial(skyMat);
    GameObject& zombieLights = GameObject::create("zombieLights");
    zombieLights.addComponent<engine::Light>().type = engine::LightType::Spot;
    auto& grass = GameObject::create("grassTreadmill").addComponent<MoveGrass>();

    // ---- the player: the camera rig that runs
    GameObject& player = GameObject::create("Camera_Move");
    auto& cc = player.addComponent<engine::CharacterController>();
    // A height of 1.8 around a centre at 0.9 puts the bottom of the capsule at 0, the player's own
    // origin. Change height and centre together, or the capsule sinks into the ground or floats.
    cc.radius = 0.4f;
    cc.height = 1.8f;
    cc.center = {0.0f, 0.9f, 0.0f};
    source(player);
    auto& attr = player.addComponent<PlayerInGameAttributes>();
    auto& move = player.addComponent<script_moveAction>();
    auto& intro = player.addComponent<GameIntro>();
    auto& death = player.addComponent<PlayerDeath>();
    player.addComponent<FlashlightModeGamePlay>();

    // Sits 1.6 above the player's origin. The camera, arms, death figures and lens overlays are
    // its children, so the rig's clips move them all together.
    GameObject& rig = engine::createChild(player, "Camera_Action", {0.0f, 1.6f, 0.0f});
    // cameraDeath lasts 3.0, the same as armsDeath and both zombie attack clips below, so the four
    // end together when started together. ClampForever keeps the last pose instead of returning to
    // the start.
    clips(rig, {{"idle", 1.0f, WrapMode::Loop},
                {"leftGlance", 0.6f, WrapMode::Once},
                {"rightGlance", 0.6f, WrapMode::Once},
                {"cameraJump", 1.5f, WrapMode::Once},
                {"cameraDeath", 3.0f, WrapMode::ClampForever}});
    GameObject& camera = engine::createChild(rig, "Main Camera");
    camera.setTag("MainCamera");
    auto& gameCamera = camera.addComponent<engine::Camera>();
    camera.addComponent<script_camAction>();  // leans the view into the steering
    camera.addComponent<CameraDepth>().thisCam = &gameCamera;
    GameObject& arms = engine::createChild(rig, "arms");
    clips(arms, {{"stumble", 0.5f, WrapMode::Once}});
    GameObject& deathArms = engine::createChild(rig, "deathArms");
    clips(deathArms, {{"armsDeath", 3.0f, WrapMode::ClampForever}});
    deathArms.setActive(false);
    // The offset of -1.6 cancels the rig's height of 1.6, which puts both zombies level with the
    // player's origin, one on each side and 0.8 ahead.
    GameObject& zombieLeft = engine::createChild(rig, "deathZombieLeft", {-0.6f, -1.6f, 0.8f});
    clips(zombieLeft, {{"deathAttackLeft", 3.0f, WrapMode::ClampForever}});
    GameObject& zombieRight = engine::createChild(rig, "deathZombieRight", {0.6f, -1.6f, 0.8f});
    clips(zombieRight, {{"deathAttackRight", 3.0f, WrapMode::ClampForever}});
    GameObject& breath = engine::createChild(rig, "camBreath");
    auto& breathAnim = clips(breath, {{"breathe", 2.0f, WrapMode::Loop}});
    breathAnim.defaultClip = "breathe";
    // The fade, the death screen and the death splat start inactive, while the vignette, the
    // dripping blood and the lens dirt start active.
    GameObject& fadeOut = drawn(rig, "fadeOut", false);
    GameObject& vignette = drawn(rig, "vignette");
    GameObject& dripping = drawn(rig, "drippingBlood");
    clips(dripping, {{"dripping", 2.0f, WrapMode::Once}});
    auto& screenBlood = engine::createChild(rig, "screenBlood").addComponent<engine::ParticleSystem>();
    GameObject& dirtLow = drawn(rig, "lensDirtLow");
    GameObject& dirtHigh = drawn(rig, "lensDirtHigh");
    GameObject& deathscreen = drawn(rig, "deathscreen", false);
    GameObject& deathSplat = drawn(rig, "deathSplat", false);
    auto& splatBook = deathSplat.addComponent<script_flipbookTexture>();
    // The sheet is 4 pictures across and 2 down, 8 in all; these counts have to match the
    // texture's layout.
    splatBook.picsPerX = 4;
    splatBook.picsPerY = 2;
    splatBook.framesPerFlip = 0.08f;
    // The stand-alone lens drip, for effects that bring their own overlay.
    GameObject& dripOverlay = drawn(rig, "bloodDripper");
    clips(dripOverlay, {{"dripping", 2.0f, WrapMode::Once}});
    auto& dripper = dripOverlay.addComponent<script_bloodDripper>();
    // The lens overlays fill the screen whatever its shape.
    vignette.addComponent<script_cameraStretcher>().cam = &gameCamera;
    // At -1.4 under a rig at 1.6, the group sits 0.2 above the player's origin and 1.2 ahead.
    GameObject& dandies = engine::createChild(rig, "deathStopDandies", {0.0f, -1.4f, 1.2f});
    for (int i = 0; i < 3; ++i) drawn(dandies, "dandelion_" + std::to_string(i));

    // Breathing, grass and the intro flames pass true and loop; the eating, grunt, click and crash
    // sources keep the default and play through once.
    auto& breathing = source(engine::createChild(player, "AudioBreathing"), clip("breathing", 4.0f), true);
    auto& grassSound = source(engine::createChild(player, "AudioGrass"), clip("grassRun", 3.0f), true);
    auto& eating = source(engine::createChild(player, "AudioZombieEating"), clip("zombieEating", 6.0f));
    auto& grunt = source(engine::createChild(player, "gruntAudio"), clip("grunt", 0.5f));
    GameObject& uiAudio = engine::createChild(player, "UIAudio");
    source(engine::createChild(uiAudio, "UIAudioClick"), clip("click", 0.1f));
    auto& crash = source(engine::createChild(player, "introAudioCrash"), clip("introCrash", 3.0f));
    auto& flames = source(engine::createChild(player, "introAudioFlames"), clip("introFlames", 12.0f), true);
    GameObject& weaponObject = engine::createChild(player, "weaponHolder", {0.3f, 1.3f, 0.5f});
    auto& weapons = weaponObject.addComponent<script_weaponAction>();
    // Drawn, so the holder's precache learns of the first rendered frame of a run.
    weaponObject.addComponent<engine::Renderer>();

    GameObject& controlsObject = GameObject::create("TouchControls");
    auto& controls = controlsObject.addComponent<TouchControls2>();
    controls.digitalAcceleration = 4.0f;
    // The controls hold the address of this surface, and registerContent lets the surface update
    // first, so the controls find the touches already handled.
    controls.touchSurface = &engine::createChild(controlsObject, "TouchSurface").addComponent<TouchSurface>();

    GameObject& trackablesObject = GameObject::create("trackables");
    auto& stats = trackablesObject.addComponent<script_trackables>();
    // The statistics get the components themselves, while the zombies, weapons and run controller
    // receive trackablesObject, the object that carries the statistics.
    stats.moveAction = &move;
    stats.weaponAction = &weapons;
    auto& bonus = GameObject::create("BonusPool").addComponent<script_bonusPool>();
    bonus.weaponObject = &weapons;

    // ---- the world: the floating origin carries the player and the zombie pool back
    auto& world = GameObject::create("worldEverything").addComponent<script_worldEverything>();
    GameObject& pool = GameObject::create("zombiePool");
    // Three clips are made once and every zombie node gets the same list, so the pool size does
    // not multiply them.
    const std::vector<engine::AudioClipRef> moans = {clip("zombieMoan01", 2.5f), clip("zombieMoan02", 3.0f),
                                                     clip("zombieMoan03", 2.0f)};
    // The size is read once, before the loop. The node name pads the number to two digits: 7 gives
    // zombieNode_07 and 23 gives zombieNode_23.
    for (int i = 0, n = zombiePoolSize(); i < n; ++i) {
        // Parked behind the start until the world places it.
        GameObject& node = engine::createChild(
            pool, "zombieNode_" + std::to_string(i / 10) + std::to_string(i % 10), {0.0f, 0.0f, -50.0f});
        source(node);  // the moans
        auto& actor = node.addComponent<script_enemyAction>();
        // The zombie pack gives every node its model (with the clips named here).
        actor.cameraToTrack = &player;
        actor.trackables = &trackablesObject;
        // These are names, not clips: they must match the clips in the model that the zombie pack
        // brings.
        actor.idleAnimNames = {"idle"};
        actor.alertAnimNames = {"alert"};
        actor.standAnimNames = {"standUp"};
        actor.standUpAfterDistance = 300;
        actor.zombieSounds = moans;
        // The deadly colliders are the world's: they ride on the nearest zombies ahead.
    }
    GameObject::create("AnalyticsHelper").addComponent<AnalyticsHelper>();

    // Zones, roads, corn rows, the other pools, hazard colliders, treadmills and the sky flow;
    // the world's floating origin carries the player, the pools and the placed pieces back.
    hf::run::world::buildWorld(world, {player, pool, sky, grass, grassSound.gameObject(), stats, &bonus});
    weapons.zombiePool = &pool;
    weapons.playerPos = &player;
    weapons.trackables = &trackablesObject;
    // The glance clips live on the rig, and move.glanceObject below is the same object, so the
    // weapons and the run controller share one Animation.
    weapons.cameraGlance = &rig;
    weapons.bonusPool = &bonus;
    // Where a thrown weapon lands: its effect plays there.
    GameObject& impact = GameObject::create("thrownImpactEffect");
    impact.addComponent<engine::Animation>().addClip({"impact", 1.0f, engine::WrapMode::Once});
    weapons.impactEffect = &impact;
    // The slow-device blood splats of the weapons.
    GameObject& bloodShotPool = GameObject::create("bloodShotPool");
    for (int i = 0; i < kBloodShotSplats; ++i) {
        // Waits far off at -1000 on x and z, away from the start of the run, until a hit needs it.
        GameObject& splat = engine::createChild(bloodShotPool, "bloodShot" + std::to_string(i), {-1000.0f, 2.0f, -1000.0f});
        drawn(splat, "bloodSplat");
        auto& flip = splat.addComponent<script_flipbookTexture>();
        flip.picsPerX = 4;
        flip.picsPerY = 2;
        flip.framesPerFlip = 0.05f;
        splat.addComponent<script_bloodShot>().cameraToTrack = &player;
    }
    weapons.bloodShotPool = &bloodShotPool;
    // The dogs: made at each run start, after the run core has reset.
    GameObject::create("CompanionManager").addComponent<CompanionManager>();
    // The pickups ride the floating origin with the player.
    world.camSyncables.emplace_back(
        &buildPickups({player, rig, hudObject, move, stats, bonus, weapons, world}));
    // The set pieces too; the barrels join the zombie pool.
    world.camSyncables.emplace_back(&buildProps({player, rig, trackablesObject, pool, world, bonus}));

#ifdef HF_DEVELOPER_MENU
    // Exists only in builds with HF_DEVELOPER_MENU, as does its include, so nothing further down
    // may depend on it.
    buildDeveloperOverlay(uiRoot, move, weapons);
#endif

    // An empty marker object without a renderer; the intro gets its address below.
    GameObject& lastTerrainRow = GameObject::create("lastTerrainRow");

    source(GameObject::create("AudioZombieHit01"), clip("zombieHit01", 1.0f));
    source(GameObject::create("AudioZombieHit02"), clip("zombieHit02", 1.0f));

    // ---- wiring
    attr.deathSound = clip("deathScream", 2.0f);
    attr.jumpSound = clip("jump", 0.8f);
    attr.glanceSounds = {clip("glance01", 0.6f), clip("glance02", 0.6f), clip("glance03", 0.6f)};
    attr.zombieEatingAudio = &eating;
    attr.deathStopAudioBreathing = &breathing;
    attr.deathStopAudioGrass = &grassSound;
    attr.UIAudio = &uiAudio;
    attr.drippingBlood = &dripping;
    attr.fadeOut = &fadeOut;
    attr.zombieLights = &zombieLights;
    // This is the breathing loop's Animation on camBreath, not the rig's own, which holds
    // cameraDeath.
    attr.deathStopAnimCam = &breathAnim;
    attr.lensDirtLow = &dirtLow;
    attr.lensDirtHigh = &dirtHigh;
    attr.deathZombieLeft = &zombieLeft;
    attr.deathZombieRight = &zombieRight;
    attr.vignette = &vignette;
    attr.weaponObject = &weaponObject;
    attr.gameCamera = &gameCamera;
    attr.HUDMenu = &hud;

    move.movegrass = &grass;
    move.gruntAudio = &grunt;
    move.glanceObject = &rig;
    move.glanceArms = &arms;
    move.bonusPool = &bonus;
    move.trackables = &trackablesObject;
    // The same 8.0 as the length of the introCam clip in buildIntroSet. The two are set
    // separately, so a change to one does not reach the other.
    move.sequenceLength = 8.0f;
    move.BarrelCollide = clip("barrelCollide", 0.7f);
    move.popupManager = &tutorials;
    move.screenBlood1 = &screenBlood;

    intro.lastTerrainRow = &lastTerrainRow;
    intro.introAudioCrash = &crash;
    intro.introAudioFlames = &flames;
    intro.introSequenceTextures = {engine::Texture::create("intro_city_night", 4, 4),
                                   engine::Texture::create("intro_smoke_night", 4, 4)};

    death.deathscreen = &deathscreen;
    death.deathSplat = &deathSplat;
    death.deathStopDandies = &dandies;
    death.bloodFrames = {engine::Texture::create("blood0", 4, 4), engine::Texture::create("blood1", 4, 4),
                         engine::Texture::create("blood2", 4, 4)};
    death.deathArms = &deathArms;
    // Copies the list, so it has to come after death.bloodFrames is filled; placed earlier, the
    // dripper would get an empty list.
    dripper.bloodFrames = death.bloodFrames;
    // Takes the value that attr holds at this moment; a later change to the attributes does not
    // reach the dripper.
    dripper.dripFadeDuration = attr.dripFadeDuration;
    death.skytorus = &sky;
    hf::run::addPitchBlackScenery();

    // ---- the torch battery bar and the player's own light, which pitch black swaps
    world.batteryBarObj = GameObject::find("batteryBar");
    // A child of the rig, so the beam follows the camera clips. Its offset of 0.2 on top of the
    // rig's 1.6 puts it 1.8 above the player's origin.
    GameObject& playerLight = engine::createChild(rig, "playerSpotlight", {0.0f, 0.2f, 0.0f});
    auto& spot = playerLight.addComponent<engine::Light>();
    spot.type = engine::LightType::Spot;
    spot.range = 30.0f;
    spot.spotAngle = 50.0f;
    world.regularPlayerSpotlight = &spot;

    // ---- fences across the roads and fields
    hf::run::world::buildTileHazards(world, move);

    // ---- blood decals the weapons' hits take in turn
    auto* bloodShots = GameObject::find("BloodShotManager");
    // Stays null when the manager object or its component is not found. The two pools are then
    // still built but not added to a manager.
    auto* shots = bloodShots ? bloodShots->getComponent<BloodShotManager>() : nullptr;
    // Each entry is a pool ID, a template path and a count. The paths have to match the names that
    // registerContent registers, and the loop makes one pool of 8 and one of 4.
    for (const auto& [id, path, count] : {std::tuple{"Default", "BloodEffects/bloodSplat", 8},
                                          std::tuple{"HalfShot", "BloodEffects/bloodHalfShot", 4}}) {
        // Inside the loop this name hides the zombie pool declared above.
        auto& pool = GameObject::create(std::string("bloodPool") + id).addComponent<BloodPoolSpawner>();
        pool.poolID = id;
        pool.objectList = {{path, 1}};
        pool.poolCount = count;
        pool.spawnActive = false;
        if (shots) shots->pools.emplace_back(&pool);
    }

    // ---- music, and its loader for the menus that switch it
    GameObject& musicObject = GameObject::create("musicPlayer");
    auto& music = musicObject.addComponent<script_musicPlayer>();
    music.fader = &engine::createChild(musicObject, "musicFader").addComponent<script_audioFader>();
    // Two sets of two tracks. Each duration is longer than its clip, such as 60 against 32 for
    // musicFields, and the sources are made looping so that the clip can repeat.
    const struct {
        const char* name;
        float length, duration;
    } tracks[2][2] = {{{"musicFields", 32.0f, 60.0f}, {"musicChase", 24.0f, 45.0f}},
                      {{"musicDusk", 40.0f, 80.0f}, {"musicDread", 28.0f, 50.0f}}};
    for (const auto& set : tracks) {
        script_musicPlayer::AudioSet audioSet;
        for (const auto& t : set) {
            auto& track = source(engine::createChild(musicObject, t.name), clip(t.name, t.length), true);
            // Music keeps its level when the listener volume is turned down, so the fader and the
            // sources control it instead.
            track.ignoreListenerVolume = true;
            audioSet.audioDefinition.push_back({&track, t.duration, 2.0f, -1});
        }
        // A new audioSet is made on each pass, so moving it into the player leaves nothing behind
        // for the next set.
        music.audioSets.push_back(std::move(audioSet));
    }
    auto& musicLoader = GameObject::create("musicLoader").addComponent<script_musicLoader>();
    // The HUD panels below take this loader, so it must exist and know its player before they are
    // built.
    musicLoader.musicPlayer = &music;

    // ---- the HUD's displays and the pause menu beside it (the counters came with the pickups)
    hf::ui::buildHudPanels({uiRoot, hudObject, stats, &musicLoader});
    // ---- the perks screens between the runs
    hf::progression::buildPerksScreens(uiRoot, hudObject.getComponent<script_HUDMenu>());
}

// The run intro's set, made by the content cache when the intro is to be shown: off until a
// run plays the intro.
void buildIntroSet(GameObject& introRoot) {
    introRoot.setTag("IntroScene");
    introRoot.addComponent<IntroSequence>();
    GameObject& introRig = engine::createChild(introRoot, "introCameraRig", {4.0f, 3.0f, -12.0f});
    // The clip moves the rig and the camera hangs under it as a child, so the camera keeps its own
    // local pose while it travels.
    auto& introAnim = clips(introRig, {{"introCam", 8.0f, WrapMode::ClampForever}});
    introAnim.defaultClip = "introCam";
    GameObject& introCamera = engine::createChild(introRig, "IntroCamera");
    introCamera.addComponent<engine::Camera>();
    drawn(engine::createChild(introCamera, "mesh_LensBits"), "mesh_fadeIntro");
    GameObject& city = engine::createChild(introRoot, "distant_city", {0.0f, 0.0f, 400.0f});
    for (int i = 0; i < 4; ++i) drawn(city, "cityscape" + std::to_string(i));
    drawn(introRoot, "distant_smoke");
    engine::createChild(introRoot, "Point light").addComponent<engine::Light>().type =
        engine::LightType::Point;
    engine::createChild(introRoot, "Directional light").addComponent<engine::Light>().type =
        engine::LightType::Directional;
    // Comes last, once the whole set is attached. Switching off the root hides the children
    // without changing their own active flags, so switching it on brings them all back.
    introRoot.setActive(false);
}

// A blood decal: a flat splat that plays once where a hit lands.
void buildBloodEffect(GameObject& root, const char* name) {
    // The renderer sits on a child named like the effect, while the Animation below is on the root
    // that gets placed.
    drawn(root, name);
    // Played as it is when the blood manager places it.
    clips(root, {{"bloodSpread", 0.6f, WrapMode::ClampForever}}).defaultClip = "bloodSpread";
    engine::createChild(root, "bloodSpray").addComponent<engine::ParticleSystem>();
}
}  // namespace

// Passes on the world's count, so a caller of this header gets the same number that the scene's
// zombie loop uses.
int zombiePoolSize() {
    return hf::run::world::zombiePoolSize();
}

// Lower numbers update earlier. In one frame the touch surface at -25 goes first, then the touch
// controls, the controller input and the run controller at -10, and the world at 10 last. A new
// script that feeds the steering has to stay below -10 to count in the same frame.
void registerContent(engine::Engine& e) {
    // Input first, then the run controller, then the world: both of the last two test the
    // floating-origin threshold, and the controller counts the shift before the world does it.
    // The touch controls ramp their steering before the controller adapters write theirs, so a
    // stick's value reaches the run controller as it is, at any frame rate.
    e.setExecutionOrder(TouchSurface::TypeName, -25);
    e.setExecutionOrder(TouchControls2::TypeName, -20);
    e.setExecutionOrder(script_controllerInputManager::TypeName, -15);
    e.setExecutionOrder(script_moveAction::TypeName, -10);
    e.setExecutionOrder(script_worldEverything::TypeName, 10);
    registerPickupContent(e);
    hf::run::world::registerWorldContent(e);
    registerPropsContent(e);
    registerPitchBlackContent(e);
    e.registerTemplate(std::string(script_cacheManager::IntroTemplate), buildIntroSet);
    // The small function fixes the effect's name, because a template builder receives only the
    // root object. The path is the one the Default blood pool asks for.
    e.registerTemplate("BloodEffects/bloodSplat", [](GameObject& r) { buildBloodEffect(r, "bloodSplat"); });
    e.registerTemplate("BloodEffects/bloodHalfShot",
                       [](GameObject& r) { buildBloodEffect(r, "bloodHalfShot"); });
    hf::weapons::registerContent(e);
    // Stores the builder under the scene's name; nothing of the run is created at this point.
    e.registerScene("fenmarch_dynamic", 2, buildRunScene);
}

}  // namespace hf::run
