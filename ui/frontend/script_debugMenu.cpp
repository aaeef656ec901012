/*
 * Builds a panel of developer switches and runs it: the handlers change the profile, the app root
 * and the managers, and the button labels show the current values. buildDebugMenu ties each button
 * to a handler by method name and fills rowData, which Init later turns into the controller grid.
 * A typical handler checks for a debug build, changes the state through its owner and then calls
 * RefreshLabels to read everything back. Handlers whose effect reaches other panels also set
 * resetMenu, and ExitOnCLick then reloads the scene instead of just switching panels.
 */
#ifdef HF_DEVELOPER_MENU
#include "ui/frontend/script_debugMenu.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/BrandIntegrationManager.h"
#include "engine/AppInfo.h"
#include "engine/ContentBundles.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/SpritePanel.h"
#include "progression/boards/SocialManager.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/input/ControllerInputManager.h"
#include "store/Money.h"
#include "store/SpecialsData.h"
#include "ui/script_menuTransition.h"
#include "weapons/script_weaponAction.h"
#include "weapons/tables/CompanionData.h"

using PP = PlayerProfile;

namespace {
bool debugBuild() {
    return engine::AppInfo::current().isDebugBuild();
}
// Meant for settings stored as 0 or 1: 1 - 0 gives 1 and 1 - 1 gives 0. A setting with more values
// must not go through here, since a 4 would become -3.
void flip(PP::LocalId id) {
    PP::SetLocalInt(id, 1 - PP::GetLocalInt(id));
}
void show(engine::Ref<engine::SpriteText>& label, const std::string& text) {
    if (label) label->setText(text);
}
// The callers of this lookup and the two below test the pointer, so a missing manager turns a
// handler into a no-op instead of a crash.
script_microgoalManager* missions() {
    return hf::core::manager<script_microgoalManager>();
}
script_unlockManager* unlocks() {
    return hf::core::manager<script_unlockManager>();
}
DailyChallengeManager* challenges() {
    return hf::core::manager<DailyChallengeManager>();
}
}  // namespace

// The old grid is reset before any button is added, so running Init again does not register the
// buttons twice. The input delegate is set last, when the grid is complete.
void script_debugMenu::Init() {
    RefreshLabels();
    ResetBaseMenu();
    AddBaseMenuButton(backButton.get(), 0, true, true);
    // Rows count down towards the back button on tier 0. With the five rows of buildDebugMenu, row
    // 0 lands on tier 5 - 0 = 5 and row 4 on tier 5 - 4 = 1. That uses all six tiers of
    // MAX_BUTTON_TIERS, so a sixth row needs a higher limit.
    const int rows = int(rowData.size());
    for (int i = 0; i < rows; ++i)
        for (auto& b : rowData[std::size_t(i)].buttons) AddBaseMenuButton(b.get(), rows - i);
    ControllerInputManager::SetMenuDelegate(this, 0.0f, true, 0, 0);
}

// Keeps no copy of its own: each text is read from the owner of the value, so handlers call this
// after their change, not before it.
void script_debugMenu::RefreshLabels() {
    Hollowfield* root = Hollowfield::Instance();
    if (languageText && root && root->strings) {
        const auto& d = root->strings->CurrentLangaugeDefinition();
        show(languageText, engine::name(d.systemLangauge) + " " + d.cultureID);
    }
    DailyChallengeManager* dc = challenges();
    const DailyChallengeManager::Challenge* c = dc ? dc->GetCurrentDailyChallenge() : nullptr;
    if (c) {
        show(progressText, "Progress DC \n" + std::to_string(dc->GetCurrentProgress()) + "/" +
                               std::to_string(c->criteria_amount));
        show(DCIndexText, "Toggle DC " + std::to_string(dc->CurrentDailyChallenge()));
    } else {
        // Below the level of the daily challenges the buttons still say what they are.
        show(progressText, "Progress DC: none today");
        show(DCIndexText, "Toggle DC: none today");
    }
    // Without a mission manager the label shows level 0.
    const int level = missions() ? missions()->microgoalLevel : 0;
    show(microGoalLevelText, "MicroGoal Level: " + std::to_string(level));
    show(rareSetText, "RareSet Override: " + (root ? root->weaponSpecialOverride : std::string()));
    if (BIText)
        show(BIText,
             std::string("Brand Int. ") + (BrandIntegrationManager::FeatureDisabled() ? "OFF" : "ON"));
    show(NumOfDCCompleted,
         "NumOfDCCompletedClear: " + std::to_string(PP::GetInt(PP::CloudId::DC_NUM_CHALLENGES_COMPLETE)));
    // Exactly 1 counts as on, here and for the line below, which matches the two values flip
    // writes.
    show(HUDText, PP::GetLocalInt(PP::LocalId::HUD_OFF) == 1 ? "HUD OFF" : "HUD ON");
    show(deathText, PP::GetLocalInt(PP::LocalId::INVINCIBLE) == 1 ? "INVINCIBLE" : "MORTAL");
    show(InfiniteAmmoText,
         std::string("Infinite Ammo:") + (script_weaponAction::InfiniteAmmo ? "True" : "False"));
}

void script_debugMenu::ToggleLangauge() {
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->strings) {
        root->strings->ToggleLanguage();
        root->strings->SaveLanguageSettings();
    }
    // RefreshLabels only updates this panel's value labels, so the new language reaches the rest
    // of the front end through the reload on exit.
    resetMenu = true;
    RefreshLabels();
}

void script_debugMenu::ToggleHUD() {
    if (!debugBuild()) return;
    flip(PP::LocalId::HUD_OFF);
    RefreshLabels();
}

void script_debugMenu::Invincible() {
    if (!debugBuild()) return;
    flip(PP::LocalId::INVINCIBLE);
    RefreshLabels();
}

// The flag is a static of the weapon code and not a profile entry, so no profile call is needed
// here.
void script_debugMenu::InfiniteAmmo() {
    script_weaponAction::InfiniteAmmo = !script_weaponAction::InfiniteAmmo;
    RefreshLabels();
}

void script_debugMenu::ToggleBrandIntegrationFeature() {
    if (!debugBuild()) return;
    if (BrandIntegrationManager* brand = BrandIntegrationManager::Instance())
        brand->ToggleBrandIntegrationFeature();
    RefreshLabels();
}

void script_debugMenu::ToggleRareSet() {
    Hollowfield* root = Hollowfield::Instance();
    const auto sets = SpecialsData::Instance().Info();
    // An empty table must stop here, because the modulo and the index below both need at least one
    // set.
    if (!root || sets.empty()) return;
    // Index 0 stands when the override matches no set, so the first press picks the first one.
    // With three sets and a match at index 2, (2 + 1) % 3 wraps to 0.
    std::size_t next = 0;
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i]->ID == root->weaponSpecialOverride) next = (i + 1) % sets.size();
    root->weaponSpecialOverride = sets[next]->ID;
    resetMenu = true;
    RefreshLabels();
}

// Progress and reward status are cleared before the manager takes the new index, so it never
// starts the challenge with the old counts. There is no build check here; both callers make it
// first.
void script_debugMenu::SetCurrentChallenge(int challengeIndex) {
    PP::SetInt(PP::CloudId::DC_CURRENT_PROGRESS, 0);
    PP::SetInt(PP::CloudId::DC_REWARD_STATS, 0);
    if (DailyChallengeManager* dc = challenges()) dc->SetCurrentDailyChallenge(challengeIndex);
}

void script_debugMenu::ToggleCurrentDC() {
    if (!debugBuild()) return;
    DailyChallengeManager* dc = challenges();
    // The empty test also protects the modulo below from a zero divisor. With five challenges,
    // index 4 steps to (4 + 1) % 5 = 0.
    if (!dc || dc->data.empty()) return;
    SetCurrentChallenge((dc->CurrentDailyChallenge() + 1) % int(dc->data.size()));
    RefreshLabels();
}

void script_debugMenu::ResetDCProgress() {
    if (!debugBuild()) return;
    DailyChallengeManager* dc = challenges();
    if (!dc) return;
    // -1 means that no debug challenge is forced. With any other value the forced index is
    // restarted instead of the current one.
    SetCurrentChallenge(dc->DebugCurrentDailyChallenge != -1 ? dc->DebugCurrentDailyChallenge
                                                             : dc->CurrentDailyChallenge());
    dc->HasSeenIntro(false);
    RefreshLabels();
}

void script_debugMenu::ClearNumOfDCAchieved() {
    if (!debugBuild()) return;
    PP::SetInt(PP::CloudId::DC_NUM_CHALLENGES_COMPLETE, 0);
    // Only dogs earned through daily challenges lose their unlock, and one with an empty cloudID
    // has no entry to write.
    for (const auto& dog : CompanionData::Instance().Info())
        if (dog->UnlockData.IsUnlockedbyDC() && !dog->cloudID.empty()) PP::SetIntUnsafe(dog->cloudID, 0);
    RefreshLabels();
}

void script_debugMenu::ResetProgress() {
    if (!debugBuild()) return;
    // The deletion comes first because the steps below rebuild state from the profile. Resetting
    // the root or loading the money earlier would bring old values back.
    PP::DeleteAll();
    engine::ContentBundleCache::current().clearCache();
    if (Hollowfield* root = Hollowfield::Instance()) root->Reset();
    Money::LoadMoney();
    const engine::RuntimePlatform p = engine::AppInfo::current().platform();
    // The deletion also took the control method. Off phones it is set to 4, the number that
    // script_settingsMenu.cpp calls kKeyboardScheme, so the two must stay equal.
    if (p != engine::RuntimePlatform::IPhonePlayer && p != engine::RuntimePlatform::Android)
        PP::SetLocalInt(PP::LocalId::CONTROL_METHOD, 4);
    // The cloud-reset follow-up reads the stored tables back: what was set above is saved first.
    PP::SaveToDevice();
    PP::PostResetiCloudData();
    resetMenu = true;
    ResetDCProgress();
    // ResetDCProgress returns early without a challenge manager, so the labels are refreshed here
    // as well.
    RefreshLabels();
}

void script_debugMenu::ResetAchievements() {
    if (!debugBuild()) return;
    if (SocialManager* social = hf::core::manager<SocialManager>()) social->achievements.ResetAchievements();
}

void script_debugMenu::CleanCache() {
    if (!debugBuild()) return;
    engine::ContentBundleCache::current().clearCache();
}

void script_debugMenu::AddCoins() {
    if (!debugBuild()) return;
    Money::Add(kDebugCoins, Money::Origin::Debug_Cheat, {}, "");
    RefreshLabels();
}

bool script_debugMenu::SetMicroGoalLevel(int level) {
    if (!debugBuild()) return false;
    script_microgoalManager* ladder = missions();
    // A missing manager and a refused level both give false and leave the labels alone.
    if (!ladder || !ladder->AdvanceToLevel(level)) return false;
    RefreshLabels();
    return true;
}

void script_debugMenu::NextMicroGoalLevel() {
    if (script_microgoalManager* ladder = missions()) SetMicroGoalLevel(ladder->microgoalLevel + 1);
}

void script_debugMenu::UnlockAll() {
    if (!debugBuild()) return;
    script_unlockManager* unlock = unlocks();
    if (!unlock) return;
    using Source = script_unlockManager::WeaponUnlockSource;
    // The loop starts at 1 and leaves weapon 0 untouched. Weapons already unlocked are skipped, so
    // WeaponBought runs only for new ones.
    for (int w = 1; w < unlock->GetNumWeapons(); ++w)
        if (!unlock->IsWeaponUnlocked(w)) unlock->WeaponBought(w, Source::Debug_Unlock);
    for (const auto& dog : CompanionData::Instance().Info()) unlock->UnlockDog(dog.get());
    unlock->UnlockAllModes();
    PP::Save();
    RefreshLabels();
}

// With resetMenu set, the scene is loaded again so that panels built earlier pick up the change;
// otherwise the switcher simply returns to the main panel.
void script_debugMenu::ExitOnCLick() {
    if (!resetMenu) {
        if (menuTransition) menuTransition->Main();
        return;
    }
    resetMenu = false;
    engine::Engine::current().loadSceneAsync(1);
}

// ---------------------------------------------------------------- the panel

namespace hf::ui {

void buildDebugMenu(engine::GameObject& menus, script_menuTransition& switcher) {
    engine::GameObject& go = engine::createChild(menus, "DebugMenu");
    go.addComponent<engine::SpritePanel>();
    auto& m = go.addComponent<script_debugMenu>();
    m.menuTransition = &switcher;
    // The method text must match an HF_METHOD entry of the class letter for letter, odd spellings
    // included. A null text pointer makes a button without a value label, as for actions with
    // nothing to show.
    auto labelled = [&](const char* name, const char* method, engine::Ref<engine::SpriteText>* text) {
        engine::GameObject& b = engine::createChild(go, name);
        auto& button = b.addComponent<engine::UIButton>();
        button.scriptWithMethodToInvoke = &m;
        button.methodToInvoke = method;
        if (text) *text = &engine::createChild(b, "value_label").addComponent<engine::SpriteText>();
        return &button;
    };
    m.rowData = {
        {{labelled("LanguageButton", "ToggleLangauge", &m.languageText),
          labelled("HUDButton", "ToggleHUD", &m.HUDText),
          labelled("InvincibleButton", "Invincible", &m.deathText)}},
        {{labelled("InfiniteAmmoButton", "InfiniteAmmo", &m.InfiniteAmmoText),
          labelled("BrandButton", "ToggleBrandIntegrationFeature", &m.BIText),
          labelled("ClearDCButton", "ClearNumOfDCAchieved", &m.NumOfDCCompleted)}},
        {{labelled("ToggleDCButton", "ToggleCurrentDC", &m.DCIndexText),
          labelled("ResetDCButton", "ResetDCProgress", &m.progressText)}},
        {{labelled("ResetProgressButton", "ResetProgress", nullptr),
          labelled("ResetAchievementsButton", "ResetAchievements", nullptr),
          labelled("CleanCacheButton", "CleanCache", nullptr)}},
        {{labelled("RareSetButton", "ToggleRareSet", &m.rareSetText),
          labelled("AddCoinsButton", "AddCoins", nullptr),
          labelled("MicroGoalLevelButton", "NextMicroGoalLevel", &m.microGoalLevelText),
          labelled("UnlockAllButton", "UnlockAll", nullptr)}},
    };
    // Kept out of rowData because Init gives it tier 0 by itself; listed there too, it would be
    // registered twice.
    m.backButton = labelled("BackButton", "ExitOnCLick", nullptr);
}

}  // namespace hf::ui
#endif
