/*
 * Drives the static PlayerProfile interface on a fixture engine: typed setters change a cloud and
 * a local table in memory, saving writes them as JSON texts under two preference keys, and a
 * restarted engine loads them again. The tests check the getters, the exact stored text, the log
 * and what reached the Zentro client. A profile version and a clean flag decide whether a
 * differing server table is adopted or put to the player. Because the profile is shared static
 * state, order matters: raw text must be stored before the restart that loads it, and the version
 * is set last when a clean profile is wanted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/profile/PlayerProfile.h"
#include "core/profile/ProfileJson.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "support/EngineFixture.h"

namespace {

using P = PlayerProfile;
using CloudId = PlayerProfile::CloudId;
using LocalId = PlayerProfile::LocalId;

// Kept as named strings because the tests below pass them to Prefs, and the table of unusable
// texts compares their addresses to tell the cloud key from the local one.
const std::string kCloudKey(P::CLOUD_DATA_KEY);
const std::string kLocalKey(P::LOCAL_DATA_KEY);

// Adds restarts, planted texts and an optional backend to the engine fixture. A test that never
// calls makeAppRoot registers no client itself, so its saves go to the device alone.
class PlayerProfileTest : public hftest::EngineFixture {
  protected:
    // A new engine on the same folder: the profile loads again from the stored texts.
    void restart() { makeEngine(); }

    // Stores raw texts as an earlier run would have left them, then restarts.
    void restartWithStored(const std::string& prefsKey, const std::string& text) {
        // The text must be stored and saved before the restart, since the new engine loads the
        // profile from what is on the folder at that moment.
        engine::Prefs::setString(prefsKey, text);
        engine::Prefs::save();
        restart();
    }

    // Non-owning pointers to components of one game object. Both are null in a case that runs
    // without a backend, so check zentro before using it there.
    struct AppRoot {
        Hollowfield* root;
        Zentro* zentro;
    };
    AppRoot makeAppRoot() {
        auto& go = engine::GameObject::create("Hollowfield");
        auto& root = go.addComponent<Hollowfield>();
        auto& z = go.addComponent<Zentro>();
        // Registration is what lets Save find the client: once the manager is removed, uploads
        // stop although the component itself can still be inspected.
        hf::core::addManager(root, z);
        return {&root, &z};
    }

    // Builds a table such as the server would send, with its numbers held as doubles, so integer
    // getters must convert them: serverTable(50) reads as 50 PERK_TOKENS.
    static std::shared_ptr<ProfileTable> serverTable(int coins) {
        auto t = std::make_shared<ProfileTable>();
        t->set(P::PLAYER_PROFILE_VERSION_KEY, ProfileValue(1.0));
        t->set("PERK_TOKENS", ProfileValue(double(coins)));
        return t;
    }
};

// Absent keys read as 0, an empty string or 0.0, and an absent clean flag counts as not clean.
TEST_F(PlayerProfileTest, FreshInstallHoldsOnlyTheVersionAndIsNotClean) {
    EXPECT_EQ(P::GetInt(CloudId::PLAYTHROUGHS), 0);
    EXPECT_EQ(P::GetString(CloudId::DateLastPlayed), "");
    EXPECT_EQ(P::GetFloat(CloudId::AMMO_BEST), 0.0f);
    EXPECT_EQ(P::GetLocalInt(LocalId::SOUND_ENABLED), 0);
    EXPECT_FALSE(P::IsLocalProfileClean());
    // Reading must not insert defaults: after three cloud reads of absent keys the table still has
    // one entry, its version.
    ASSERT_EQ(P::GetCloudData()->size(), 1u);
    EXPECT_TRUE(P::HasKey(std::string(P::PLAYER_PROFILE_VERSION_KEY)));
    EXPECT_TRUE(logContains("PlayerProfile.InitLocalData(): Didn't find any saved local data."));
    EXPECT_TRUE(logContains("PlayerProfile.InitCloudData(): Didn't find any saved cloud data locally."));

    P::SaveToDevice();
    EXPECT_EQ(engine::Prefs::getString(kCloudKey), R"({"#$&_VERSION":1})");
    // The local text carries its own version entry. No clean flag is in it, because no cloud value
    // has been set yet.
    EXPECT_EQ(engine::Prefs::getString(kLocalKey), R"({"#$&_VERSION":1})");
}

TEST_F(PlayerProfileTest, StoredTextIsTheCompactSystemFormInSetOrder) {
    P::SetInt(CloudId::PLAYTHROUGHS, 7);
    // 0.1f must be written in its short form, 0.1, and not with the extra digits that widening it
    // to double would show.
    P::SetFloat(CloudId::AMMO_BEST, 0.1f);
    P::SetString(CloudId::DateLastPlayed, "d\u00e9j\u00e0\n");
    // The keys are given as 12 then 2 but expected as "2" then "12": inside an integer dictionary
    // the order is numeric, while the entries of the table itself keep the order in which they
    // were set.
    auto perLevel = std::make_shared<ProfileIntDict>(ProfileIntDict{{12, 3}, {2, 1}});
    P::SetIntDict(CloudId::RECENTLY_UNLOCKED_WEAPON_LIST, perLevel);
    P::SaveToDevice();
    // These are raw strings, so the expected text holds the escapes themselves: accented letters
    // and the line break are stored as plain ASCII sequences.
    EXPECT_EQ(engine::Prefs::getString(kCloudKey),
              R"({"#$&_VERSION":1,"PLAYTHROUGHS":7,"AMMO_BEST":0.1,"DateLastPlayed":"d\u00e9j\u00e0\n",)"
              R"("RECENTLY_UNLOCKED_WEAPON_LIST":{"2":1,"12":3}})");
    // Setting cloud values leaves a mark in the local table too: the clean flag appears there as
    // 0.
    EXPECT_EQ(engine::Prefs::getString(kLocalKey), R"({"#$&_VERSION":1,"ZENTRO_LOCAL_IS_CLEAN":0})");
}

TEST_F(PlayerProfileTest, EveryTypeSurvivesSaveAndRestart) {
    P::SetInt(CloudId::PERK_TOKENS, 1234567);
    P::SetInt(CloudId::FailRuns, -3);
    P::SetFloat(CloudId::AMMO_LAST, 0.5f);
    P::SetFloat(CloudId::purchaseAmount, 0.1f);
    // The largest finite float; its trip through decimal text must not turn it into infinity or
    // the next smaller value.
    P::SetFloat(CloudId::AMMO_BEST, 3.4028235e38f);
    P::SetString(CloudId::purchaseCurrency, "\u20ac \"quoted\" \\ \t");
    // The index becomes part of the key, so this is stored as ACTIVE_GOAL_2 and must be read with
    // the same index.
    P::SetIndexedString(CloudId::ACTIVE_GOAL, 2, "KILL_10");
    P::SetIntUnsafe("Goal_1_Progress", 9);
    // The middle argument is the index and the last one the value: 5 is stored under
    // WEAPON_SELECTION_2.
    P::SetLocalInt(LocalId::WEAPON_SELECTION, 2, 5);
    P::SetLocalFloat(LocalId::SOUND_VOLUME, 0.25f);
    P::SetLocalString(LocalId::LANGUAGE, "french");
    auto boosts = std::make_shared<ProfileDictionary>();
    boosts->set("ammo", hf::Variant(std::int64_t{1767225600}));
    boosts->set("note", hf::Variant("x"));
    P::SetDictionary(CloudId::PerkBoostExpiryTimes, boosts);
    auto message = std::make_shared<ProfileDictionary>();
    message->set("id", hf::Variant("rare_1"));
    P::SetLocalDictionary(LocalId::RareWeaponSetActive, message);
    // A negative key and a zero value are both legal entries and must not be dropped on the way
    // through text.
    P::SetIntDict(CloudId::RECENTLY_UNLOCKED_WEAPON_LIST,
                  std::make_shared<ProfileIntDict>(ProfileIntDict{{12, 3}, {-1, 0}}));
    auto list = std::make_shared<ProfileDictionaryList>();
    list->push_back(std::make_shared<ProfileDictionary>(hf::VariantDict{{"a", hf::Variant(1)}}));
    P::SetDictionaryList("LIST_KEY", list);
    P::Save();
    restart();

    EXPECT_EQ(P::GetInt(CloudId::PERK_TOKENS), 1234567);
    EXPECT_EQ(P::GetInt(CloudId::FailRuns), -3);
    EXPECT_EQ(P::GetFloat(CloudId::AMMO_LAST), 0.5f);
    EXPECT_EQ(P::GetFloat(CloudId::purchaseAmount), 0.1f);
    EXPECT_EQ(P::GetFloat(CloudId::AMMO_BEST), 3.4028235e38f);
    EXPECT_EQ(P::GetString(CloudId::purchaseCurrency), "\u20ac \"quoted\" \\ \t");
    EXPECT_EQ(P::GetIndexedString(CloudId::ACTIVE_GOAL, 2), "KILL_10");
    EXPECT_EQ(P::GetIntUnsafe("Goal_1_Progress"), 9);
    EXPECT_EQ(P::GetLocalInt(LocalId::WEAPON_SELECTION, 2), 5);
    EXPECT_EQ(P::GetLocalFloat(LocalId::SOUND_VOLUME), 0.25f);
    EXPECT_EQ(P::GetLocalString(LocalId::LANGUAGE), "french");
    auto readBoosts = P::GetDictionary(CloudId::PerkBoostExpiryTimes);
    ASSERT_TRUE(readBoosts);
    // Compared as a double, because a JSON number does not say that it was written from a 64-bit
    // integer.
    EXPECT_EQ(readBoosts->find("ammo")->getNumber(), 1767225600.0);
    EXPECT_EQ(*readBoosts->find("note")->getString(), "x");
    auto readMessage = P::GetLocalDictionary(LocalId::RareWeaponSetActive);
    ASSERT_TRUE(readMessage);
    EXPECT_EQ(*readMessage->find("id")->getString(), "rare_1");
    auto recent = P::GetIntDict(CloudId::RECENTLY_UNLOCKED_WEAPON_LIST);
    ASSERT_TRUE(recent);
    EXPECT_EQ(*recent, (ProfileIntDict{{12, 3}, {-1, 0}}));
    auto readList = P::GetDictionaryList("LIST_KEY");
    ASSERT_TRUE(readList);
    ASSERT_EQ(readList->size(), 1u);
    EXPECT_EQ((*readList)[0]->find("a")->getNumber(), 1.0);
    EXPECT_TRUE(logContains("PlayerProfile.InitCloudData(): Loaded cloud data from PlayerPrefs."));
    EXPECT_TRUE(logContains("PlayerProfile.InitLocalData(): Loaded local data."));
}

// Covers how the integer getter converts the doubles that come from stored text: it rounds to
// nearest with ties to even, and refuses what does not fit in 32 bits.
TEST_F(PlayerProfileTest, StoredNumbersRoundHalvesToEvenAndAreWrittenBackAsIntegers) {
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The value of e is
    // the double just below 0.5, which adding 0.5 and flooring would wrongly turn into 1.
    restartWithStored(
        kCloudKey,
        R"({"#$&_VERSION":1.0,"a":2.5,"b":3.5,"c":-2.5,"d":7,"e":0.49999999999999994,"big":1e10})");
    EXPECT_EQ(P::GetIntUnsafe("a"), 2);
    EXPECT_EQ(P::GetIntUnsafe("b"), 4);
    EXPECT_EQ(P::GetIntUnsafe("c"), -2);
    EXPECT_EQ(P::GetIntUnsafe("d"), 7);
    EXPECT_EQ(P::GetIntUnsafe("e"), 0);
    // A number out of range reads as 0 with a log line; it is neither clamped nor wrapped.
    EXPECT_EQ(P::GetIntUnsafe("big"), 0);
    EXPECT_TRUE(logContains("big = 10000000000 is outside the 32-bit integer range"));
    // The read wrote a 32-bit integer back, which the float rule does not take.
    engine::Log::clear();
    EXPECT_EQ(P::GetFloat(P::GetCloudData().get(), "d"), 0.0f);
    EXPECT_TRUE(logContains("Existing value is not a float or a double!"));
    EXPECT_TRUE(logContains("Key: d, Type: int32, value: 7"));
}

// A read of the wrong kind never throws here: the getter returns its zero or empty default and
// logs which rule failed.
TEST_F(PlayerProfileTest, ConversionRulesOnValuesOfTheWrongKind) {
    // The read is held as a function so that it runs after the log is cleared, and its message can
    // be tied to that one row.
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* message;
    };
    P::SetInt(CloudId::PLAYTHROUGHS, 3);
    P::SetFloat(CloudId::AMMO_BEST, 1.5f);
    // A key that is present with a null value is a case of its own, with its own message, unlike
    // an absent key.
    P::GetCloudData()->set("nothing", ProfileValue());
    const std::vector<Case> cases = {
        {"float of an int set this run", [] { EXPECT_EQ(P::GetFloat(CloudId::PLAYTHROUGHS), 0.0f); },
         "ERROR in PlayerProfile.GetFloat(hashtable, key): Existing value is not a float or a double!"},
        {"int of a float", [] { EXPECT_EQ(P::GetInt(CloudId::AMMO_BEST), 0); },
         "ERROR in PlayerProfile.GetInt(hashtable, key): Existing value is not an int or a double!"},
        {"int of a float, second line", [] { EXPECT_EQ(P::GetInt(CloudId::AMMO_BEST), 0); },
         "object = float with value = 1.5"},
        {"string of an int", [] { EXPECT_EQ(P::GetString(CloudId::PLAYTHROUGHS), ""); },
         "ERROR in PlayerProfile.GetString(hashtable, key): Existing value is not a string! int32"},
        {"string of null", [] { EXPECT_EQ(P::GetString(P::GetCloudData().get(), "nothing"), ""); },
         "ERROR in PlayerProfile.GetString(hashtable, key): Existing value is null"},
        {"int of a null table", [] { EXPECT_EQ(P::GetInt(nullptr, "x"), 0); },
         "ERROR in PlayerProfile.GetInt(): hashtable is null!"},
        {"float of a null table", [] { EXPECT_EQ(P::GetFloat(nullptr, "x"), 0.0f); },
         "ERROR in PlayerProfile.GetFloat(): hashtable is null!"},
        {"string of a null table", [] { EXPECT_EQ(P::GetString(nullptr, "x"), ""); },
         "ERROR in PlayerProfile.GetString(): hashtable is null!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a row could pass on a message left by an earlier one, as two rows make the
        // same read and look for different parts of its output.
        engine::Log::clear();
        c.read();
        EXPECT_TRUE(logContains(c.message));
    }
    // 64-bit integers (a backend table) narrow for the integer rule and convert for the float rule.
    ProfileTable server;
    server.set("n", ProfileValue(std::int64_t{42}));
    // 1 << 40 is 1099511627776, far beyond 32 bits, so the integer getter gives 0 and not the low
    // half of the number.
    server.set("huge", ProfileValue(std::int64_t{1} << 40));
    EXPECT_EQ(P::GetInt(&server, "n"), 42);
    EXPECT_EQ(P::GetFloat(&server, "n"), 42.0f);
    EXPECT_EQ(P::GetInt(&server, "huge"), 0);
    // Unlike a double read as an integer, a 64-bit entry is not replaced by the converted value:
    // after an integer and a float read it is still Int64.
    EXPECT_EQ(server.find("n")->kind(), ProfileValue::Kind::Int64);
}

// Pins down which setters mark the cloud data as changed since the last server version. The clean
// flag decides later whether a server table may replace the local one without asking.
TEST_F(PlayerProfileTest, CleanFlagFollowsTheSettersThatChangeCloudValues) {
    struct Case {
        const char* name;
        std::function<void()> act;
        bool cleanAfter;
    };
    // SetInt and SetString compare with the stored value, and an absent key counts as different
    // from 0. SetFloat does not compare: 2.0 over 2.0 still clears the flag. The indexed string,
    // dictionary and delete calls leave the flag alone, as do local setters.
    const std::vector<Case> cases = {
        {"SetInt with a new value", [] { P::SetInt(CloudId::PLAYTHROUGHS, 8); }, false},
        {"SetInt with the stored value", [] { P::SetInt(CloudId::PLAYTHROUGHS, 4); }, true},
        {"SetInt of 0 on an absent key", [] { P::SetInt(CloudId::bestKills, 0); }, false},
        {"SetIntUnsafe of 0 on an absent key", [] { P::SetIntUnsafe("Goal_0_Progress", 0); }, true},
        {"SetIntUnsafe with a new value", [] { P::SetIntUnsafe("Goal_0_Progress", 2); }, false},
        {"SetString with the stored text", [] { P::SetString(CloudId::DateLastPlayed, "01/01/2026"); }, true},
        {"SetString with new text", [] { P::SetString(CloudId::DateLastPlayed, "02/01/2026"); }, false},
        {"SetFloat with the stored value", [] { P::SetFloat(CloudId::AMMO_BEST, 2.0f); }, false},
        {"SetFloat with a non-finite value", [] { P::SetFloat(CloudId::AMMO_BEST, std::nanf("")); }, true},
        {"SetIndexedString", [] { P::SetIndexedString(CloudId::ACTIVE_GOAL, 0, "G"); }, true},
        {"SetDictionary",
         [] { P::SetDictionary(CloudId::PerkBoostExpiryTimes, std::make_shared<ProfileDictionary>()); },
         true},
        {"SetIntDict",
         [] { P::SetIntDict(CloudId::RECENTLY_UNLOCKED_WEAPON_LIST, std::make_shared<ProfileIntDict>()); },
         true},
        {"DeleteKey", [] { P::DeleteKey(CloudId::PLAYTHROUGHS); }, true},
        {"a local setter", [] { P::SetLocalInt(LocalId::CONTROL_METHOD, 2); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from these values. Other keys are not reset between rows, so the rows
        // that need bestKills and Goal_0_Progress absent must come before any row that stores
        // them.
        P::SetInt(CloudId::PLAYTHROUGHS, 4);
        P::SetString(CloudId::DateLastPlayed, "01/01/2026");
        P::SetFloat(CloudId::AMMO_BEST, 2.0f);
        // This must follow the setters above: they can clear the flag, and setting the version is
        // what makes the profile clean again.
        P::SetZentroProfileVersion("v1");
        ASSERT_TRUE(P::IsLocalProfileClean());
        c.act();
        EXPECT_EQ(P::IsLocalProfileClean(), c.cleanAfter);
        // Changing a value clears the flag but keeps the version, which still names the server
        // state that the changes are based on.
        EXPECT_EQ(P::GetZentroProfileVersion(), "v1");
    }
    EXPECT_EQ(P::GetFloat(CloudId::AMMO_BEST), 2.0f);  // the non-finite value was refused
    EXPECT_TRUE(logContains("AMMO_BEST cannot hold NaN; nothing stored"));
}

// The two setters differ on purpose of the key's presence: SetInt stores a 0 on an absent key,
// SetIntUnsafe skips it.
TEST_F(PlayerProfileTest, SetIntUnsafeOfZeroLeavesAnAbsentKeyAbsent) {
    P::SetIntUnsafe("DOG_X", 0);
    EXPECT_FALSE(P::HasKey("DOG_X"));
    P::SetInt(CloudId::bestKills, 0);
    EXPECT_TRUE(P::HasKey(CloudId::bestKills));
    // An absent key counts as true and a stored 0 as false, so a caller can tell the two apart
    // only because SetInt does store its 0.
    EXPECT_TRUE(P::ProfileKeyInvalidOrTrue(CloudId::bestDistance));
    EXPECT_FALSE(P::ProfileKeyInvalidOrTrue(CloudId::bestKills));
}

// A text that cannot be used must not be lost: it moves to the key with .bad appended, and play
// goes on with a fresh table.
TEST_F(PlayerProfileTest, UnusableStoredTextsAreKeptAsBackupAndTheTableStartsFresh) {
    // The brackets balance, so this is well-formed JSON; it is the nesting of 100 arrays that
    // makes the loader refuse it.
    std::string deep = R"({"#$&_VERSION":1,"x":)";
    for (int i = 0; i < 100; ++i) deep += "[";
    for (int i = 0; i < 100; ++i) deep += "]";
    deep += "}";
    // prefsKey points at one of the two key strings, so comparing addresses tells which table a
    // row damages. newer marks the texts whose version is above the current 1.
    struct Case {
        const std::string* prefsKey;
        std::string text;
        const char* message;
        bool newer;
    };
    // A missing version, or one stored as the string "1", counts as lower and not as newer. The
    // local table has one message for both directions, so its rows differ only in the newer flag:
    // 3 is newer, -1 is not.
    const std::vector<Case> cases = {
        {&kCloudKey, "not json",
         "ERROR in PlayerProfile.InitCloudData(): Couldn't deserialize cloud data from PlayerPrefs.", false},
        {&kCloudKey, "[1,2]",
         "ERROR in PlayerProfile.InitCloudData(): Couldn't deserialize cloud data from PlayerPrefs.", false},
        {&kCloudKey, R"({"#$&_VERSION":1} trailing)",
         "ERROR in PlayerProfile.InitCloudData(): Couldn't deserialize cloud data from PlayerPrefs.", false},
        {&kCloudKey, deep,
         "ERROR in PlayerProfile.InitCloudData(): Couldn't deserialize cloud data from PlayerPrefs.", false},
        {&kCloudKey, R"({"#$&_VERSION":2,"PERK_TOKENS":900})",
         "ERROR in PlayerProfile.InitCloudData(): Cloud data in PlayerPrefs has higher version number!",
         true},
        {&kCloudKey, R"({"#$&_VERSION":0,"PERK_TOKENS":900})",
         "ERROR in PlayerProfile.InitCloudData(): Cloud data in PlayerPrefs has lower version number!",
         false},
        {&kCloudKey, R"({"PERK_TOKENS":900})",
         "ERROR in PlayerProfile.InitCloudData(): Cloud data in PlayerPrefs has lower version number!",
         false},
        {&kCloudKey, R"({"#$&_VERSION":"1"})",
         "ERROR in PlayerProfile.InitCloudData(): Cloud data in PlayerPrefs has lower version number!",
         false},
        {&kLocalKey, "{", "ERROR in PlayerProfile.InitLocalData(): Couldn't deserialize saved local data.",
         false},
        {&kLocalKey, R"({"#$&_VERSION":3})",
         "ERROR in PlayerProfile.InitLocalData(): Saved local data has wrong version number.", true},
        {&kLocalKey, R"({"#$&_VERSION":-1})",
         "ERROR in PlayerProfile.InitLocalData(): Saved local data has wrong version number.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Removes the backup of the previous row, which would otherwise satisfy the checks below.
        engine::Prefs::deleteAll();
        engine::Prefs::setString(*c.prefsKey, c.text);
        engine::Prefs::save();
        // No last good copy to fall back to: the table starts fresh.
        std::filesystem::remove(engine::Prefs::store().filePath().string() + ".last");
        restart();
        // Created after the restart, so that the client belongs to the engine under test.
        auto app = makeAppRoot();
        // The version rows hold 900 tokens; reading 0 shows that no part of a refused table is
        // used.
        EXPECT_EQ(P::GetInt(CloudId::PERK_TOKENS), 0);
        EXPECT_TRUE(logContains(c.message));
        const std::string backupKey = *c.prefsKey + ".bad";
        EXPECT_EQ(engine::Prefs::getString(backupKey), c.text);
        EXPECT_TRUE(logContains("under " + backupKey));

        P::SetInt(CloudId::PERK_TOKENS, 5);
        // Saving over the main key must leave the backup as it was, so the old text is still there
        // afterwards.
        P::Save();
        // The current tables are saved; a newer text stays set aside under the backup key.
        EXPECT_NE(engine::Prefs::getString(*c.prefsKey), c.text);
        EXPECT_EQ(engine::Prefs::getString(backupKey), c.text);
        EXPECT_EQ(P::GetInt(CloudId::PERK_TOKENS), 5);
        if (c.newer) {
            EXPECT_TRUE(
                logContains("was written by a newer version of the game; it is kept under " + backupKey));
        }
        // A newer cloud text must not be overwritten on the server from here either.
        const bool cloudNewer = c.newer && c.prefsKey == &kCloudKey;
        // A newer cloud text blocks the upload, giving 0 saves. A newer local text does not, since
        // the cloud table was sound, and that row expects 1 like the older and damaged ones.
        EXPECT_EQ(app.zentro->profileSaves.size(), cloudNewer ? 0u : 1u);
    }
}

TEST_F(PlayerProfileTest, SaveUploadsTheCloudTableThroughTheBackendClientWhenThereIsOne) {
    P::SetInt(CloudId::PLAYTHROUGHS, 1);
    // With no client registered, Save still writes to the device and only logs that nothing was
    // sent.
    P::Save();
    EXPECT_TRUE(logContains("PlayerProfile.Save()"));
    EXPECT_TRUE(logContains("PlayerProfile.Save(): no backend client; saved to the device only"));
    EXPECT_NE(engine::Prefs::getString(kCloudKey).find("\"PLAYTHROUGHS\":1"), std::string::npos);

    auto app = makeAppRoot();
    P::Save();
    ASSERT_EQ(app.zentro->profileSaves.size(), 1u);
    // Compares pointers: the client is handed the live cloud table and not a copy, so later
    // setters change what it holds.
    EXPECT_EQ(app.zentro->profileSaves[0], P::GetCloudData());

    hf::core::removeManager<Zentro>(*app.root);
    P::Save();
    // The count stays at 1 because the removed client is no longer called, although the profile
    // itself is still saved.
    EXPECT_EQ(app.zentro->profileSaves.size(), 1u);
}

// Batches nest. Save calls made inside one are held back and merged into a single write and a
// single upload when the outermost batch goes out of scope.
TEST_F(PlayerProfileTest, SavesInsideABatchReachTheDeviceOnceWhenTheLastBatchEnds) {
    auto app = makeAppRoot();
    {
        P::SaveBatch outer;
        P::SetInt(CloudId::PLAYTHROUGHS, 1);
        P::Save();
        {
            // The end of this inner batch must not trigger the write, because the outer one is
            // still open.
            P::SaveBatch inner;
            P::SetInt(CloudId::PERK_TOKENS, 50);
            P::Save();
        }
        // Nothing written or sent yet: a stop here loses both changes, not one.
        EXPECT_EQ(engine::Prefs::getString(kCloudKey).find("PLAYTHROUGHS"), std::string::npos);
        EXPECT_TRUE(app.zentro->profileSaves.empty());
    }
    EXPECT_NE(engine::Prefs::getString(kCloudKey).find("\"PLAYTHROUGHS\":1"), std::string::npos);
    EXPECT_NE(engine::Prefs::getString(kCloudKey).find("\"PERK_TOKENS\":50"), std::string::npos);
    // Two Save calls were made, yet one upload is expected: the batch merges them.
    EXPECT_EQ(app.zentro->profileSaves.size(), 1u);
    restart();
    EXPECT_EQ(P::GetInt(CloudId::PERK_TOKENS), 50);
}

// Walks through the decision taken on a table from the server. An unusable one is ignored, one
// with the local version keeps the local table, and one with another version is adopted if the
// local data is clean or may be ignored; otherwise the player is asked, if there is a client to do
// it.
TEST_F(PlayerProfileTest, ServerProfileIsKeptAdoptedOrPutToThePlayer) {
    // Ignored, AskedPlayer and LeftAlone all leave table and storage untouched at this point.
    // KeptLocal also keeps the table, but saves it and runs the reloaders.
    enum class Outcome { Ignored, KeptLocal, Adopted, AskedPlayer, LeftAlone };
    struct Case {
        const char* name;
        std::shared_ptr<ProfileTable> table;
        std::string version;
        bool localClean;
        bool ignoreLocal;
        bool withBackend;
        Outcome outcome;
        const char* message;
    };
    // The tokens are the same as in the good table; only the format version, 2 against the current
    // 1, gets it refused. That number is separate from the profile version such as "v2".
    auto wrongFormat = serverTable(50);
    wrongFormat->set(P::PLAYER_PROFILE_VERSION_KEY, ProfileValue(2.0));
    const std::vector<Case> cases = {
        {"no table", nullptr, "v2", true, false, true, Outcome::Ignored,
         "QX: ERROR in PlayerProfile.ReceivedZentroProfile(): Couldn't deserialize data from the cloud."},
        {"empty table", std::make_shared<ProfileTable>(), "v2", true, false, true, Outcome::Ignored,
         "QX: ERROR in PlayerProfile.ReceivedZentroProfile(): Couldn't deserialize data from the cloud."},
        {"no version", serverTable(50), "", true, false, true, Outcome::Ignored,
         "QX: ERROR in PlayerProfile.ReceivedZentroProfile(): Couldn't deserialize data from the cloud."},
        {"other format", wrongFormat, "v2", true, false, true, Outcome::Ignored,
         "ERROR in PlayerProfile.SyncCloudData(): Cloud data in PlayerPrefs has different version number!"},
        {"the local version", serverTable(50), "v1", false, false, true, Outcome::KeptLocal, ""},
        {"newer, local clean", serverTable(50), "v2", true, false, true, Outcome::Adopted,
         "QX: Silently accepting server version"},
        {"newer, local changed", serverTable(50), "v2", false, false, true, Outcome::AskedPlayer,
         "QX: ReceivedZentroProfile() conflict detected local version: v1 cloud version: v2"},
        {"newer, local changed but ignored", serverTable(50), "v2", false, true, true, Outcome::Adopted,
         "QX: Silently accepting server version"},
        {"newer, local changed, no backend client", serverTable(50), "v2", false, false, false,
         Outcome::LeftAlone, "no backend client to ask the player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        engine::Prefs::deleteAll();
        AppRoot app{nullptr, nullptr};
        if (c.withBackend) app = makeAppRoot();
        P::SetInt(CloudId::PERK_TOKENS, 10);
        P::SetZentroProfileVersion("v1");
        // Runs after the version is set, so going from 10 to 11 clears the clean flag; a clean row
        // stays at 10.
        if (!c.localClean) P::SetInt(CloudId::PERK_TOKENS, 11);
        int reloads = 0;
        P::AddReloader([&] { ++reloads; });
        // Holds the table from before the call, so the check below can tell by identity whether it
        // was swapped and not merely filled with equal values.
        const auto localTable = P::GetCloudData();
        const std::string storedBefore = engine::Prefs::getString(kCloudKey);

        P::ReceivedZentroProfile(c.table, c.version, c.ignoreLocal);
        // Lets one frame pass, so that anything the call puts off until then is counted as well.
        runFrames(1);

        // An empty message means that the row has no log line to check.
        if (*c.message) {
            EXPECT_TRUE(logContains(c.message));
        }
        const bool adopted = c.outcome == Outcome::Adopted;
        EXPECT_EQ(P::GetCloudData(), adopted ? c.table : localTable);
        EXPECT_EQ(P::GetInt(CloudId::PERK_TOKENS), adopted ? 50 : (c.localClean ? 10 : 11));
        // The version moves only along with the table. In the conflict row it stays v1 until the
        // player has chosen.
        EXPECT_EQ(P::GetZentroProfileVersion(), adopted ? c.version : "v1");
        EXPECT_EQ(P::IsLocalProfileClean(), adopted || c.localClean);
        // Both of these outcomes write to the device and run the reloaders once, even when the
        // local table was kept.
        const bool saved = adopted || c.outcome == Outcome::KeptLocal;
        EXPECT_EQ(reloads, saved ? 1 : 0);
        if (saved) {
            EXPECT_NE(engine::Prefs::getString(kCloudKey), storedBefore);
        } else {
            EXPECT_EQ(engine::Prefs::getString(kCloudKey), storedBefore);
        }
        if (app.zentro) {
            ASSERT_EQ(app.zentro->conflictLaunches.size(), c.outcome == Outcome::AskedPlayer ? 1u : 0u);
            if (c.outcome == Outcome::AskedPlayer) {
                EXPECT_EQ(app.zentro->conflictLaunches[0].version, "v2");
                EXPECT_EQ(app.zentro->conflictLaunches[0].table, c.table);
            }
            // Handling a server table must not send one back: in no row is an upload expected, not
            // even after adopting.
            EXPECT_TRUE(app.zentro->profileSaves.empty());
        }
    }
}

TEST_F(PlayerProfileTest, ResolvedServerProfileWithoutAVersionEntryIsStoredWithOne) {
    auto table = std::make_shared<ProfileTable>();
    table->set("PERK_TOKENS", ProfileValue(70.0));
    // This call takes the table without weighing it against the local one, as the choice has
    // already been made.
    P::ResolvedZentroProfile(table, "v9");
    EXPECT_EQ(P::GetCloudData(), table);
    EXPECT_EQ(P::GetZentroProfileVersion(), "v9");
    restart();
    // A stored text without a version would be refused at load as too low and read as 0. Getting
    // 70 shows that the entry was added before the text was written.
    EXPECT_EQ(P::GetInt(CloudId::PERK_TOKENS), 70);
    EXPECT_TRUE(P::IsLocalProfileClean());

    // Not adopted: nothing changes, the failure is logged.
    P::ResolvedZentroProfile(std::make_shared<ProfileTable>(), "v10");
    EXPECT_EQ(P::GetZentroProfileVersion(), "v9");
    EXPECT_TRUE(logContains("QX: ERROR bad hashtable or null profile version, version: v10"));
}

TEST_F(PlayerProfileTest, ReloadersRunInOrderIncludingOnesAddedDuringTheWalk) {
    std::vector<std::string> calls;
    // Declared before the reloader that removes itself, because the lambda needs the token and
    // AddReloader returns it only afterwards; hence the capture by reference.
    P::ReloaderToken selfRemoving = 0;
    bool addedOne = false;
    P::AddReloader([&] {
        calls.push_back("a");
        // The exchange makes this happen on the first run only. Otherwise the second walk below
        // would add yet another reloader.
        if (!std::exchange(addedOne, true)) P::AddReloader([&] { calls.push_back("added"); });
    });
    selfRemoving = P::AddReloader([&] {
        calls.push_back("b");
        P::RemoveReloader(selfRemoving);
    });
    const auto removed = P::AddReloader([&] { calls.push_back("removed"); });
    P::AddReloader([&] {
        calls.push_back("c");
        P::UpdateReloaders();  // nested: ignored
    });
    P::RemoveReloader(removed);
    // The true argument asks for the reloaders to run after the save; with false, further down,
    // none is called.
    P::SaveToDeviceAndiCloud(true);
    // b removes itself during the walk without c being skipped, and the one added by a runs at the
    // end of the same walk.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "added"}));
    EXPECT_TRUE(logContains("the nested call is ignored"));

    calls.clear();
    P::UpdateReloaders();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "added"}));
    calls.clear();
    P::SaveToDeviceAndiCloud(false);
    EXPECT_TRUE(calls.empty());
}

// Who shares the dictionary depends on where it came from: one set in this run is shared with the
// caller, while one loaded from text is handed out as a new copy for each read.
TEST_F(PlayerProfileTest, DictionariesAreTheStoredObjectUntilRestartThenCopies) {
    auto stored = std::make_shared<ProfileDictionary>();
    stored->set("k", hf::Variant(1));
    P::SetDictionary(CloudId::PerkBoostExpiryTimes, stored);
    EXPECT_EQ(P::GetDictionary(CloudId::PerkBoostExpiryTimes), stored);
    stored->set("later", hf::Variant(2));  // the caller's object is what gets saved
    P::SaveToDevice();
    restart();

    auto first = P::GetDictionary(CloudId::PerkBoostExpiryTimes);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 2u);
    first->set("changed", hf::Variant(3));
    // The change went into a copy, so the profile still has the two entries k and later. To keep
    // such a change, the dictionary must be set again.
    EXPECT_EQ(P::GetDictionary(CloudId::PerkBoostExpiryTimes)->size(), 2u);
    EXPECT_NE(P::GetDictionary(CloudId::PerkBoostExpiryTimes), first);

    P::SetInt(CloudId::PERK_TOKENS, 3);
    // A value of another kind and an absent key both give null, so callers must check the result
    // before using it.
    EXPECT_EQ(P::GetDictionary(CloudId::PERK_TOKENS), nullptr);
    EXPECT_EQ(P::GetDictionary(CloudId::TOKEN_DOUBLER), nullptr);
    EXPECT_EQ(P::GetIntDict(CloudId::PERK_TOKENS), nullptr);
    // Here null is turned into an empty dictionary and not passed on, unlike in the getters above.
    EXPECT_EQ(P::ConvertHashToDict(nullptr)->size(), 0u);
}

TEST_F(PlayerProfileTest, IntDictFromStoredTextSkipsEntriesThatAreNotIntegers) {
    restartWithStored(kCloudKey,
                      R"({"#$&_VERSION":1,"RECENTLY_UNLOCKED_WEAPON_LIST":{"12":3,"x":1,"5":2.5,"7":0}})");
    auto dict = P::GetIntDict(CloudId::RECENTLY_UNLOCKED_WEAPON_LIST);
    ASSERT_TRUE(dict);
    // Bad entries are dropped one by one and logged: the key x is no integer and 2.5 is no integer
    // value. There is no rounding here, whereas the plain integer getter would read 2.5 as 2.
    EXPECT_EQ(*dict, (ProfileIntDict{{12, 3}, {7, 0}}));
    EXPECT_TRUE(logContains("holds the entry x = 1"));
    EXPECT_TRUE(logContains("holds the entry 5 = 2.5"));
    // A copy: changing it leaves the profile alone.
    (*dict)[1] = 1;
    EXPECT_EQ(P::GetIntDict(CloudId::RECENTLY_UNLOCKED_WEAPON_LIST)->size(), 2u);
}

// A list is read whole or not at all: the single number 2 in "bad" makes the entire result null,
// although its first element is a table.
TEST_F(PlayerProfileTest, DictionaryListReadsOnlyAListOfTables) {
    restartWithStored(kCloudKey,
                      R"({"#$&_VERSION":1,"good":[{"a":1},{"b":"x"}],"bad":[{"a":1},2],"scalar":3})");
    auto good = P::GetDictionaryList("good");
    ASSERT_TRUE(good);
    ASSERT_EQ(good->size(), 2u);
    EXPECT_EQ(*(*good)[1]->find("b")->getString(), "x");
    EXPECT_EQ(P::GetDictionaryList("absent"), nullptr);
    EXPECT_EQ(P::GetDictionaryList("bad"), nullptr);
    EXPECT_EQ(P::GetDictionaryList("scalar"), nullptr);
    EXPECT_TRUE(logContains("bad does not hold a list of tables"));
}

TEST_F(PlayerProfileTest, DeleteAllClearsEveryPreferenceAndSavesFreshTables) {
    // A key that the profile does not own, to show that deleting reaches beyond the two tables.
    engine::Prefs::setInt("param:other", 4);
    P::SetInt(CloudId::PERK_TOKENS, 40);
    P::SetLocalInt(LocalId::CONTROL_METHOD, 2);
    auto app = makeAppRoot();
    P::DeleteAll();
    EXPECT_FALSE(engine::Prefs::hasKey("param:other"));
    EXPECT_EQ(P::GetInt(CloudId::PERK_TOKENS), 0);
    EXPECT_EQ(P::GetLocalInt(LocalId::CONTROL_METHOD), 0);
    EXPECT_EQ(engine::Prefs::getString(kCloudKey), R"({"#$&_VERSION":1})");
    // The reset is uploaded too, so the fresh table also goes to the backend.
    EXPECT_EQ(app.zentro->profileSaves.size(), 1u);
}

TEST_F(PlayerProfileTest, DebugLogsOfTheLocalTableHideTheDeviceIdAndTokens) {
    auto cfg = defaultConfig();
    cfg.debugBuild = true;
    // Passes the configuration directly, because restart() takes no argument and would not carry
    // the debug setting over.
    makeEngine(cfg);
    const std::string guid = "3f2c9a1e-7b4d-4e8a-9c21-5d6e7f8a9b0c";
    P::SetLocalString(LocalId::GUID, guid);
    auto brand = std::make_shared<ProfileDictionary>();
    // Three different cases: a value too short to look like a token, so its key has to give it
    // away; a long one under a harmless key, so its form has to; and a plain title that must stay
    // readable.
    brand->set("access_token", hf::Variant("short"));
    brand->set("payload", hf::Variant("QWxhZGRpbjpvcGVuIHNlc2FtZQ0123456789"));
    brand->set("title", hf::Variant("Autumn sale"));
    P::SetLocalDictionary(LocalId::BRAND_INTEGRATION_INFO, brand);
    P::SaveToDevice();
    // The second debug engine covers the logging done while loading, after the first has covered
    // the logging done while saving.
    makeEngine(cfg);
    P::GetInt(CloudId::PLAYTHROUGHS);
    P::SaveToDevice();

    EXPECT_TRUE(logContains("QX: PlayerProfile.SaveToDeviceAndiCloud(): Local JSON string: "));
    EXPECT_TRUE(logContains("PlayerProfile.InitLocalData(): JSON string: "));
    EXPECT_TRUE(logContains("Autumn sale"));
    for (const auto& e : engine::Log::entries()) {
        EXPECT_EQ(e.message.find(guid), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("short"), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find("QWxhZGRpbjpvcGVu"), std::string::npos) << e.message;
    }
    // Hiding applies to the log alone: the stored value must come back unchanged.
    EXPECT_EQ(P::GetLocalString(LocalId::GUID), guid);
}

// The stored keys are the names of the enum members, so renaming one cuts it off from values that
// players have already saved.
TEST_F(PlayerProfileTest, KeysAreTheMemberNames) {
    // Fixed counts: adding or removing a member needs a matching change here.
    EXPECT_EQ(engine::memberCount<CloudId>(), 148u);
    EXPECT_EQ(engine::memberCount<LocalId>(), 37u);
    EXPECT_EQ(P::GetCloudKey(CloudId::FIRST_TIME_FLOW), "FIRST_TIME_FLOW");
    EXPECT_EQ(P::GetCloudKey(CloudId::PerkBoostExpiryTimes), "PerkBoostExpiryTimes");
    EXPECT_EQ(P::GetLocalKey(LocalId::DonationActive), "DonationActive");
    EXPECT_EQ(P::GetIndexedCloudKey(CloudId::ACTIVE_GOAL, 2), "ACTIVE_GOAL_2");
    P::SetLocalInt(LocalId::WEAPON_SELECTION, 1, 4);
    // Reading by the literal key shows how the index is joined on, with an underscore:
    // WEAPON_SELECTION_1.
    EXPECT_EQ(P::GetLocalIntUnsafe("WEAPON_SELECTION_1"), 4);
}

TEST_F(PlayerProfileTest, TableHelpersReadOtherTables) {
    auto t = serverTable(75);
    t->set("totalDistance", ProfileValue(1200.0));
    t->set("MICROGOAL_LEVEL", ProfileValue(4.0));
    EXPECT_EQ(P::GetCoinsFromTable(t.get()), 75);
    EXPECT_EQ(P::GetTotalDistanceFromTable(t.get()), 1200);
    // The level reported is one above the stored number: MICROGOAL_LEVEL 4 gives 5.
    EXPECT_EQ(P::GetMissionLevelFromTable(t.get()), 5);
    P::DeleteTableKey(CloudId::PERK_TOKENS, t.get());
    EXPECT_FALSE(t->contains("PERK_TOKENS"));
    P::PrintOut(t.get());
    EXPECT_TRUE(logContains("TEST: Printing out hashtable:"));
    // The entry was set as the double 1200.0. It prints as int32 because reading the distance
    // above wrote the converted integer back into the table.
    EXPECT_TRUE(logContains("Key: totalDistance, Value type: int32, Value: 1200\n"));
}

}  // namespace
