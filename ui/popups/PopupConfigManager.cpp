/*
 * Decides from the number of games played whether an offer popup may appear, and records its
 * showings. Begin carries old counters over, then builds the built-in rules and loads their
 * counters from the local profile. ShouldShowPopup compares a rule with timesPlayed, and
 * PopupShown must follow an actual showing, since asking changes no counter. SetValues can replace
 * a rule's limits while its counters are read back from the profile. ForAppRoot hands out the
 * manager with Begin already done.
 */
#include "ui/popups/PopupConfigManager.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"

namespace {

int timesPlayed() {
    return PlayerProfile::GetInt(PlayerProfile::CloudId::timesPlayed);
}

// Fractions are cut toward zero, so 2.9 becomes 2. A missing value gives 0, which is a real limit
// and not the -1 that lifts one: a rule sent without max_views has no showings left.
int number(const hf::Variant& data, std::string_view key) {
    if (!data.isDict()) return 0;
    const hf::Variant* v = data.asDict().find(key);
    if (!v || !v->isNumber()) return 0;
    return v->isInt() ? int(v->asInt()) : int(v->asDouble());
}

void unknown(std::string_view name) {
    engine::Log::info("Trying to query popup config that doesn't exist: " + std::string(name));
}

}  // namespace

PopupConfig::PopupConfig(std::string_view name, int prereq, int between, int max)
    : prereqGames(prereq), gamesBetween(between), maxViews(max) {
    (void)name;
}

void PopupConfig::LoadData(std::string_view name) {
    lastSeen = PlayerProfile::GetLocalIntUnsafe(PopupConfigManager::LastSeenKey(name));
    timesShown = PlayerProfile::GetLocalIntUnsafe(PopupConfigManager::TimesShownKey(name));
}

void PopupConfig::SetValues(const hf::Variant& data) {
    prereqGames = number(data, "prereq_games");
    gamesBetween = number(data, "games_between");
    maxViews = number(data, "max_views");
}

// With the RATE_GAME numbers 6, 10 and 5, game 5 is refused and game 6 allowed. If it is shown at
// 6, the next chance comes at game 16, and after five showings the answer stays no. A limit of -1
// is skipped.
bool PopupConfig::ShouldShowPopup(int played) const {
    if (prereqGames != -1 && played < prereqGames) return false;
    if (maxViews != -1 && timesShown >= maxViews) return false;
    // The first showing does not wait for the gap. At game 6 with lastSeen 0 and a gap of 10, the
    // comparison 6 >= 10 fails, but timesShown is 0 and the popup may appear.
    return gamesBetween == -1 || played >= lastSeen + gamesBetween || timesShown <= 0;
}

void PopupConfig::Shown(std::string_view name) {
    ++timesShown;
    lastSeen = timesPlayed();
    PlayerProfile::SetLocalIntUnsafe(PopupConfigManager::LastSeenKey(name), lastSeen);
    PlayerProfile::SetLocalIntUnsafe(PopupConfigManager::TimesShownKey(name), timesShown);
    // Kept at once: a prompt shown is counted even when the session ends without another save.
    PlayerProfile::SaveToDevice();
}

PopupConfigManager* PopupConfigManager::ForAppRoot() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root) return nullptr;
    if (!hf::core::manager<PopupConfigManager>(*root)) {
        // A component already on the root but not yet registered is reused, so the root does not
        // end up with two sets of rules.
        PopupConfigManager* rules = root->getComponent<PopupConfigManager>();
        if (!rules) rules = &root->gameObject().addComponent<PopupConfigManager>();
        hf::core::addManager(*root, *rules);
    }
    // Callers may arrive before the engine has called start, so the rules are built here. The
    // begun_ flag turns the later call into a no-op.
    hf::core::manager<PopupConfigManager>(*root)->Begin();
    return hf::core::manager<PopupConfigManager>(*root);
}

void PopupConfigManager::Begin() {
    if (begun_) return;
    begun_ = true;
    using L = PlayerProfile::LocalId;
    // Read before the flag is written below, so profileValuesSet tells whether an earlier start
    // had already done the carry-over.
    profileValuesSet = PlayerProfile::HasLocalKey(L::NEW_POPUP_DATA);
    if (!profileValuesSet) {
        // The old counters move to the string keys once. This has to come before the rule loop,
        // because LoadData reads those keys for FACEBOOK_CONNECT. Testing for the key keeps an
        // absent counter from being written as a value.
        if (PlayerProfile::HasLocalKey(L::NUM_OF_LAST_SOCIAL_CONNECT_SHOWED_AT))
            PlayerProfile::SetLocalIntUnsafe(
                LastSeenKey("FACEBOOK_CONNECT"),
                PlayerProfile::GetLocalInt(L::NUM_OF_LAST_SOCIAL_CONNECT_SHOWED_AT));
        if (PlayerProfile::HasLocalKey(L::NUM_OF_SOCIAL_CONNECT_SHOWN))
            PlayerProfile::SetLocalIntUnsafe(TimesShownKey("FACEBOOK_CONNECT"),
                                             PlayerProfile::GetLocalInt(L::NUM_OF_SOCIAL_CONNECT_SHOWN));
    }
    PlayerProfile::SetLocalInt(L::NEW_POPUP_DATA, 1);
    struct Rule {
        const char* name;
        int prereq, between, max;
    };
    static constexpr Rule kRules[] = {{"FACEBOOK_CONNECT", 4, 8, 5}, {"FACEBOOK_MFS", -1, 5, 5},
                                      {"RATE_GAME", 6, 10, 5},       {"BRAND_UPSELL", 3, 3, -1},
                                      {"INTERSTITIAL", -1, 3, -1},   {"ENABLE_NOTIFICATIONS", -1, 20, 5}};
    for (const Rule& r : kRules) {
        PopupConfig config(r.name, r.prereq, r.between, r.max);
        config.LoadData(r.name);
        // Replaces an entry of the same name, so server numbers for a built-in rule last only if
        // SetValues is called after Begin.
        configs.insert_or_assign(r.name, config);
    }
}

const PopupConfig* PopupConfigManager::Find(std::string_view popName) const {
    auto it = configs.find(popName);
    return it == configs.end() ? nullptr : &it->second;
}

bool PopupConfigManager::ShouldShowPopup(std::string_view popName) const {
    const PopupConfig* c = Find(popName);
    if (!c) {
        unknown(popName);
        return false;
    }
    return c->ShouldShowPopup(timesPlayed());
}

// Tests the first limit alone. The gap and the maximum play no part, so this can be true while
// ShouldShowPopup is false.
bool PopupConfigManager::ReachedPrereq(std::string_view popName) const {
    const PopupConfig* c = Find(popName);
    if (!c) {
        unknown(popName);
        return false;
    }
    return c->prereqGames == -1 || timesPlayed() >= c->prereqGames;
}

// An unknown name is ignored without a log line, and no counters are written for it.
void PopupConfigManager::PopupShown(std::string_view popName) {
    auto it = configs.find(popName);
    if (it != configs.end()) it->second.Shown(popName);
}

int PopupConfigManager::GetTimesShown(std::string_view popName) const {
    const PopupConfig* c = Find(popName);
    return c ? c->GetTimesShown() : 0;
}

// Builds a fresh rule and swaps it in whole, creating the entry if the name is new. Loading the
// counters afterwards keeps new limits from resetting the history: a popup shown three times still
// counts three, as Shown writes its counters to the profile.
void PopupConfigManager::SetValues(std::string_view popName, const hf::Variant& data) {
    PopupConfig config;
    config.SetValues(data);
    config.LoadData(popName);
    configs.insert_or_assign(std::string(popName), config);
}
