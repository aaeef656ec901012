#pragma once
// Today's daily challenge: one row of "daily_challenge_data" per UTC day, in table order and
// wrapping, from the mission level appearAfterMissionSet on. It chooses the trial weapon, keeps
// progress and reward status in the synchronised profile, notices a new UTC day on every frame
// outside the run scene, counts each finished run in the challenge's mode and records a
// collected reward. Every date rule reads the engine's UTC clock.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/DateTime.h"
#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "progression/dailychallenge/DailyChallengeData.h"

class CompanionRow;
class WeaponRow;

class DailyChallengeManager : public engine::Behaviour {
    HF_BEHAVIOUR(DailyChallengeManager, engine::Behaviour)

    using ContentType = DailyChallengeData::ContentType;
    using CriteriaType = DailyChallengeData::CriteriaType;
    using Challenge = DailyChallengeData::Data;

    // Stored by number: IN_PROGRESS is 3.
    HF_NESTED_ENUM(DCRewardStatus, int, NOT_STARTED = 0, ACHIEVED = 1, REWARDED = 2, IN_PROGRESS = 3)
    HF_NESTED_ENUM(DCTrialWeaponPriority, int, DEFAULT_WEAPONS, UPGRADE_WEAPONS, RARESET_WEAPONS, MAX)

    using UpdateProgress = std::function<void(int progress)>;
    // At most one of them is set, after today's criterion; the run statistics call them when
    // they save at the end of a run. A new engine starts with neither.
    static UpdateProgress UpdatingKills;
    static UpdateProgress UpdatingDistance;

    static constexpr std::string_view kRunScene = "fenmarch_dynamic";
    static constexpr std::int64_t kMillisPerDay = 86'400'000;

    static DailyChallengeManager* instance() { return s_instance.get(); }

    // A second copy (a duplicate app root) must not take over the live instance.
    void awake() override;
    // The first time: takes the table (unless rows were given) and sets up today.
    void onEnable() override;
    // Outside the run scene: the day check.
    void update() override;
    void onDestroy() override;

    // ---- queries
    // Today's row; null below the mission level (or with an empty table).
    const Challenge* GetCurrentDailyChallenge() const;
    // The mission level has reached appearAfterMissionSet.
    bool MissionsUntilDCComplete() const;
    // The row at today's index, without the mission-level test; null with an empty table.
    const Challenge* GetActiveData() const;
    int CurrentDailyChallenge() const { return currentDailyChallenge; }
    const Challenge* GetNextDailyChallenge() const;
    // The table is loaded and the app root's mode is the active row's mode.
    bool IsDailyChallengeActive() const;
    bool IsInCorrectMode() const;
    // The stored status is ACHIEVED or REWARDED.
    bool IsChallengeCompleted() const;
    // A challenge exists, in that mode, and is not completed.
    bool IsModeInTrial(Hollowfield::GAME_MODE mode) const;
    bool CheckIfDLCDownloadNeeded(Hollowfield::GAME_MODE mode) const;
    bool IsDailyChallengeDogActive() const;
    bool IsDailyChallengeContentPremium() const;
    // A dog challenge's dog row; null for a weapon challenge or an unknown dog.
    const CompanionRow* GetDogData() const;
    // The stored trial weapon's row; null for a dog challenge or when it names no weapon.
    const WeaponRow* GetTrialWeaponData() const;
    // A dog challenge's content; for a weapon challenge the stored trial weapon id.
    std::string ContentID() const;
    int GetCurrentProgress() const;
    int GetNumberOfChallengesComplete() const;
    bool HasSeenIntro() const;
    void HasSeenIntro(bool seen);
    // Today's status from the profile.
    static DCRewardStatus RewardStatus();
    static void RewardStatus(DCRewardStatus status);
    // From now to the next UTC midnight.
    StringTable::TimeSpan GetTimeRemain() const;
    hf::DateTime GetTimeOfNextTrial() const;
    // Mission level of the app root's mission manager (0 without one).
    int MissionLevel() const;

    // ---- operations
    void SetupCurrentChallenge();
    void CheckCountdownTimer();
    // The id of today's trial weapon row ("" when the family has no candidate).
    std::string ChooseTrialContent() const;
    void SetupListeners();
    void OnProgressUpdated(int progress);
    void AddProgress(int progress);
    // Records a collected reward; only an ACHIEVED challenge is recorded, so a reward counts once.
    // True when it was recorded.
    bool OnRewardsRecieved();
    // Developer menu: while a challenge exists, makes debugValue today's index (not stored).
    void SetCurrentDailyChallenge(int debugValue);

    // "MM/dd/yyyy HH:mm:ss", the form DC_LAST_DAILY_CHALLENGE_DATE is kept in.
    static std::string FormatStoredDate(const hf::DateTime& date);
    // Reads that form (one- or two-digit month, day and hour); none for anything else.
    static std::optional<hf::DateTime> ParseStoredDate(std::string_view text);

    int appearAfterMissionSet = 3;
    int DebugCurrentDailyChallenge = -1;  // development builds only
    int currentDailyChallenge = 0;
    // The challenge rows; taken from the table the first time the manager is active unless set.
    DailyChallengeData::Rows data;
    bool isDCSetup = false;
    engine::Event<> OnRewardRecieved;
    bool rewardRecieveNotification = false;
    engine::Event<const Challenge&> OnDailyChallengeChanged;

  private:
    std::optional<std::int64_t> storedDateMillis() const;
    std::int64_t nowMillis() const;
    Hollowfield::GAME_MODE rootMode() const;

    bool tableTaken_ = false;
    bool firstEnableDone_ = false;
    // The stored date as last set up or read: the per-frame check compares against it, and a
    // profile reload forgets it.
    mutable std::optional<std::optional<std::int64_t>> cachedStoredDate_;
    PlayerProfile::ReloaderToken reloader_ = 0;
    static inline engine::Ref<DailyChallengeManager> s_instance;
};
