/*
 * Drives the in-run HUD. Enable brings in the panel and calls Init, which resets the per-run
 * state; update then compares the run's distance or kills with the stored best, refreshes the
 * armour counter, checks the daily challenge and handles the back key. OnPopupShow and
 * OnPopupClose hide and restore the play displays around a popup, and PlayerDied ends the active
 * phase. The flag gameActive limits weapon display changes and pausing on application pause to a
 * run, while hudOn says whether the player wants the HUD drawn.
 */
#include "ui/hud/script_HUDMenu.h"

#include "core/localisation/StringExtensions.h"
#include "core/util/AndroidTVHelpers.h"
#include "engagement/SocialUpsellManager.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "run/RunCounters.h"
#include "run/script_moveAction.h"
#include "run/script_trackables.h"
#include "ui/hud/HUDDigits.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/hud/script_pauseMenu.h"

using GAME_MODE = Hollowfield::GAME_MODE;

namespace {
void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

// Rewinds and samples the clip where it is playing: the animation stands at its first frame.
void freeze(const engine::Ref<engine::GameObject>& g) {
    // A clip that is not playing is left alone, so its object keeps its present pose.
    auto* anim = g ? g->getComponent<engine::Animation>() : nullptr;
    if (!anim || !anim->isPlaying()) return;
    anim->rewind();
    anim->sample();
}

void play(const engine::Ref<engine::GameObject>& g) {
    if (auto* anim = g ? g->getComponent<engine::Animation>() : nullptr) anim->play();
}

bool distanceMode(GAME_MODE m) {
    return m == GAME_MODE::CLASSIC || m == GAME_MODE::HARDCORE || m == GAME_MODE::PITCHBLACK;
}
}  // namespace

void script_HUDMenu::awake() {
    s_instance = this;
    currentType = "NONE";
    // The callback captures this, so onDestroy has to remove it using the stored handle.
    reloader_ = PlayerProfile::AddReloader([this] { LoadProfileData(); });
}

void script_HUDMenu::onDestroy() {
    PlayerProfile::RemoveReloader(reloader_);
    // Cleared only if it still points here, so a HUD that woke later keeps its registration.
    if (s_instance.get() == this) s_instance.reset();
}

void script_HUDMenu::start() {
    if (Hollowfield* root = Hollowfield::Instance()) {
        microgoalMan = root->microgoalManager.get();
        mode = root->mode;
    }
    socialUpsellMan = &SocialUpsellManager::Instance();
    // Only a stored 1 turns the HUD off; other values leave it on.
    hudOn = PlayerProfile::GetLocalInt(PlayerProfile::LocalId::HUD_OFF) != 1;
    // Turns off renderers rather than the object, so update goes on handling the back key and the
    // daily challenge.
    if (!hudOn) SetRendererRecursive(gameObject(), false);
}

engine::SpritePanelManager* script_HUDMenu::panelManager() const {
    engine::Transform* parent = transform().parent();
    return parent ? parent->gameObject().getComponent<engine::SpritePanelManager>() : nullptr;
}

void script_HUDMenu::Enable() {
    gameActive = true;
    if (engine::SpritePanelManager* panels = panelManager()) panels->BringIn("HUD");
    Init();
}

// Resets what belongs to one run. Expects start to have run, since hudOn and the two managers used
// below are set there.
void script_HUDMenu::Init() {
    // The mode can change between runs of one scene (the front end is skipped by a restart).
    if (Hollowfield* root = Hollowfield::Instance()) mode = root->mode;
    currentType = "NONE";
    if (weaponIcon) weaponIcon->gameObject().setActive(false);
    setActive(bayonetIcon, false);
    if (ammoMeter) ammoMeter->Hide();
    if (ammoEmpty) ammoEmpty->Hide(true);
    if (pauseButton) pauseButton->gameObject().setActive(!AndroidTVHelpers::IsAndroidTV());
    if (hudOn) {
        if (pauseButton) pauseButton->Hide(false);
        // With the HUD off this step is skipped, so notifications are not queued unless an earlier
        // Init has set the queue up.
        if (inGamePopupMgr) inGamePopupMgr->Init();
    } else {
        setActive(distanceCounter, false);
        setActive(killCounter, false);
    }
    lastDistance = 0;
    lastKills = 0;
    ammoFlashing = false;
    if (microgoalMan) {
        // The goal manager gets its HUD before monitoring starts, so it has one to report to from
        // the first goal.
        microgoalMan->hud = this;
        microgoalMan->StartMonitoringGoals();
    }
    if (socialUpsellMan) socialUpsellMan->ChooseNewSocialFriend();
    DCInGamePopupNotShownYet = true;
    RefreshBestDistance();
    // Progress from before this run; update adds the run's own distance or kills to it.
    DCProgress = PlayerProfile::GetInt(PlayerProfile::CloudId::DC_CURRENT_PROGRESS);
    ResetNewRecordPositions();
}

int script_HUDMenu::modeBest() const {
    const script_trackables* t = trackables ? trackables.get() : script_trackables::GetInstance();
    // A best of 0 also keeps update from announcing a record, as its test needs at least 1.
    if (!t) return 0;
    switch (mode) {
        case GAME_MODE::CLASSIC:
            return t->bestDistance;
        case GAME_MODE::HARDCORE:
            return t->bestDistanceHardcore;
        case GAME_MODE::PITCHBLACK:
            return t->bestDistanceFlashlight;
        default:
            return t->bestKillsMassacre;
    }
}

// Shows the best for the current mode and switches off the other kind's counter. The mode's own
// counter is not switched on here; showPlayCounters does that.
void script_HUDMenu::RefreshBestDistance() {
    if (distanceMode(mode)) {
        setActive(killCounter, false);
        if (bestDistance) {
            bestDistance->setText(StringExtensions::FormatInterger(modeBest()) + "m");
            bestDistance->Hide(false);
        }
        if (bestKills) bestKills->Hide(true);
    } else {
        setActive(distanceCounter, false);
        setActive(distanceHighlight, false);
        if (bestKills) {
            bestKills->setText(StringExtensions::FormatInterger(modeBest()));
            bestKills->Hide(false);
        }
        if (bestDistance) bestDistance->Hide(true);
    }
}

void script_HUDMenu::ResetNewRecordPositions() {
    setActive(distanceNotification, false);
    setActive(killsNotification, false);
}

void script_HUDMenu::update() {
    const script_trackables* t = trackables ? trackables.get() : script_trackables::GetInstance();
    const int distance = t ? t->currentDistance : 0;
    const int kills = t ? t->currentKills : 0;
    // The best is the stored one from before the run: the test holds in the one frame the run
    // passes it.
    const int best = modeBest();
    if (distanceMode(mode)) {
        // With a best of 500, going from 499 to 502 passes the test; in the next frame
        // lastDistance is 502 and it fails. Needing at least 1 keeps a run without an earlier best
        // quiet.
        if (best >= lastDistance && best >= 1 && best < distance) BestDistanceSet();
    } else if (mode == GAME_MODE::MASSACRE) {
        if (best >= lastKills && best >= 1 && best < kills) BestKillsSet();
    }
    SetArmorCount();
    // Stored after the record test, which needs the previous frame's values; the daily challenge
    // below then reads this frame's.
    lastDistance = distance;
    lastKills = kills;

    if (DCInGamePopupNotShownYet) {
        const DailyChallengeManager* dc = DailyChallengeManager::instance();
        const DailyChallengeManager::Challenge* c = dc ? dc->GetCurrentDailyChallenge() : nullptr;
        using Status = DailyChallengeManager::DCRewardStatus;
        // When the mode or status does not fit, the flag stays set and the check is made again
        // next frame.
        if (c && c->mode == mode) {
            const Status status = DailyChallengeManager::RewardStatus();
            if (status == Status::NOT_STARTED || status == Status::IN_PROGRESS) {
                const int p =
                    c->criteria == DailyChallengeManager::CriteriaType::DISTANCE ? lastDistance : lastKills;
                // With 300 stored and 1000 required, this holds once the run reaches 700. Clearing
                // the flag then limits the notification to one per Init.
                if (DCProgress + p >= c->criteria_amount) {
                    if (inGamePopupMgr)
                        inGamePopupMgr->QueueUpPopups(InGamePopupManager::InGamePopupType::DC_COMPLETE);
                    DCInGamePopupNotShownYet = false;
                }
            }
        }
    }

    if (engine::AppInfo::current().isDebugBuild() && engine::Input::getKeyDown(engine::KeyCode::H)) {
        hudOn = !hudOn;
        SetRendererRecursive(gameObject(), hudOn);
    }
    // The pause menu's own back key may have resumed the run in this frame.
    if (engine::Input::getKeyDown(engine::KeyCode::Escape) && engine::Time::frameCount() != pausedAtFrame_ &&
        PauseButtonShown()) {
        Hollowfield* root = Hollowfield::Instance();
        // A hidden pause button blocks the back key too, which covers popups and the time after
        // death. Without a root object there is nothing to refuse the pause.
        if (!root || root->CanHitBack()) Pause(false);
    }
}

bool script_HUDMenu::PauseButtonShown() const {
    return pauseButton && !pauseButton->IsHidden();
}

void script_HUDMenu::onApplicationPause(bool paused) {
    // Depends on gameActive alone, so unlike the back key it does not ask whether the pause button
    // is shown.
    if (paused && gameActive) Pause(false);
}

void script_HUDMenu::freezeDistanceAnimations() {
    freeze(distanceHighlight);
    freeze(distanceNotification);
}

void script_HUDMenu::PlayerDied() {
    if (pauseButton) pauseButton->Hide(true);
    gameActive = false;
    // Saved before currentType is cleared, or the weapon held at death would be lost.
    typeAtDeath = currentType;
    currentType = "NONE";
    if (ammoMeter) {
        // Zeroing the stored count makes a later Refresh keep the meter hidden. SetAmmo may draw
        // the 0, so Hide has to come second.
        ammoMeter->SetAmmo(0.0f, false);
        ammoMeter->Hide();
    }
    if (weaponIcon) weaponIcon->gameObject().setActive(false);
    if (pauseMenu) {
        pauseMenu->HideGojiControllerInfo(true);
        pauseMenu->HideMogaControllerInfo(true);
    }
}

void script_HUDMenu::OnPopupShow() {
    // Frozen before the highlight is switched off below, so it stands at its first frame when it
    // returns.
    freezeDistanceAnimations();
    if (pauseButton) pauseButton->Hide(true);
    setActive(distanceCounter, false);
    setActive(killCounter, false);
    setActive(distanceHighlight, false);
    const Hollowfield* root = Hollowfield::Instance();
    // Until the first run has been completed, the ammunition meter and weapon icon stay up behind
    // the popup. OnPopupClose makes the same test, so it restores just what was hidden here.
    if (root && root->HasCompleteFirstGameRun()) {
        if (ammoMeter) ammoMeter->Hide();
        if (currentType != "NONE" && weaponIcon) weaponIcon->gameObject().setActive(false);
    }
}

void script_HUDMenu::showPlayCounters() {
    // Asks for the current mode directly instead of using the stored one. Everything but MASSACRE
    // gets the distance displays.
    if (Hollowfield::CurrentMode() == GAME_MODE::MASSACRE) {
        setActive(killCounter, true);
    } else {
        setActive(distanceCounter, true);
        setActive(distanceHighlight, true);
    }
}

void script_HUDMenu::OnPopupClose() {
    if (pauseButton) pauseButton->Hide(false);
    showPlayCounters();
    const Hollowfield* root = Hollowfield::Instance();
    if (root && root->HasCompleteFirstGameRun()) {
        // Hide kept the count, so Refresh can bring it back; a count of 0 stays hidden.
        if (ammoMeter) ammoMeter->Refresh();
        if (currentType != "NONE" && weaponIcon) weaponIcon->gameObject().setActive(true);
    }
}

void script_HUDMenu::SetWeaponType(const std::string& type, bool isFloat) {
    // Comes before the early return, so taking the same weapon again also ends the low-ammunition
    // flash.
    StopAmmoWarning();
    if (type == currentType || !hudOn) return;
    // Outside a run only the name is recorded, and the displays stay as they are.
    if (gameActive) {
        // Must be set before the next count arrives, because the meter scales by it: 2.5 is stored
        // as 25 in fractional mode.
        if (ammoMeter) ammoMeter->isFloat = isFloat;
        if (weaponIcon) weaponIcon->SetToggleState(std::string_view(type));
        if (type == "NONE") {
            if (weaponIcon) weaponIcon->gameObject().setActive(false);
            if (ammoMeter) {
                ammoMeter->SetAmmo(0.0f, false);
                ammoMeter->Hide();
            }
            if (ammoEmpty) {
                // Hide(false) shows the empty sign; the other branch hides it when a weapon is
                // taken.
                ammoEmpty->Hide(false);
                if (auto* anim = ammoEmpty->getComponent<engine::Animation>()) anim->play();
            }
        } else {
            if (weaponIcon) weaponIcon->gameObject().setActive(true);
            if (ammoEmpty) ammoEmpty->Hide(true);
        }
    }
    currentType = type;
}

void script_HUDMenu::SetAmmoCount(int count) {
    if (hudOn && ammoMeter) ammoMeter->SetAmmo(float(count), false);
}

// The meter's isFloat, set by SetWeaponType, decides whether a decimal place is shown, not the
// choice of overload.
void script_HUDMenu::SetAmmoCount(float count) {
    if (hudOn && ammoMeter) ammoMeter->SetAmmo(count, false);
}

void script_HUDMenu::AmmoWarning() {
    ammoFlashing = true;
    if (auto* anim = weaponIcon ? weaponIcon->getComponent<engine::Animation>() : nullptr) anim->play();
}

void script_HUDMenu::StopAmmoWarning() {
    if (weaponIcon) {
        // Puts the colour back to plain white as well as stopping the clip, so no tint is left on
        // the icon.
        if (auto* r = weaponIcon->getComponent<engine::Renderer>()) r->material()->setColor({1, 1, 1, 1});
        if (auto* anim = weaponIcon->getComponent<engine::Animation>()) anim->stop();
    }
    ammoFlashing = false;
}

void script_HUDMenu::AmmoPop() {
    if (!ammoNode) return;
    // Looks at direct children only, and skips those without the scale clip.
    for (engine::Transform* child : ammoNode->transform().children()) {
        auto* anim = child->gameObject().getComponent<engine::Animation>();
        engine::AnimationState* state = anim ? anim->state("anim_ammoScale") : nullptr;
        if (!state) continue;
        // Set before play, so the scale clip starts on layer 2, apart from clips on other layers.
        state->layer = 2;
        anim->play("anim_ammoScale");
    }
}

void script_HUDMenu::ArmourPop() {
    if (!armorCounter) return;
    for (auto* anim : armorCounter->gameObject().getComponentsInChildren<engine::Animation>(true))
        anim->play();
}

// Called from update, so the remaining time is passed on frame by frame while the player is
// invincible. The counter's object goes off when that ends or the HUD is off.
void script_HUDMenu::SetArmorCount() {
    if (!armorCounter) return;
    const script_moveAction* move = script_moveAction::Instance();
    if (hudOn && move && move->IsInvincible)
        armorCounter->SetArmor(move->InvincibleTimer, false);
    else
        armorCounter->gameObject().setActive(false);
}

void script_HUDMenu::BestDistanceSet() {
    // Activated before playing, since ResetNewRecordPositions left the object off. The highlight
    // is only played here; showPlayCounters is what activates it.
    setActive(distanceNotification, true);
    play(distanceHighlight);
    play(distanceNotification);
}

void script_HUDMenu::BestKillsSet() {
    setActive(killsNotification, true);
    play(killsNotification);
}

// Covers the node and its whole subtree. The distance counter component is switched along with the
// renderers, while other behaviours keep running.
void script_HUDMenu::SetRendererRecursive(engine::GameObject& node, bool on) {
    if (auto* r = node.getComponent<engine::Renderer>()) r->setEnabled(on);
    if (auto* counter = node.getComponent<script_distanceCounter>()) counter->setEnabled(on);
    for (engine::Transform* child : node.transform().children())
        SetRendererRecursive(child->gameObject(), on);
}
