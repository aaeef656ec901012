#pragma once
// The game save: a cloud table synchronised with the backend and a local table that stays on the
// device, both keyed by enumeration member names and stored as JSON texts in the preferences
// store. Loaded on first use; changes reach the device only through the save operations.
//
// Only member names are stored or sent: the numbers of CloudId and LocalId are never persisted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/profile/ProfileTable.h"
#include "engine/Enum.h"

class PlayerProfile {
  public:
    // clang-format off
    HF_NESTED_ENUM(CloudId, int,
        FIRST_TIME_FLOW, PLAYTHROUGHS, STORE_VISITED, WEAPON_BEST, AMMO_BEST, WEAPON_LAST, AMMO_LAST,
        WEAPON_BEST_MASSACRE, AMMO_BEST_MASSACRE, WEAPON_LAST_MASSACRE, AMMO_LAST_MASSACRE,
        NUM_WEAPONS_UNLOCKED, MICROGOAL_LEVEL, PERK_TOKENS, TOKEN_DOUBLER, FACEBOOK_LIKED,
        NUM_RUN_TO_NEXT_UPSELL, ACTIVE_GOAL, timesPlayed, deathInGrass, deathInGrass2Corn, deathInCorn,
        deathInCorn2Grass, deathInGrass2Spruce, deathInSpruce, deathInSpruce2Grass, deathJumping,
        deathGlancing, noShotFiredRuns, noShotFiredStreak, noGlancesRuns, noGlancesStreak, under300Runs,
        under300Streak, over1000Runs, over1000Streak, over2000Runs, over2000Streak, ZombiesGonePassed,
        WeaponsPickedUp, GravesPickedUp, ChainsawsPickedUp, GrenadesPickedUp, MachinegunsPickedUp,
        MagnumsPickedUp, PistolsPickedUp, RiflesPickedUp, ShotgunsPickedUp, SmgsPickedUp, MinigunsPickedUp,
        GrenadeLaunchersPickedUp, CrossbowsPickedUp, lastDistance, bestDistance, lastDistanceMassacre,
        bestDistanceMassacre, totalDistance, bestKills, bestKillsMassacre, totalTime, totalKills,
        CrossbowKills, CrossbowShots, ZombieGlanceLeft, ZombieGlanceRight, ZombieGlances, ObjectGlanceLeft,
        ObjectGlanceRight, ObjectGlances, ThingsJumped, SkipAheadsUsed, StartingWeaponsUsed,
        AmmoBoostsUsed, DropBoostsUsed, BarrelPerkUsed, DogPerkUsed, CornfieldsExited, ForestsExited,
        FailRuns, DaysPlayedConsecutively, DateLastPlayed, WeaponEverFired, BarrelsShot, BarrelKills,
        DogKills, batteryBoostUsed, headStartUsed, brighterLightUsed, moreLightningUsed, IAP_DISABLE_ADS,
        ALLOW_KIIP_REWARDS, NEW_STORE_CONTENT, ZOMBIE_PACK_DEFAULT, ZOMBIE_PACK_FOOTBALL, ZOMBIE_PACK_NAZI,
        WEAPON_BEST_HARDCORE, AMMO_BEST_HARDCORE, WEAPON_LAST_HARDCORE, AMMO_LAST_HARDCORE,
        lastDistanceHardcore, bestDistanceHardcore, bestKillsHardcore, NEW_PERK_CONTENT, NEW_DOG_CONTENT,
        LeaderboardVisits, RealMoneyPurchases, NewIntroFlow, NEW_WEAPON_CONTENT, NEW_COIN_CONTENT,
        NEW_FREE_COIN_CONTENT, NEW_DOG_STORE_CONTENT, FACEBOOK_INVITED, MODE_UNLOCKED_MASSACRE,
        MODE_UNLOCKED_HARDCORE, MODE_UNLOCKED_FLASHLIGHT, lastDistanceFlashlight, bestDistanceFlashlight,
        DOG_PACK_CURRENT, DOG_PACK_DEFAULT, DOG_PACK_BELGIANMALINOIS, DOG_PACK_DOBERMAN, DOG_PACK_MASTIFF,
        DOG_PACK_WOLF, DOG_PACK_ALL, NEW_COIN_STORE_VISITED, RECENTLY_UNLOCKED_WEAPON_LIST,
        NEW_SPECIAL_WEAPON_CONTENT, DC_LAST_DAILY_CHALLENGE_DATE, DC_CURRENT_PROGRESS, DC_REWARD_STATS,
        DC_CURRENT_DAILY_CHALLENGE, LAST_UPSELL_TIME, DC_CURRENT_TRIAL_CONTENT, DC_INTRO_COMPLETE,
        DC_NUM_CHALLENGES_COMPLETE, PERKS_LEVELS, timesStarted, purchaseAmount, sessionCount,
        purchaseCurrency, firstBoot, timesFinished, missionLoopCount, PerkBoostExpiryTimes, StartingBonusPaid,
        DOG_PACK_HARVEST_HOUND, DOG_PACK_FROST_HOUND, MISSION_GOALS_DONE)

    HF_NESTED_ENUM(LocalId, int,
        CONTROL_METHOD, SHOW_PANEL, SOUND_ENABLED, SOUND_VOLUME, MUSIC_ENABLED, WEAPON_SELECTION,
        HIGH_DETAIL, HUD_OFF, INVINCIBLE, FACEBOOK_POPUP_SHOWN, ENTITLEMENTS, GUID, ZENTRO_VERSION,
        ZENTRO_LOCAL_IS_CLEAN, ZOMBIE_PACK_CURRENT, FACEBOOK_HAS_BEEN_BOUND, SCORES_SET_OFFLINE,
        SOCIAL_UPSELL_EXPIRATION, XPROMO_VERSION, XPROMO_TIME, GAME_SESSIONS, RareWeaponSetActive,
        NUM_OF_LAST_SOCIAL_CONNECT_SHOWED_AT, NUM_OF_SOCIAL_CONNECT_SHOWN, BRAND_INTEGRATION_INFO,
        BRAND_INTEGRATION_VERSION, APSALAR_ANALYTICS_DISABLED, AMAZON_ANALYTICS_DISABLED,
        NOTIFICATIONS_ENABLED, RATED_GAME, NEW_POPUP_DATA, FORCE_TOUCH_ENABLED, LATEST_VERSION,
        UPDATE_MESSAGE_SENT, LANGUAGE, GOOGLE_PLAY_NUF, DonationActive)
    // clang-format on

    static constexpr int PLAYER_PROFILE_VERSION = 1;
    static constexpr std::string_view PLAYER_PROFILE_VERSION_KEY = "#$&_VERSION";
    static constexpr std::string_view CLOUD_DATA_KEY = "#$&_CLOUDDATA_1";
    static constexpr std::string_view LOCAL_DATA_KEY = "#$&_LOCALDATA_1";
    // A stored text that could not be used is kept under its key followed by this.
    static constexpr std::string_view BACKUP_KEY_SUFFIX = ".bad";

    using TablePtr = std::shared_ptr<ProfileTable>;
    using Dictionary = std::shared_ptr<ProfileDictionary>;
    using IntDict = std::shared_ptr<ProfileIntDict>;
    using DictionaryList = std::shared_ptr<ProfileDictionaryList>;

    // Runs after the tables were replaced or saved with reload.
    using ReloadDataCallback = std::function<void()>;
    // Names one registration, for RemoveReloader.
    using ReloaderToken = std::uint64_t;

    // ---- keys and presence
    static const std::string& GetCloudKey(CloudId id);
    static const std::string& GetLocalKey(LocalId id);
    static std::string GetIndexedCloudKey(CloudId id, int index);
    static bool HasKey(CloudId id);
    static bool HasKey(std::string_view key);
    static bool HasLocalKey(LocalId id);
    static bool HasLocalKey(LocalId id, int index);
    static void DeleteKey(CloudId id);
    static void DeleteLocalKey(LocalId id);
    static void DeleteTableKey(CloudId id, ProfileTable* table);

    // ---- integers
    static int GetInt(CloudId id);
    static int GetIntUnsafe(std::string_view key);
    static int GetLocalInt(LocalId id);
    static int GetLocalInt(LocalId id, int index);
    static int GetLocalIntUnsafe(std::string_view key);
    // The integer rule on any table; a number read from a stored text is written back as an integer.
    static int GetInt(ProfileTable* table, std::string_view key);
    static void SetInt(CloudId id, int value);
    static void SetIntUnsafe(std::string_view key, int value);
    static void SetLocalInt(LocalId id, int value);
    static void SetLocalInt(LocalId id, int index, int value);
    static void SetLocalIntUnsafe(std::string_view key, int value);
    static bool ProfileKeyInvalidOrTrue(CloudId id);

    // ---- floats (a non-finite value is refused and logged)
    static float GetFloat(CloudId id);
    static float GetLocalFloat(LocalId id);
    static float GetFloat(ProfileTable* table, std::string_view key);
    static void SetFloat(CloudId id, float value);
    static void SetLocalFloat(LocalId id, float value);

    // ---- strings
    static std::string GetString(CloudId id);
    static std::string GetLocalString(LocalId id);
    static std::string GetString(const ProfileTable* table, std::string_view key);
    static std::string GetIndexedString(CloudId id, int index);
    static void SetString(CloudId id, std::string_view value);
    static void SetIndexedString(CloudId id, int index, std::string_view value);
    static void SetLocalString(LocalId id, std::string_view value);

    // ---- dictionaries and tables
    // A table read from the stored text gives a new dictionary; one stored by the setter is that
    // same object; anything else null.
    static Dictionary GetDictionary(CloudId id);
    static Dictionary GetLocalDictionary(LocalId id);
    static void SetDictionary(CloudId id, Dictionary dictionary);
    static void SetLocalDictionary(LocalId id, Dictionary dictionary);
    static Dictionary ConvertHashToDict(const ProfileTable* table);
    // A new copy, or null when absent or not a table.
    static IntDict GetIntDict(CloudId id);
    static void SetIntDict(CloudId id, IntDict table);
    static DictionaryList GetDictionaryList(std::string_view key);
    static void SetDictionaryList(std::string_view key, DictionaryList list);
    static TablePtr GetCloudData();
    static int GetCoinsFromTable(ProfileTable* table);
    static int GetTotalDistanceFromTable(ProfileTable* table);
    static int GetMissionLevelFromTable(ProfileTable* table);
    static void PrintOut(const ProfileTable* table);

    // ---- persistence and reload
    static void Save();
    // While one lives, the saves asked for are gathered into one, made when the last one ends:
    // changes that belong together reach the device together or not at all.
    class SaveBatch {
      public:
        SaveBatch();
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;
    };
    static void SaveToDevice();
    static void SaveToDeviceAndiCloud(bool updateReloaders);
    // Clears the whole preferences store, not only the profile, then saves fresh tables.
    static void DeleteAll();
    static void InitLocalData();
    static void InitCloudData();
    static void ResetLocalData();
    static void ResetCloudData();
    static void PostResetiCloudData();
    static ReloaderToken AddReloader(ReloadDataCallback callback);
    static void RemoveReloader(ReloaderToken token);
    static void UpdateReloaders();

    // ---- the server profile (called by the backend client)
    static std::string GetZentroProfileVersion();
    static void SetZentroProfileVersion(std::string_view version);
    // The same for an answer to a request written at `changesAtSend` (CloudChangeCount): the
    // table stays unclean when a cloud value changed since.
    static void SetZentroProfileVersion(std::string_view version, std::uint64_t changesAtSend);
    static std::uint64_t CloudChangeCount();
    static bool IsLocalProfileClean();
    static void ReceivedZentroProfile(TablePtr table, std::string_view version, bool ignoreLocal);
    static void ResolvedZentroProfile(TablePtr table, std::string_view version);

  private:
    PlayerProfile() = delete;
};
