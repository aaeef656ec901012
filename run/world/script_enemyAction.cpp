/*
 * Takes an actor through placement, alert, damage and death. Reset() re-arms the flags and
 * SetupZombie() draws health, alert radius and starting animation; update() then turns the model
 * and calls Alert() when the rig is near enough, until Kill() clears the flags. The moan count,
 * cool-down and clip draw are static, so each actor remembers whether it was counted, and in which
 * epoch, before giving its place back. Enabling and disabling maintain the in-play list.
 */
#include "run/world/script_enemyAction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Hollowfield.h"
#include "engine/Animation.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/StaticRegistry.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "run/world/script_barrel.h"

namespace {
// Which load of the scenes the shared moan state belongs to, and a count of its resets.
std::uint64_t s_moanSceneGeneration = std::numeric_limits<std::uint64_t>::max();
std::uint64_t s_moanEpoch = 0;

constexpr float kRadToDeg = 57.29578f;
constexpr double kTimeSlack = 1e-5;

double scaledNow() {
    return engine::Engine::current().time().time;
}

float sqrDistance(const engine::Vec3& a, const engine::Vec3& b) {
    const engine::Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Returns a pointer into the caller's list, or null when the list is empty, so the list must not
// change while the result is in use.
const std::string* randomName(const std::vector<std::string>& names) {
    if (names.empty()) return nullptr;
    return &names[std::size_t(engine::Random::range(0, int(names.size())))];
}
}  // namespace

HF_STATIC_RESET(enemyActionMoans) {
    // The maximum value stands for no scene at all, so the next actor to wake sees a different
    // generation and resets the moan state again.
    s_moanSceneGeneration = std::numeric_limits<std::uint64_t>::max();
    script_enemyAction::ResetSharedMoanState();
    script_enemyAction::ForgetInPlay();
}

void script_enemyAction::ForgetInPlay() {
    s_inPlay = {};
    s_actorsMade = 0;
}

void script_enemyAction::ResetSharedMoanState() {
    totalZombiesMoaning = 0;
    nextZombieCanMoan = true;
    moanIndexOptions.clear();
    lastMoanChosen = -1;
    moanCoolDownEnds = 0.0;
    ++s_moanEpoch;
}

void script_enemyAction::awake() {
    ++s_actorsMade;
    const std::uint64_t generation = engine::Engine::current().sceneGeneration();
    // The first actor to wake after a scene load does the reset; the others find the generation
    // already stored and leave the shared state alone.
    if (generation != s_moanSceneGeneration) {
        s_moanSceneGeneration = generation;
        ResetSharedMoanState();
    }
    if (!is_barrel && zombie)
        if (engine::Animation* anim = GetAnimation())
            if (const std::string* idle = randomName(idleAnimNames)) {
                anim->crossFade(*idle);
                // A random starting phase keeps zombies that drew the same idle clip from moving
                // in step.
                if (engine::AnimationState* s = anim->state(*idle))
                    s->setNormalizedTime(engine::Random::value());
            }
    if (trackables) trackerScript = trackables->getComponent<script_trackables>();
    cacheTransform = &transform();
}

// Prefers the assigned camera and falls back on the live move action; the result can be null,
// which callers have to test.
engine::GameObject* script_enemyAction::rig() const {
    if (cameraToTrack) return cameraToTrack.get();
    script_moveAction* move = script_moveAction::Instance();
    return move ? &move->gameObject() : nullptr;
}

engine::AudioSource* script_enemyAction::moanSource() const {
    return moanSource_.get(&gameObject());
}

engine::Animation* script_enemyAction::GetAnimation() const {
    return zombie ? zombie->getComponent<engine::Animation>() : nullptr;
}

void script_enemyAction::crossFadeModel(const std::string& anim) const {
    if (engine::Animation* a = GetAnimation()) a->crossFade(anim);
}

// The radius is drawn first and then squared, to be compared with sqrDistance(). The defaults of
// 13 and 4 give radii from 9 to 17, so results from 81 to 289.
float script_enemyAction::computeAlertSize() const {
    const float r =
        engine::Random::range(alertDistance - alertDistanceRandom, alertDistance + alertDistanceRandom);
    return r * r;
}

void script_enemyAction::Init() {
    alerted = false;
    alertRadius = computeAlertSize();
    firstZombie = false;
    onPlayField = false;
    lookAtTimer = 0.5f;
    lastLookat = 0.0f;
    is_alive = true;
}

void script_enemyAction::Reset(const engine::Vec3& pos) {
    recycle();
    transform().setPosition(pos);
    gameObject().setActive(true);
    // The flags go first so that the placement turn of a reused (killed) zombie happens.
    firstZombie = false;
    causeDeath = causeGlance = onPlayField = isLooking = is_alive = true;
    isMaulingPlayer = false;
    // A barrel gets no health here. With currentHealth at its default of 0, the first hit in
    // DamageEnemy() already leaves nothing above zero and kills it.
    if (!is_barrel) SetupZombie();
}

script_trackables* script_enemyAction::stats() const {
    return trackerScript ? trackerScript.get() : script_trackables::GetInstance();
}

void script_enemyAction::SetupZombie() {
    script_trackables* stats = this->stats();
    if (stats) ++stats->currentZombiesGonePassed;
    alerted = false;
    if (engine::AudioSource* source = moanSource(); source && source->isPlaying()) source->stop();
    // Gives back the place of a moan cut off by this placement; without a counted moan it does
    // nothing.
    moanEnded();
    const std::string* anim = randomName(idleAnimNames);
    alertRadius = computeAlertSize();
    currentHealth = 1.0f;
    // About three zombies in ten start with half health.
    if (engine::Random::value() > 0.7f) currentHealth *= 0.5f;
    // The integer range excludes its upper end, so only a 9 passes: one zombie in ten stands up,
    // and only beyond standUpAfterDistance.
    if (stats && float(standUpAfterDistance) < float(stats->currentDistance) &&
        engine::Random::range(0, 10) > 8)
        if (const std::string* stand = randomName(standAnimNames)) anim = stand;
    if (anim)
        if (engine::Animation* a = GetAnimation()) a->play(*anim);
    LookAt(engine::Time::timeSinceLevelLoad());
}

void script_enemyAction::LookAt(float curTime) {
    if (is_barrel || !isLooking) return;
    engine::GameObject* r = rig();
    if (zombie && r) {
        const engine::Vec3 own = transform().position();
        const engine::Vec3 cam = r->transform().position();
        const float dx = own.x - cam.x;
        // Aims at a point half a unit behind the rig and turns about the vertical axis only. A
        // zombie at x 3, z 10 with the rig at x 0, z 7.5 gives dx 3 and dz 3, a yaw of 45 degrees.
        const float dz = own.z - (cam.z - 0.5f);
        zombie->transform().setEulerAngles({0.0f, std::atan2(dx, dz) * kRadToDeg, 0.0f});
    }
    lastLookat = curTime;
}

void script_enemyAction::update() {
    if (script_moveAction::gameGoing() && onPlayField) {
        const float t = engine::Time::timeSinceLevelLoad();
        if (t > lastLookat + lookAtTimer) LookAt(t);
        if (!alerted && causeDeath && !is_barrel)
            if (engine::GameObject* r = rig();
                r && sqrDistance(transform().position(), r->transform().position()) < alertRadius)
                Alert();
        // Only a moan this actor counted has an end to notice: the source is not looked at otherwise.
        if (moanCounted_ && !is_barrel)
            if (engine::AudioSource* source = moanSource(); source && source->clip() && !source->isPlaying())
                moanEnded();
    } else if (engine::AudioSource* source = is_barrel ? nullptr : moanSource();
               source && source->isPlaying()) {
        // Off the field or with the run stopped, a moan is cut short and its place in the budget
        // freed at once.
        source->stop();
        moanEnded();
    }
}

void script_enemyAction::onEnable() {
    // Every actor made has a place kept, so a crowd larger than any before allocates nothing.
    if (s_inPlay.capacity() < s_actorsMade) s_inPlay.reserve(std::max(s_actorsMade, 2 * s_inPlay.capacity()));
    // The creation number is the sort key, which keeps the list in node order; removal has to pass
    // the same key.
    s_inPlay.insert(gameObject().creationSeq(), this);
}

void script_enemyAction::onDisable() {
    s_inPlay.erase(gameObject().creationSeq(), this);
    // A deactivated source falls silent, which ends a moan that was still playing.
    moanEnded();
}

void script_enemyAction::onDestroy() {
    s_inPlay.erase(gameObject().creationSeq(), this);
    moanEnded();
}

void script_enemyAction::moanEnded() {
    // The flag makes repeated calls harmless, so stopping, disabling and destroying can each call
    // this without checking.
    if (!moanCounted_) return;
    moanCounted_ = false;
    // A moan counted before a shared reset carries an older epoch. Subtracting it would take a
    // place from a moan counted since.
    if (moanGeneration_ == s_moanEpoch && totalZombiesMoaning > 0) --totalZombiesMoaning;
}

// Draws without repeats until the list is used up, and keeps the last clip out of the first draw
// after a refill. With three sounds and 2 played last, the refill is 0 and 1; if 0 is drawn, 2
// goes back in and 1 and 2 remain. The caller must make sure zombieSounds is not empty.
int script_enemyAction::drawMoanIndex() {
    const int n = int(zombieSounds.size());
    int heldBack = -1;
    if (moanIndexOptions.empty()) {
        for (int i = 0; i < n; ++i) moanIndexOptions.push_back(i);
        if (lastMoanChosen != -1 && n > 1) {
            std::erase(moanIndexOptions, lastMoanChosen);
            heldBack = lastMoanChosen;
        }
    }
    const std::size_t pick = std::size_t(engine::Random::range(0, int(moanIndexOptions.size())));
    const int index = moanIndexOptions[pick];
    moanIndexOptions.erase(moanIndexOptions.begin() + std::ptrdiff_t(pick));
    if (heldBack != -1) moanIndexOptions.push_back(heldBack);
    lastMoanChosen = index;
    return index;
}

void script_enemyAction::Alert() {
    if (engine::Animation* anim = GetAnimation())
        for (const std::string& idle : idleAnimNames)
            if (anim->isPlaying(idle))
                if (const std::string* alert = randomName(alertAnimNames)) anim->crossFade(*alert);

    const float distance = stats() ? float(stats()->currentDistance) : 0.0f;
    // With the defaults the chance is 0.4 below a distance of 700 and 0.15 from there on.
    const float chance = moanChanceChangeDistance > distance ? chanceToMoan : chanceToMoanAfterDistance;
    // Checks the clock directly, so an expired cool-down ends here even if the actor whose timed
    // call should have ended it is gone.
    NextZombieCanMoan();
    engine::AudioSource* source = moanSource();
    if (nextZombieCanMoan && totalZombiesMoaning < maxNumZombiesMoaning && engine::Random::value() < chance &&
        source && !zombieSounds.empty()) {
        const int index = drawMoanIndex();
        // The index list is shared while each actor has its own sounds, so an index may exceed
        // this actor's list; the remainder folds it back, as 5 becomes 1 with four sounds.
        source->setClip(zombieSounds[std::size_t(index) % zombieSounds.size()]);
        source->loop = false;
        // Pan and volume go on before the sound starts so that it starts with them.
        engine::GameObject* r = rig();
        const float camX = r ? r->transform().position().x : 0.0f;
        const float x = transform().position().x;
        // Within 2 units to either side of the rig the moan stays centred.
        source->setPanStereo(x < camX - 2.0f ? -0.8f : x > camX + 2.0f ? 0.8f : 0.0f);
        source->setVolume(noiseMaxVolume);
        source->play();
        ++totalZombiesMoaning;
        moanCounted_ = true;
        moanGeneration_ = s_moanEpoch;
        nextZombieCanMoan = false;
        moanCoolDownEnds = scaledNow() + double(zombieMoanCoolDown);
        invoke("NextZombieCanMoan", zombieMoanCoolDown);
    }
    // Set whether or not a moan started, so a zombie gets one chance to moan per placement.
    alerted = true;
}

void script_enemyAction::NextZombieCanMoan() {
    // The slack accepts a timed call that lands a hair early. For an end at 10.6, a call at
    // 10.599995 counts as 10.600005 and passes; otherwise the cool-down would last until another
    // alert.
    if (scaledNow() + kTimeSlack >= moanCoolDownEnds) nextZombieCanMoan = true;
}

void script_enemyAction::SetZombieModel(engine::GameObject* zombieModel) {
    zombie = zombieModel;
    ZombieHead.reset();
    ZombieBody.reset();
    if (zombieModel) {
        ZombieHead = zombieModel->transform().find("hipsRot/spine1/spine4/head/jaw");
        ZombieBody = zombieModel->transform().find("hipsRot/spine1/spine4");
    }
    LookAt(engine::Time::timeSinceLevelLoad());
    if (!Hollowfield::deviceFast) DeleteHighLod();
}

void script_enemyAction::DeleteHighLod() {
    auto* group = gameObject().getComponentInChildren<engine::LODGroup>(true);
    if (!group) return;
    for (engine::Transform* level : group->children()) {
        const std::string& name = level->gameObject().name();
        // Only the last character counts: "body0" is destroyed, "body1" stays.
        if (!name.empty() && name.back() == '0') engine::destroy(&level->gameObject());
    }
}

bool script_enemyAction::DamageEnemy(float damgeAmount, const std::string& deathsAnim,
                                     const std::string& staggerAnim) {
    if (!is_alive) return false;
    currentHealth -= damgeAmount;
    // Exactly zero is death: health 0.5 less damage 0.5 kills, while 1.0 less 0.4 leaves 0.6 and
    // staggers.
    if (currentHealth > 0.0f) {
        Stagger(staggerAnim);
        return false;
    }
    causeDeath = causeGlance = isLooking = is_alive = false;
    Kill(deathsAnim);
    return true;
}

void script_enemyAction::Kill(const std::string& anim) {
    causeDeath = causeGlance = isLooking = is_alive = false;
    if (is_barrel) {
        if (auto* barrel = getComponent<script_barrel>()) barrel->should_explode_now = true;
        return;
    }
    // A mauling zombie keeps its "playerDeath" animation even when killed; Stagger() holds back
    // for the same reason.
    if (!isMaulingPlayer) crossFadeModel(anim);
}

void script_enemyAction::Stagger(const std::string& anim) {
    if (is_barrel || isMaulingPlayer) return;
    crossFadeModel(anim);
}

void script_enemyAction::SetMaulingPlayer() {
    crossFadeModel("playerDeath");
    // Stops LookAt() from turning the model during the mauling.
    isLooking = false;
    isMaulingPlayer = true;
}
