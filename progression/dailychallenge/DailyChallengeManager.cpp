/*
 * Selects the day's challenge from the table, counts progress towards it and records when its
 * reward is claimed. The index, date, trial content, progress and status are kept in
 * PlayerProfile; the manager holds the current index and a cached date beside them. Set-up runs on
 * the first enable and again from the per-frame check when a UTC day has passed, but does nothing
 * until the mission level is high enough. It installs one static hook, for kills or distance,
 * which leads through OnProgressUpdated to AddProgress. The status moves from NOT_STARTED through
 * IN_PROGRESS and ACHIEVED to REWARDED, and a new day resets it.
 */
#include "progression/dailychallenge/DailyChallengeManager.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engagement/AnalyticsHelper.h"
#include "engagement/NotificationHandler.h"
#include "engine/AppInfo.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "progression/missions/script_microgoalManager.h"
#include "progression/unlocks/script_unlockManager.h"
#include "store/PurchaseManager.h"
#include "store/SpecialsData.h"
#include "weapons/WeaponDLCManager.h"
#include "weapons/tables/CompanionData.h"
#include "weapons/tables/WeaponData.h"

DailyChallengeManager::UpdateProgress DailyChallengeManager::UpdatingKills;
DailyChallengeManager::UpdateProgress DailyChallengeManager::UpdatingDistance;

// The hooks are static members and outlive any one manager, so they have to be emptied separately.
HF_STATIC_RESET(dailyChallengeListeners) {
    DailyChallengeManager::UpdatingKills = nullptr;
    DailyChallengeManager::UpdatingDistance = nullptr;
}

namespace {
using Id = PlayerProfile::CloudId;
using Status = DailyChallengeManager::DCRewardStatus;

// The remainder in 0..n-1 (n > 0), whatever the sign of v.
std::int64_t wrap(std::int64_t v, std::int64_t n) {
    // The % operator keeps the sign of v: -1 % 5 is -1, which becomes 4 here.
    const std::int64_t r = v % n;
    return r < 0 ? r + n : r;
}

// Days from 1970-01-01 down to the UTC day of the instant.
std::int64_t dayOf(std::int64_t millis) {
    // Division rounds towards zero, so one millisecond before the epoch would land on day 0; the
    // extra step down makes it day -1.
    std::int64_t d = millis / DailyChallengeManager::kMillisPerDay;
    if (millis % DailyChallengeManager::kMillisPerDay < 0) --d;
    return d;
}

// Takes leading digits off the front of the text. With too few digits it fails and leaves both
// text and out unchanged. Digits beyond maxDigits stay in the text: "123" read with a limit of 2
// gives 12, and the left-over 3 then fails the separator check that follows.
bool readNumber(std::string_view& text, int minDigits, int maxDigits, int& out) {
    std::size_t n = 0;
    while (n < text.size() && n < std::size_t(maxDigits) && text[n] >= '0' && text[n] <= '9') ++n;
    if (n < std::size_t(minDigits)) return false;
    std::from_chars(text.data(), text.data() + n, out);
    text.remove_prefix(n);
    return true;
}

// The purchase manager's platform key; this build's default without one.
std::string platformKey() {
    const Hollowfield* root = Hollowfield::Instance();
    const PurchaseManager* purchases = root ? root->purchases.get() : nullptr;
    return purchases ? purchases->weaponPurchaseDataXMLID : std::string(PurchaseManager::kDefaultPlatformKey);
}

// Removes the character only when it matches, so calls can be chained with readNumber and stop at
// the first mismatch.
bool expect(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}
}  // namespace

void DailyChallengeManager::awake() {
    // The first manager to wake becomes the instance; a later one leaves it in place.
    if (!s_instance) s_instance = this;
}

void DailyChallengeManager::onEnable() {
    // Enabling the object again must not add a second reloader or repeat the set-up.
    if (firstEnableDone_) return;
    firstEnableDone_ = true;
    // Rows already placed in data are kept; the shared table is used only when there are none.
    if (!tableTaken_ && data.empty()) data = DailyChallengeData::Instance().Info();
    tableTaken_ = true;
    engine::Ref<DailyChallengeManager> self = this;
    // A reloaded profile may hold another date, so the cached one is dropped and read afresh on
    // the next request. The reference is tested first because the callback may run after the
    // manager is gone.
    reloader_ = PlayerProfile::AddReloader([self] {
        if (self) self->cachedStoredDate_.reset();
    });
    SetupCurrentChallenge();
}

void DailyChallengeManager::update() {
    // The day check is skipped in the run scene, so midnight does not swap the challenge in the
    // middle of a run.
    if (engine::Engine::current().activeSceneName() != kRunScene) CheckCountdownTimer();
}

void DailyChallengeManager::onDestroy() {
    if (reloader_) PlayerProfile::RemoveReloader(reloader_);
    // Only the registered instance clears the hooks; destroying a spare manager must not cut off
    // the one in use.
    if (s_instance.get() != this) return;
    s_instance.reset();
    UpdatingKills = nullptr;
    UpdatingDistance = nullptr;
}

// ---- clock and stored date

std::int64_t DailyChallengeManager::nowMillis() const {
    return engine::Clock::utcMillis();
}

// Writes month before day, with a 24-hour clock, in the layout ParseStoredDate reads back. Both
// must change together, or stored dates are no longer recognised.
std::string DailyChallengeManager::FormatStoredDate(const hf::DateTime& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", d.month, d.day, d.year, d.hour,
                  d.minute, d.second);
    return text;
}

// Reads the fields from left to right, each call shortening the text, and requires nothing to be
// left at the end. Month, day and hour may have one or two digits. An empty or malformed text
// gives no value, which set-up treats as a first start.
std::optional<hf::DateTime> DailyChallengeManager::ParseStoredDate(std::string_view text) {
    hf::DateTime d;
    if (!readNumber(text, 1, 2, d.month) || !expect(text, '/') || !readNumber(text, 1, 2, d.day) ||
        !expect(text, '/') || !readNumber(text, 4, 4, d.year) || !expect(text, ' ') ||
        !readNumber(text, 1, 2, d.hour) || !expect(text, ':') || !readNumber(text, 2, 2, d.minute) ||
        !expect(text, ':') || !readNumber(text, 2, 2, d.second) || !text.empty())
        return std::nullopt;
    // The digit counts alone would let month 13 or hour 25 through, so the ranges are checked as
    // well.
    if (!hf::DateTime::isValidDate(d.year, d.month, d.day) || d.hour > 23 || d.minute > 59 || d.second > 59)
        return std::nullopt;
    return d;
}

std::optional<std::int64_t> DailyChallengeManager::storedDateMillis() const {
    // There are two levels of optional: the outer one is empty until the profile has been read,
    // the inner one is empty when no valid date was found. A missing date is therefore remembered
    // too, and not parsed again every frame.
    if (!cachedStoredDate_) {
        const auto parsed = ParseStoredDate(PlayerProfile::GetString(Id::DC_LAST_DAILY_CHALLENGE_DATE));
        cachedStoredDate_.emplace(parsed ? std::optional<std::int64_t>(parsed->secondsSinceEpoch() * 1000)
                                         : std::nullopt);
    }
    return *cachedStoredDate_;
}

// ---- queries

int DailyChallengeManager::MissionLevel() const {
    const Hollowfield* root = Hollowfield::Instance();
    // The root's mission manager is preferred, then the global instance. With neither, the level
    // counts as 0.
    const script_microgoalManager* missions =
        root && root->microgoalManager ? root->microgoalManager.get() : script_microgoalManager::instance();
    return missions ? missions->microgoalLevel : 0;
}

bool DailyChallengeManager::MissionsUntilDCComplete() const {
    return MissionLevel() >= appearAfterMissionSet;
}

// Ignores the mission level, unlike GetCurrentDailyChallenge. Null when the index lies outside the
// table, which includes an empty table.
const DailyChallengeManager::Challenge* DailyChallengeManager::GetActiveData() const {
    if (currentDailyChallenge < 0 || std::size_t(currentDailyChallenge) >= data.size()) return nullptr;
    return data[std::size_t(currentDailyChallenge)].get();
}

const DailyChallengeManager::Challenge* DailyChallengeManager::GetCurrentDailyChallenge() const {
    return MissionsUntilDCComplete() ? GetActiveData() : nullptr;
}

const DailyChallengeManager::Challenge* DailyChallengeManager::GetNextDailyChallenge() const {
    if (!MissionsUntilDCComplete() || data.empty()) return nullptr;
    // After the last row comes the first: with 5 rows, index 4 leads to 0.
    return data[std::size_t(wrap(std::int64_t(currentDailyChallenge) + 1, std::int64_t(data.size())))].get();
}

Hollowfield::GAME_MODE DailyChallengeManager::rootMode() const {
    return Hollowfield::CurrentMode();
}

// Compares modes without the mission level check, so callers that need the level must test it
// themselves, as OnProgressUpdated does.
bool DailyChallengeManager::IsDailyChallengeActive() const {
    const Challenge* row = GetActiveData();
    return row && rootMode() == row->mode;
}

bool DailyChallengeManager::IsInCorrectMode() const {
    const Challenge* row = GetCurrentDailyChallenge();
    return row && rootMode() == row->mode;
}

bool DailyChallengeManager::IsChallengeCompleted() const {
    const Status s = RewardStatus();
    // A challenge counts as completed from the moment the goal is met, even while its reward is
    // still unclaimed.
    return s == Status::ACHIEVED || s == Status::REWARDED;
}

bool DailyChallengeManager::IsModeInTrial(Hollowfield::GAME_MODE mode) const {
    const Challenge* row = GetCurrentDailyChallenge();
    return row && row->mode == mode && !IsChallengeCompleted();
}

const WeaponRow* DailyChallengeManager::GetTrialWeaponData() const {
    const Challenge* row = GetActiveData();
    if (!row || row->contentType != ContentType::WEAPON) return nullptr;
    const std::string id = PlayerProfile::GetString(Id::DC_CURRENT_TRIAL_CONTENT);
    if (id.empty()) return nullptr;  // an empty id would find the built-in empty hand
    return WeaponData::Instance().GetByWeaponID(id);
}

// True only when the mode's trial weapon is outside the bundle and the download manager reports
// its content as not yet downloaded. Dog challenges never need it, and a weapon missing from the
// table is logged and answered with false.
bool DailyChallengeManager::CheckIfDLCDownloadNeeded(Hollowfield::GAME_MODE mode) const {
    const Challenge* row = GetCurrentDailyChallenge();
    if (!row || row->mode != mode || row->contentType == ContentType::DOG) return false;
    const Hollowfield* root = Hollowfield::Instance();
    const WeaponDLCManager* dlc = root ? root->weaponDLCManager.get() : nullptr;
    if (!dlc || dlc->IsDownloaded()) return false;
    const std::string id = PlayerProfile::GetString(Id::DC_CURRENT_TRIAL_CONTENT);
    const WeaponRow* weapon = GetTrialWeaponData();
    if (!weapon) {
        engine::Log::error("Can not find the daily challenge trial weapon: " + id);
        return false;
    }
    return !weapon->PrefabData.InBundle;
}

bool DailyChallengeManager::IsDailyChallengeDogActive() const {
    // The trial dog, like the trial mode, waits for the level at which challenges appear.
    return MissionsUntilDCComplete() && IsDailyChallengeActive() && !IsChallengeCompleted() && GetDogData();
}

// A dog is premium by its own flag; a weapon is premium when it has a non-empty promo id under
// this platform's key.
bool DailyChallengeManager::IsDailyChallengeContentPremium() const {
    const Challenge* row = GetActiveData();
    if (!row) return false;
    if (row->contentType == ContentType::DOG) {
        const CompanionRow* dog = GetDogData();
        return dog && dog->UnlockData.IsPremium;
    }
    const WeaponRow* weapon = GetTrialWeaponData();
    if (!weapon) return false;
    const auto it = weapon->StoreData.PromoID.find(platformKey());
    return it != weapon->StoreData.PromoID.end() && !it->second.empty();
}

const CompanionRow* DailyChallengeManager::GetDogData() const {
    const Challenge* row = GetActiveData();
    if (!row || row->contentType != ContentType::DOG) return nullptr;
    return CompanionData::Instance().GetByID(row->content);
}

std::string DailyChallengeManager::ContentID() const {
    const Challenge* row = GetActiveData();
    if (row && row->contentType == ContentType::DOG) return row->content;
    return PlayerProfile::GetString(Id::DC_CURRENT_TRIAL_CONTENT);
}

int DailyChallengeManager::GetCurrentProgress() const {
    return PlayerProfile::GetInt(Id::DC_CURRENT_PROGRESS);
}

int DailyChallengeManager::GetNumberOfChallengesComplete() const {
    return PlayerProfile::GetInt(Id::DC_NUM_CHALLENGES_COMPLETE);
}

bool DailyChallengeManager::HasSeenIntro() const {
    return PlayerProfile::GetInt(Id::DC_INTRO_COMPLETE) == 1;
}

void DailyChallengeManager::HasSeenIntro(bool seen) {
    PlayerProfile::SetInt(Id::DC_INTRO_COMPLETE, seen ? 1 : 0);
}

DailyChallengeManager::DCRewardStatus DailyChallengeManager::RewardStatus() {
    const int v = PlayerProfile::GetInt(Id::DC_REWARD_STATS);
    // A stored number that matches no enum value reads as NOT_STARTED, so callers only meet named
    // statuses.
    return engine::enumTable<DCRewardStatus>().byValue(v) ? DCRewardStatus(v) : DCRewardStatus::NOT_STARTED;
}

void DailyChallengeManager::RewardStatus(DCRewardStatus status) {
    PlayerProfile::SetInt(Id::DC_REWARD_STATS, int(status));
}

hf::DateTime DailyChallengeManager::GetTimeOfNextTrial() const {
    // The next trial starts at the coming UTC midnight, whatever the player's local time zone.
    return hf::DateTime::fromDaysSinceEpoch(dayOf(nowMillis()) + 1);
}

StringTable::TimeSpan DailyChallengeManager::GetTimeRemain() const {
    // At 23:00 UTC this leaves one hour.
    const std::int64_t next = (dayOf(nowMillis()) + 1) * kMillisPerDay;
    return std::chrono::duration_cast<StringTable::TimeSpan>(std::chrono::milliseconds(next - nowMillis()));
}

// ---- set-up and the day check

void DailyChallengeManager::SetupCurrentChallenge() {
    // isDCSetup stays false on this exit, so CheckCountdownTimer tries again once the level is
    // reached.
    if (!MissionsUntilDCComplete()) return;
    const std::int64_t now = nowMillis();
    const std::int64_t n = std::int64_t(data.size());
    const std::optional<std::int64_t> stored = storedDateMillis();
    std::int64_t index = 0;
    // Captures index by reference, so it must be called only after the branch has set today's
    // index.
    auto chooseWeapon = [&] {
        if (n > 0 && data[std::size_t(index)]->contentType == ContentType::WEAPON) {
            currentDailyChallenge = int(index);  // the choice reads today's content
            PlayerProfile::SetString(Id::DC_CURRENT_TRIAL_CONTENT, ChooseTrialContent());
        }
    };
    if (!stored) {
        // Without a stored date the day number picks the row, so with the same table everyone
        // starting on one day gets the same challenge: day 23 with 10 rows gives row 3.
        index = n > 0 ? wrap(dayOf(now), n) : 0;
        PlayerProfile::SetInt(Id::DC_CURRENT_DAILY_CHALLENGE, int(index));
        chooseWeapon();
        PlayerProfile::SetInt(Id::DC_CURRENT_PROGRESS, 0);
        RewardStatus(Status::NOT_STARTED);
    } else if (double(now - *stored) / double(kMillisPerDay) >= 1.0) {
        // Whole days missed are skipped, not queued. From row 8 of 10 after 3 days, (8 + 3) wraps
        // to row 1. Both terms are reduced first, so an old index from a longer table still works.
        const std::int64_t elapsed = (now - *stored) / kMillisPerDay;
        const std::int64_t previous = PlayerProfile::GetInt(Id::DC_CURRENT_DAILY_CHALLENGE);
        index = n > 0 ? wrap(wrap(previous, n) + wrap(elapsed, n), n) : 0;
        PlayerProfile::SetInt(Id::DC_CURRENT_DAILY_CHALLENGE, int(index));
        PlayerProfile::SetInt(Id::DC_CURRENT_PROGRESS, 0);
        RewardStatus(Status::NOT_STARTED);
        chooseWeapon();
    } else {
        // The same day (or a clock set back): today's index, reduced when the table shrank.
        index = PlayerProfile::GetInt(Id::DC_CURRENT_DAILY_CHALLENGE);
        if (n > 0 && (index < 0 || index >= n)) {
            engine::Log::warning("[DailyChallengeManager] stored challenge " + std::to_string(index) +
                                 " is outside the table of " + std::to_string(n) + "; reduced");
            // Index 12 in a table of 10 becomes 2. Progress and status are kept, since the day has
            // not changed.
            index = wrap(index, n);
        } else if (n == 0) {
            index = 0;
        }
    }
    // The override applies in debug builds only, and -1 means none. It changes the row but does
    // not itself reset progress or status.
    if (engine::AppInfo::current().isDebugBuild() && DebugCurrentDailyChallenge != -1 && n > 0)
        index = wrap(DebugCurrentDailyChallenge, n);
    currentDailyChallenge = int(index);

    // Chooses again when the stored weapon id is empty or no longer found in the weapon table.
    const Challenge* today = GetActiveData();
    if (today && today->contentType == ContentType::WEAPON && !GetTrialWeaponData())
        PlayerProfile::SetString(Id::DC_CURRENT_TRIAL_CONTENT, ChooseTrialContent());

    // Midnight is stored instead of the present time, so that the next change falls on the UTC day
    // boundary. Storing 15:00 would delay it until 15:00 the next day.
    const hf::DateTime midnight = hf::DateTime::fromDaysSinceEpoch(dayOf(now));
    PlayerProfile::SetInt(Id::DC_CURRENT_DAILY_CHALLENGE, currentDailyChallenge);
    PlayerProfile::SetString(Id::DC_LAST_DAILY_CHALLENGE_DATE, FormatStoredDate(midnight));
    // Keeps the cache equal to the text just written, so the next check needs no parsing.
    cachedStoredDate_.emplace(midnight.secondsSinceEpoch() * 1000);

    PlayerProfile::Save();
    // The hooks depend on the current row's criterion, so they are installed after the index is
    // final and before listeners hear of the change.
    SetupListeners();
    // Set even when the table is empty; otherwise the check would run the whole set-up on every
    // frame.
    isDCSetup = true;
    if (today) {
        OnDailyChallengeChanged.invoke(*today);
    } else {
        engine::Log::warning(
            "[DailyChallengeManager] the challenge table \"daily_challenge_data\" has no rows");
    }
}

void DailyChallengeManager::CheckCountdownTimer() {
    // Catches the moment the mission level is reached during a session, when the set-up on enable
    // had nothing to do.
    if (MissionsUntilDCComplete() && !isDCSetup) {
        SetupCurrentChallenge();
        return;
    }
    const std::optional<std::int64_t> stored = storedDateMillis();
    if (!stored) return;
    if (double(nowMillis() - *stored) / double(kMillisPerDay) >= 1.0) SetupCurrentChallenge();
}

// Picks one weapon of the family named by today's row. An unowned weapon of the active rare set
// comes first, then an upgrade or premium row, then a plain one. The current index must already
// point at today's row.
std::string DailyChallengeManager::ChooseTrialContent() const {
    const Challenge* today = GetActiveData();
    if (!today || today->contentType != ContentType::WEAPON) return {};
    const Hollowfield* root = Hollowfield::Instance();
    const script_unlockManager* unlocks =
        root && root->unlockManager ? root->unlockManager.get() : script_unlockManager::instance();
    const RareSetData* rareSet = SpecialsData::Instance().ActiveRareSet();
    // The set must last at least a full day more; with 23 hours left it is passed over.
    const bool rareSetLasts = rareSet && rareSet->expiryMillis - nowMillis() >= kMillisPerDay;
    const WeaponRow* upgrade = nullptr;
    const WeaponRow* fallback = nullptr;
    const WeaponData& weapons = WeaponData::Instance();
    for (int i = 1; i < weapons.WeaponCount(); ++i) {
        const WeaponRow* row = weapons.Get(i);
        if (!row || row->trackableID != today->content) continue;
        // Weapons not on the device are left out. Without an unlock manager this filter is not
        // applied.
        if (unlocks && !unlocks->IsWeaponDownloaded(row->Index)) continue;
        if (row->MenuData.IsRareSet()) {
            const bool owned = unlocks && unlocks->IsWeaponUnlocked(row->Index);
            if (rareSetLasts && row->MenuData.TabCategory == rareSet->SetId && !owned) return row->ID;
            // A rare set weapon that was not returned above is never used as an upgrade or
            // fallback.
            continue;
        }
        // Later rows replace earlier ones, so the last match in table order wins within each
        // group.
        if (!row->UnlockData.WeaponOverride.empty() || row->UnlockData.IsPremium)
            upgrade = row;
        else
            fallback = row;
    }
    if (upgrade) return upgrade->ID;
    // The empty result means no weapon fits; GetTrialWeaponData then returns null.
    return fallback ? fallback->ID : std::string();
}

// ---- progress and reward

void DailyChallengeManager::SetupListeners() {
    // Both hooks are emptied first, so that yesterday's criterion stops counting when today's is a
    // different one.
    UpdatingKills = nullptr;
    UpdatingDistance = nullptr;
    const Challenge* today = GetActiveData();
    if (!today) return;
    engine::Ref<DailyChallengeManager> self = this;
    UpdateProgress hook = [self](int progress) {
        if (self) self->OnProgressUpdated(progress);
    };
    if (today->criteria == CriteriaType::DISTANCE)
        UpdatingDistance = std::move(hook);
    else
        UpdatingKills = std::move(hook);
}

// The hook may fire in any mode, but progress counts only in the challenge's own mode and once the
// mission level is reached.
void DailyChallengeManager::OnProgressUpdated(int progress) {
    if (IsDailyChallengeActive() && MissionsUntilDCComplete()) AddProgress(progress);
}

void DailyChallengeManager::AddProgress(int progress) {
    const Challenge* today = GetActiveData();
    if (!today) return;
    // The first report starts the challenge, even if it carries zero, and the start event is sent
    // once because the status has then moved on.
    if (RewardStatus() == Status::NOT_STARTED) {
        RewardStatus(Status::IN_PROGRESS);
        AnalyticsHelper::SendTrialOfTheValeEvent(AnalyticsHelper::TrialOfTheValeState::STARTED);
    }
    // A total past the integer range stays at its largest value.
    const std::int64_t sum = std::int64_t(GetCurrentProgress()) + std::max(progress, 0);
    const int total = int(std::min<std::int64_t>(sum, INT_MAX));
    // The completion test keeps a rewarded challenge from returning to ACHIEVED, which would let
    // it be claimed twice. The total is not capped at the goal: 95 plus 10 against 100 stores 105.
    if (total >= today->criteria_amount && !IsChallengeCompleted()) RewardStatus(Status::ACHIEVED);
    PlayerProfile::SetInt(Id::DC_CURRENT_PROGRESS, total);
}

// Claims the reward once per challenge: the status must be ACHIEVED and is changed at once, so a
// second call returns false. No coins are added here; the result tells the caller whether this
// call made the claim.
bool DailyChallengeManager::OnRewardsRecieved() {
    if (RewardStatus() != Status::ACHIEVED) {
        engine::Log::warning("[DailyChallengeManager] no achieved challenge to reward (status " +
                             engine::name(RewardStatus()) + ")");
        return false;
    }
    const int n = GetNumberOfChallengesComplete() + 1;
    RewardStatus(Status::REWARDED);
    PlayerProfile::SetInt(Id::DC_NUM_CHALLENGES_COMPLETE, n);
    // Status and count are saved before the events go out, so listeners already see the challenge
    // as rewarded.
    PlayerProfile::Save();
    AnalyticsHelper::SendTrialOfTheValeEvent(AnalyticsHelper::TrialOfTheValeState::COMPLETE);
    AnalyticsHelper::SendDailyChallengeEvent(n);
    rewardRecieveNotification = true;
    OnRewardRecieved.invoke();
    // The notification needs the player's local setting to be on, and both a root and a
    // notification handler to exist.
    if (PlayerProfile::GetLocalInt(PlayerProfile::LocalId::NOTIFICATIONS_ENABLED) > 0)
        if (Hollowfield* root = Hollowfield::Instance())
            if (NotificationHandler* notes = root->GetNotifications()) notes->QueueToTVNotification(n);
    return true;
}

// Switches the row for the session; the index itself is not written to the profile, and progress
// and status stay as they are. The first check also guarantees a non-empty table, which wrap needs
// for its divisor.
void DailyChallengeManager::SetCurrentDailyChallenge(int debugValue) {
    if (!GetCurrentDailyChallenge()) return;
    currentDailyChallenge = int(wrap(debugValue, std::int64_t(data.size())));
    // The content is chosen after the index has changed, because ChooseTrialContent reads the
    // active row.
    if (GetActiveData()->contentType == ContentType::WEAPON)
        PlayerProfile::SetString(Id::DC_CURRENT_TRIAL_CONTENT, ChooseTrialContent());
    // The new row may count the other criterion, so the hooks are installed again.
    SetupListeners();
}
