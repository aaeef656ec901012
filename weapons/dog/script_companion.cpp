/*
 * Moves one dog in a frame that travels with the player, and lets it lunge at zombies or show a
 * dodge. While the dog runs, lateUpdate sets player_offset before the steps that convert between
 * world and frame positions with it; CheckForNearbyObjects may then start a lunge, and Run places
 * the dog on the lunge or on a wander leg. A grave dog goes through BEHIND_PLAYER_ON_HALT,
 * ON_GRAVE, ALIVE and GOING_OFF_SCREEN, then back to the first. The kill, the blood, the maul and
 * its sound follow a lunge on timers started by AttackZombie and DogMaul.
 */
#include "weapons/dog/script_companion.h"

#include "core/Hollowfield.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "progression/perks/script_perkManager.h"
#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "run/world/script_enemyAction.h"
#include "run/world/script_worldEverything.h"
#include "weapons/BloodShotManager.h"

using engine::GameObject;
using engine::Vec3;

namespace {
constexpr std::string_view kSprint = "dog_sprint01";
constexpr std::string_view kSprint2 = "dog_sprint02";
constexpr std::string_view kJump = "dog_jump01";
constexpr std::string_view kDodgeLeft = "dog_dodge_left01";
constexpr std::string_view kDodgeRight = "dog_dodge_right01";
constexpr std::string_view kAttack = "dog_attack01";
constexpr std::string_view kMaul = "dog_maul01";
constexpr std::string_view kMaulToSprint = "maul_to_sprint01";

constexpr float kLungeRate = 1.8f;    // a lunge's flight takes 1 / 1.8 s
constexpr float kWanderRate = 0.35f;  // a wander leg takes 1 / 0.35 s
constexpr float kTurnRate = 5.0f;     // a turn takes 0.2 s

template <typename T>
T* sceneComponent(std::string_view object) {
    GameObject* g = GameObject::find(object);
    return g ? g->getComponent<T>() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void script_companion::awake() {
    if (!world_everything) world_everything = sceneComponent<script_worldEverything>("worldEverything");
    if (!playerObject) playerObject = GameObject::find("Camera_Move");
    if (!move_action && playerObject) move_action = playerObject->getComponent<script_moveAction>();
    if (!trackables) trackables = sceneComponent<script_trackables>("trackables");
    if (!attack_effect) attack_effect = GameObject::find("bloodShotPool");
    killCounter.trackableType = script_trackables::KillType::COMPANION;
    Init();
}

// Called by awake for a new dog and by CompanionManager for one it keeps, so a used dog goes back
// to the start position.
void script_companion::Init() {
    change_movement_time_limit =
        engine::Random::range(change_movement_target_MIN, change_movement_target_MAX);
    Reset();
    ReactToGameStart();
}

void script_companion::Reset() {
    transform().setPosition(kResetPosition);
    change_movement_target_timer = attack_timer = lerp_timer = 0.0f;
    previous_movement_position = kResetPosition;
    movement_position_target = Vec3(0.0f);
    is_fallingback = false;
}

void script_companion::ReactToGameStart() {
    if (dogPerkActive())
        playSound(start_bark);
    else if (engine::AudioSource* audio = DogAudio())
        audio->stop();
}

// Parks the dog: with IsDogAlive false lateUpdate does not run it, and this state is what
// CompanionManager::GetFreeCompanion looks for.
void script_companion::GetReadyToSpawnOnGrave() {
    IsDogAlive = false;
    isPerkDog = false;
    DogState = COMPANION_STATE::BEHIND_PLAYER_ON_HALT;
}

void script_companion::SetDogHaltOnGrave(GameObject& grave) {
    // Sharing the grave's parent is what makes its local position right for the dog as well.
    transform().setParent(grave.transform().parent(), false);
    transform().setLocalPosition(grave.transform().localPosition());
    if (engine::Animation* anim = DogAnimation()) anim->play(kMaul);
    IsDogAlive = false;
    DogState = COMPANION_STATE::ON_GRAVE;
}

void script_companion::SpawnFromCrate() {
    DogState = COMPANION_STATE::ALIVE;
    IsDogAlive = true;
    playSound(start_bark);
}

void script_companion::ReactToPlayerDeath() {
    playSound(deathSound);
}

// ---------------------------------------------------------------- the frame

void script_companion::lateUpdate() {
    if (!move_action || move_action->currentState != script_moveAction::GameState::GAME ||
        script_gameGUI::gamePaused)
        return;
    const Vec3 player = playerPosition();
    // Tested before IsDogAlive, which stays true until the player has passed.
    if (DogState == COMPANION_STATE::GOING_OFF_SCREEN) {
        // It stays where it finished; once the player is past it, it is free for another grave.
        if (player.z > transform().position().z) {
            transform().setPosition(kParkedPosition);
            IsDogAlive = false;
            DogState = COMPANION_STATE::BEHIND_PLAYER_ON_HALT;
        }
        return;
    }
    if (move_action->GetIsPerkRunAheadActive()) {
        // After the head start the dog comes in from just behind the player.
        previous_movement_position = besidePlayer();
        return;
    }
    if (!IsDogAlive) return;
    player_offset = {0.0f, kFrameHeight, player.z + kFrameAhead};
    // Comes before Run, so a lunge begun here already places the dog in this frame.
    CheckForNearbyObjects();
    Run();
    // The trigger reaches further ahead at speed (fences).
    if (auto* sphere = getComponent<engine::SphereCollider>())
        sphere->center = {0.0f, 0.0f, move_action->forwardSpeed * 0.25f + 3.0f};
}

// Starts at most one lunge per call: AttackZombie sets is_fallingback and the cooldown returns to
// 0, so the remaining candidates are neither attacked nor dodged. Barrels, and zombies met during
// the cooldown, are dodged instead.
void script_companion::CheckForNearbyObjects() {
    AttackCooldownTimer += frameTime();
    // Called once per frame and not inside the loop, as it also adds up the waiting time.
    const bool returned = CheckHasDogReturnedToPlayer();
    collect(AttackDistance + 3.5f);
    const Vec3 dog = transform().position();
    // With AttackDistance 6 the reach is 10.5, so a target must be over 4.5 ahead in z and less
    // than 10.5 away.
    const float reach = AttackDistance + 4.5f;
    for (GameObject* candidate : nearby_) {
        const auto* enemy = candidate->getComponent<script_enemyAction>();
        const bool attackable = enemy && enemy->is_alive && !enemy->is_barrel && !is_fallingback;
        const Vec3 c = candidate->transform().position();
        if (returned && attackable && AttackCooldownTimer >= AttackCooldownTime) {
            // Too close ahead to lunge at: neither attacked nor dodged.
            if (IsWithinBox(dog, c, 0.75f, reach) && dog.z < c.z - 4.5f) {
                AttackCooldownTimer = 0.0f;
                AttackZombie(*candidate);
            }
        } else if (!is_fallingback) {
            if (IsWithinBox(dog, c, 0.75f, reach) && dog.z < c.z) MoveAroundObject(c.x > dog.x);
        }
    }
}

// Changes only the clip, blended with the sprint; the dog's path stays as it is. An object
// straight ahead does not count as being to the right, so it gives a right dodge.
void script_companion::MoveAroundObject(bool goLeft) {
    engine::Animation* anim = DogAnimation();
    if (!anim || !anim->isPlaying(kSprint) || anim->isPlaying(kDodgeLeft) || anim->isPlaying(kDodgeRight))
        return;
    anim->blend(goLeft ? kDodgeLeft : kDodgeRight);
}

void script_companion::Run() {
    const float dt = frameTime();
    // Returns to the default clip when nothing else should play. Attack and maul need no test of
    // their own because they belong to a lunge, when is_fallingback is set.
    if (engine::Animation* anim = DogAnimation())
        if (!is_fallingback && !clipPlaying(kSprint2) && !clipPlaying(kJump) && !clipPlaying(kDodgeLeft) &&
            !clipPlaying(kDodgeRight) && !clipPlaying(kMaulToSprint))
            anim->play();
    AdjustLookatTowardTarget();
    const Vec3 player = playerPosition();

    if (fallback_timer > fallback_MAX) {  // the lunge has just ended
        is_fallingback = false;
        fallback_timer = 0.0f;
        if (player.z > transform().position().z) {
            // The player has passed it: it catches up from just behind the player.
            previous_player_pos = Vec3(0.0f);
            player_lerp_offset = Vec3(0.0f);
            fallback_offset.z = 0.0f;
            lerp_timer = 0.0f;
            previous_movement_position = besidePlayer();
        } else {
            ChooseMovementTarget(true);
        }
        // The dog has one audio source, so the running sound starts only if no other clip is still
        // playing.
        if (engine::AudioSource* audio = DogAudio(); audio && !audio->isPlaying()) playSound(runningSound);
    } else {
        ChooseMovementTarget(false);
    }

    // At 1.8 per second the flight is over after about 0.56 s; clamp01 then holds the dog at the
    // landing point until the lunge ends at fallback_MAX, 1.2 s.
    if (is_fallingback) {
        // The dog stays in the world while the player runs on: its position does not depend on
        // the player's z.
        attack_timer += dt * kLungeRate;
        // A floating-origin shift moved the world (and the player) back since the attack.
        if (previous_player_pos.z > player.z + 40.0f) previous_player_pos.z -= kOriginShift;
        // If the player ran from z 100 to 110 since the attack, this is -10 and cancels the 10
        // that player_offset gained. Sideways nothing needs cancelling, since player_offset.x is
        // 0.
        fallback_offset = previous_player_pos - player;
        fallback_offset.x = 0.0f;
        player_lerp_offset = engine::math::lerp(position_at_time_of_detect, attack_target_position,
                                                engine::math::clamp01(attack_timer));
        transform().setPosition(player_lerp_offset + player_offset + fallback_offset);
        fallback_timer += dt;
        // With fallback_MAX at 1.2 this comes after 0.7 s; the flag lets it start once per lunge.
        if (fallback_MAX - fallback_timer < 0.5f && !hasPlayedMaulToSprintAnim) {
            if (engine::Animation* anim = DogAnimation()) anim->play(kMaulToSprint);
            hasPlayedMaulToSprintAnim = true;
        }
        return;
    }

    lerp_timer += dt * kWanderRate;
    const Vec3 before = transform().position();
    player_lerp_offset = engine::math::lerp(previous_movement_position, movement_position_target,
                                            engine::math::clamp01(lerp_timer));
    transform().setPosition(player_lerp_offset + player_offset);
    adjusted_movement_for_lookat = before - transform().position();
    previous_player_pos.z = player.z;
}

// A forced choice works at once outside a lunge, so Run clears is_fallingback before it asks for
// one. Otherwise the dog must be near its target and the random time limit, counted from the last
// choice, must be over.
void script_companion::ChooseMovementTarget(bool force_new_target) {
    change_movement_target_timer += frameTime();
    const bool choose =
        (force_new_target && !is_fallingback) ||
        (CheckHasReachedMovementTarget() && change_movement_target_timer > change_movement_time_limit);
    if (!choose) return;
    change_movement_target_timer = 0.0f;
    change_movement_time_limit =
        engine::Random::range(change_movement_target_MIN, change_movement_target_MAX);
    lookat_timer = 0.0f;
    // The new leg starts from where the dog is now, in frame coordinates, so a change halfway
    // causes no jump.
    previous_movement_position = transform().position() - player_offset;
    const float x = playerPosition().x;
    // x is a world position while z is relative to the frame: with the player at x 2 and a limit
    // of 3, tx lies between -1 and 5.
    const float tx = engine::Random::range(x - MaxXDistanceFromPlayer, x + MaxXDistanceFromPlayer);
    const float tz = engine::Random::range(0.0f, MaxZDistanceFromPlayer);
    movement_position_target = {tx, 0.0f, tz};
    lerp_timer = 0.0f;
}

bool script_companion::CheckHasReachedMovementTarget() const {
    return IsWithinBox(transform().position(), player_offset + movement_position_target,
                       MaxXDistanceFromPlayer, MaxZDistanceFromPlayer);
}

// After a lunge the dog must spend wait_time_after_return_MAX near its target before it may attack
// again. Frames spent away from it pause the wait but do not clear it, and the answer then stays
// true until AttackZombie resets it.
bool script_companion::CheckHasDogReturnedToPlayer() {
    if (is_returned_to_player) return true;
    if (!CheckHasReachedMovementTarget()) return false;
    wait_time_after_return += frameTime();
    if (wait_time_after_return < wait_time_after_return_MAX) return false;
    wait_time_after_return = 0.0f;
    is_returned_to_player = true;
    return true;
}

// The x limit bounds a strip, but z_limit is a distance over all axes: 3 to the side and 4 ahead
// counts as 5. Both tests are strict.
bool script_companion::IsWithinBox(const Vec3& your_pos, const Vec3& their_pos, float x_limit,
                                   float z_limit) {
    return their_pos.x - x_limit < your_pos.x && your_pos.x < their_pos.x + x_limit &&
           engine::math::distance(your_pos, their_pos) < z_limit;
}

void script_companion::AdjustLookatTowardTarget() {
    const Vec3 dog = transform().position();
    previousLookat.z += dog.z;  // a running sum: the turn starts from far straight ahead
    lookAtTarget = adjusted_movement_for_lookat + movement_position_target;
    lookAtTarget.z = dog.z + 10.0f;
    lookat_timer += frameTime() * kTurnRate;
    transform().lookAt(engine::math::lerp(previousLookat, lookAtTarget, engine::math::clamp01(lookat_timer)));
}

// ---------------------------------------------------------------- attacks

void script_companion::AttackZombie(GameObject& zombie) {
    // In frame coordinates, like the start point below: a zombie at z 30 with player_offset.z 20
    // gives 14, so the dog lands at 34, 4 past it.
    attack_target_position = zombie.transform().position() - player_offset + Vec3(0.0f, 0.0f, 4.0f);
    fallback_offset = player_lerp_offset = Vec3(0.0f);
    attack_timer = 0.0f;
    is_returned_to_player = hasPlayedMaulToSprintAnim = false;
    is_fallingback = true;
    position_at_time_of_detect = transform().position() - player_offset;
    if (auto* enemy = zombie.getComponent<script_enemyAction>())
        startRoutine(DelayKillTarget(engine::PoolRef<script_enemyAction>(enemy), 0.08f));
    crossFadeNow(kAttack, 0.1f);
    // By now the attack clip has run its 0.55 s. The maul sound follows 0.4 s later, about 0.95 s
    // into the lunge.
    invoke("DogMaul", 0.55f);
    previous_player_pos = playerPosition();
    playSound(attackSound);
    invoke("createBloodEffect", 0.3f);
    // Counted now, added to whatever else was killed this frame; the zombie dies shortly after.
    killCounter.OnZombieKill();
}

// The zombie may die some other way during the wait; the is_alive test then leaves it alone.
engine::Routine script_companion::DelayKillTarget(engine::PoolRef<script_enemyAction> target, float time) {
    co_await engine::seconds(time);
    // A zombie placed again meanwhile is a new life: the handle reads as none.
    if (script_enemyAction* enemy = target.get(); enemy && enemy->is_alive) enemy->Kill("shotgunDeath01");
}

void script_companion::DogMaul() {
    crossFadeNow(kMaul, 0.2f);
    // Only a grave dog counts its bites and leaves; the player's own dog stays for the run.
    if (!isPerkDog) {
        ++attackJumpCounter;
        if (attackJumpCounter >= numAttackJumps) {
            // From here lateUpdate no longer moves the dog; it waits in place for the player to
            // pass.
            DogState = COMPANION_STATE::GOING_OFF_SCREEN;
            attackJumpCounter = 0;
        }
    }
    invoke("DogMaulSound", 0.4f);
}

void script_companion::DogMaulSound() {
    playSound(maulSound);
}

void script_companion::createBloodEffect() {
    script_bloodShot* shot = attack_effect ? script_bloodShot::TakeFree(*attack_effect) : nullptr;
    if (!shot) return;
    const Vec3 p = transform().position();
    shot->transform().setPosition({p.x, p.y - 3.0f, p.z + 6.5f});
    shot->impactScale = 5.0f;
    shot->dogOffsetY = 0.5f;
    shot->onPlayfield = true;
}

// Ignores the cooldown and the return to the player, and uses a strip twice as wide. Each zombie
// that fits gets its own AttackZombie call, and the last one sets where the dog flies.
void script_companion::SecondaryAttack() {
    ++attackJumpCounter;
    collect(AttackDistance + 7.0f);
    const Vec3 dog = transform().position();
    for (GameObject* candidate : nearby_) {
        const auto* enemy = candidate->getComponent<script_enemyAction>();
        if (!enemy || !enemy->is_alive) continue;
        const Vec3 c = candidate->transform().position();
        if (IsWithinBox(dog, c, 1.5f, AttackDistance + 8.0f) && dog.z < c.z - 4.5f) {
            AttackCooldownTimer = 0.0f;
            AttackZombie(*candidate);
        }
    }
}

// Only the clip shows the jump. An attack or a dodge goes first, so a fence met then is passed
// without one.
void script_companion::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().name() != "fence") return;
    if (clipPlaying(kMaul) || clipPlaying(kAttack) || clipPlaying(kDodgeLeft) || clipPlaying(kDodgeRight))
        return;
    crossFadeNow(kJump, 0.1f);
}

// ---------------------------------------------------------------- helpers

engine::Animation* script_companion::DogAnimation() const {
    if (Dog)
        if (auto* anim = Dog->getComponent<engine::Animation>()) return anim;
    return getComponent<engine::Animation>();
}

engine::AudioSource* script_companion::DogAudio() const {
    return getComponent<engine::AudioSource>();
}

Vec3 script_companion::playerPosition() const {
    return playerObject ? playerObject->transform().position() : Vec3(0.0f);
}

float script_companion::frameTime() const {
    return engine::Time::deltaTime();
}

bool script_companion::dogPerkActive() const {
    const Hollowfield* root = Hollowfield::Instance();
    const script_perkManager* perks =
        root && root->perkManager ? root->perkManager.get() : script_perkManager::instance();
    return perks && perks->IsPerkActive(script_perkManager::PERK::DOG);
}

bool script_companion::clipPlaying(std::string_view clip) const {
    const engine::Animation* anim = DogAnimation();
    return anim && anim->isPlaying(clip);
}

void script_companion::crossFadeNow(std::string_view clip, float fade) const {
    if (engine::Animation* anim = DogAnimation())
        anim->crossFadeQueued(clip, fade, engine::QueueMode::PlayNow);
}

// Setting the clip replaces whatever the dog's single source was playing.
void script_companion::playSound(const engine::AudioClipRef& clip) const {
    engine::AudioSource* audio = DogAudio();
    if (!clip || !audio) return;
    audio->setClip(clip);
    audio->play();
}

// z -10 is relative to player_offset, so the dog starts 10 behind its frame; x is 3.5 to either
// side of the player with equal chance.
Vec3 script_companion::besidePlayer() const {
    const float x = playerPosition().x;
    return {engine::Random::range(-1.0f, 1.0f) < 0.0f ? x - 3.5f : x + 3.5f, 0.0f, -10.0f};
}

// Refills the shared nearby_ list; without the world it stays empty, so nothing is attacked or
// dodged.
void script_companion::collect(float radius) {
    nearby_.clear();
    if (world_everything)
        world_everything->GetListOfObjectsForDogCollision(transform().position(), radius, nearby_);
}
