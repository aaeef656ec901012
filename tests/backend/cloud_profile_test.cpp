// The cloud profile against the fake's user state: the load after a bind (adopted when the device
// is clean, put to the player when not), the upload after a save and its conflicts, the resolve
// of the player's choice, the in-flight race, and saves that follow each other in order.
#include <gtest/gtest.h>

#include "backend/ZentroFixture.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Json.h"
#include "store/Money.h"

namespace hftest {
namespace {

using C = PlayerProfile::CloudId;
using L = PlayerProfile::LocalId;

// A second device's table: further on than this one.
const std::string kCloudTable =
    R"({"#$&_VERSION":1,"PERK_TOKENS":5000,"MICROGOAL_LEVEL":12,"totalDistance":90000})";

class CloudProfileTest : public ZentroFixture {
  protected:
    // Logged in and bound to a social account, the load routine started as a bind starts it.
    void bind() {
        boot();
        ASSERT_TRUE(loggedIn());
        z->facebookBound = true;
        z->startRoutine(z->LoadProfile(), "LoadProfile");
    }
    // No load or save waiting or on the wire, also a few frames on (a reload may save later).
    bool idle() {
        const auto quiet = [&] { return z->pendingProfileOps == 0 && z->m_activeRequests.empty(); };
        if (!pump(quiet)) return false;
        settle(5);
        return pump(quiet);
    }
    // The "state" members of every upload, in arrival order.
    std::vector<hf::VariantDict> uploads(const std::string& path = "/zentro/user/state/update") const {
        std::vector<hf::VariantDict> out;
        for (const LoggedRequest& r : backend.requests()) {
            if (r.path != path) continue;
            const hf::Variant env = Tavlin::Core::Json::Deserialize(r.body);
            out.push_back(env.asDict().find("msg")->asDict().find("state")->asDict());
        }
        return out;
    }
    static int sentInt(const hf::VariantDict& state, C key) {
        const hf::Variant* v = state.find("data")->asDict().find(PlayerProfile::GetCloudKey(key));
        return v ? int(v->asInt()) : -1;
    }
    // Makes the device's table clean at `version`, or changed since.
    static void localState(const std::string& version, bool clean) {
        PlayerProfile::SetInt(C::totalDistance, 100);
        PlayerProfile::SetZentroProfileVersion(version);
        if (!clean) PlayerProfile::SetInt(C::totalDistance, 200);
    }
};

TEST_F(CloudProfileTest, ABoundAccountsServerTableIsAdoptedWhenCleanAndPutToThePlayerWhenNot) {
    backend.serveCloudProfile("fake-v7", kCloudTable);
    localState("fake-v1", true);
    bind();
    ASSERT_TRUE(idle());
    // Adopted at fake-v7; the game's own save after the reload may have sent it up again since.
    EXPECT_EQ(PlayerProfile::GetZentroProfileVersion(), backend.cloudState().version);
    EXPECT_TRUE(PlayerProfile::IsLocalProfileClean());
    EXPECT_EQ(PlayerProfile::GetInt(C::MICROGOAL_LEVEL), 12);
    EXPECT_EQ(Money::GetAmount(), 5000) << "the wallet follows the adopted table";
    EXPECT_TRUE(z->conflictLaunches.empty());
}

TEST_F(CloudProfileTest, ADirtyDeviceGetsTheConflictAndTheChoiceIsResolvedEitherWay) {
    for (const bool keepLocal : {true, false}) {
        SCOPED_TRACE(keepLocal ? "keep local" : "take cloud");
        backend.serveCloudProfile("fake-v7", kCloudTable);
        localState("fake-v1", false);
        if (!z) {
            bind();
        } else {
            z->conflictLaunches.clear();
            z->startRoutine(z->LoadProfile(), "LoadProfile");
        }
        ASSERT_TRUE(idle());
        ASSERT_EQ(z->conflictLaunches.size(), 1u);
        EXPECT_EQ(z->conflictLaunches[0].version, "fake-v7");
        EXPECT_EQ(PlayerProfile::GetInt(C::totalDistance), 200) << "nothing changes before the choice";
        EXPECT_EQ(PlayerProfile::GetZentroProfileVersion(), "fake-v1");

        // What the confirmation sends: the kept table against the backend's version.
        const std::shared_ptr<ProfileTable> kept =
            keepLocal ? PlayerProfile::GetCloudData() : z->conflictLaunches[0].table;
        z->ProfileResolve(kept, "fake-v7", keepLocal);
        ASSERT_TRUE(
            pump([&] { return backend.cloudState().version != "fake-v7" && z->m_activeRequests.empty(); }));
        EXPECT_EQ(PlayerProfile::GetZentroProfileVersion(), backend.cloudState().version);
        EXPECT_TRUE(PlayerProfile::IsLocalProfileClean());
        EXPECT_EQ(PlayerProfile::GetInt(C::totalDistance), keepLocal ? 200 : 90000);
        EXPECT_EQ(PlayerProfile::GetInt(C::MICROGOAL_LEVEL), keepLocal ? 0 : 12);
        const std::string stored = backend.cloudState().data;
        EXPECT_NE(stored.find(keepLocal ? "\"totalDistance\":200" : "\"totalDistance\":90000"),
                  std::string::npos)
            << stored;
    }
}

TEST_F(CloudProfileTest, ASaveConflictIsAcceptedSilentlyWhenCleanAndPutToThePlayerWhenNot) {
    for (const bool clean : {true, false}) {
        SCOPED_TRACE(clean ? "clean" : "dirty");
        backend.serveCloudProfile("fake-v7", kCloudTable);
        if (!z) {
            localState("fake-v7", true);
            bind();
            ASSERT_TRUE(idle());
        }
        z->conflictLaunches.clear();
        localState("fake-v3", true);
        // Saved while clean: the upload goes out and meets the newer table.
        if (!clean) PlayerProfile::SetInt(C::totalDistance, 300);
        PlayerProfile::Save();
        ASSERT_TRUE(idle());
        if (clean) {
            EXPECT_TRUE(z->conflictLaunches.empty());
            EXPECT_EQ(PlayerProfile::GetZentroProfileVersion(), backend.cloudState().version);
            EXPECT_EQ(PlayerProfile::GetInt(C::totalDistance), 90000);
        } else {
            ASSERT_EQ(z->conflictLaunches.size(), 1u);
            EXPECT_EQ(PlayerProfile::GetInt(C::totalDistance), 300);
            EXPECT_EQ(PlayerProfile::GetZentroProfileVersion(), "fake-v3");
        }
    }
}

TEST_F(CloudProfileTest, AChangeWhileAnUploadOrResolveIsInFlightLeavesTheTableUnclean) {
    backend.serveCloudProfile();
    bind();
    ASSERT_TRUE(idle());
    struct Case {
        const char* what;
        bool changeInFlight;
    };
    for (const Case c :
         {Case{"upload", false}, Case{"upload", true}, Case{"resolve", false}, Case{"resolve", true}}) {
        SCOPED_TRACE(std::string(c.what) + (c.changeInFlight ? " with a change in flight" : ""));
        const bool resolve = std::string(c.what) == "resolve";
        const std::string path = resolve ? "/zentro/user/state/resolve" : "/zentro/user/state/update";
        backend.replyOnce(path, {200, R"({"state":{"version":"fake-v900"}})", "application/json", 0.3});
        const std::size_t before = backend.count(path);
        if (resolve)
            z->ProfileResolve(PlayerProfile::GetCloudData(), backend.cloudState().version, true);
        else
            PlayerProfile::Save();
        ASSERT_TRUE(pump([&] { return backend.count(path) > before; }));
        if (c.changeInFlight) PlayerProfile::SetInt(C::totalKills, PlayerProfile::GetInt(C::totalKills) + 1);
        ASSERT_TRUE(pump([&] { return PlayerProfile::GetZentroProfileVersion() == "fake-v900"; }));
        EXPECT_EQ(PlayerProfile::IsLocalProfileClean(), !c.changeInFlight);
        ASSERT_TRUE(idle());
        PlayerProfile::SetZentroProfileVersion(backend.cloudState().version);
    }
}

TEST_F(CloudProfileTest, QuickSavesGoUpOneAfterAnotherInOrderEachWithItsOwnTable) {
    backend.serveCloudProfile();
    bind();
    ASSERT_TRUE(idle());
    const std::size_t before = uploads().size();
    for (int i = 1; i <= 3; ++i) {
        PlayerProfile::SetInt(C::totalKills, i);
        PlayerProfile::Save();
    }
    ASSERT_TRUE(idle());
    const std::vector<hf::VariantDict> sent = uploads();
    ASSERT_EQ(sent.size(), before + 3);
    EXPECT_EQ(sentInt(sent[before], C::totalKills), 1) << "the first goes with the table of its send time";
    EXPECT_EQ(sentInt(sent[before + 2], C::totalKills), 3);
    // Each names the version the one before it brought back: never two at once.
    for (std::size_t i = before + 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].find("version")->asString(), "fake-v" + std::to_string(100 + int(i)));
    EXPECT_EQ(backend.cloudState().writes, int(before) + 3);
    EXPECT_EQ(PlayerProfile::GetZentroProfileVersion(), backend.cloudState().version);
    EXPECT_TRUE(PlayerProfile::IsLocalProfileClean());
}

TEST_F(CloudProfileTest, RepliesThatCannotBeUsedChangeNothingAndAnUnboundSaveSendsNothing) {
    backend.serveCloudProfile();
    boot();
    ASSERT_TRUE(loggedIn());
    PlayerProfile::Save();
    settle(5);
    EXPECT_EQ(backend.count("/zentro/user/state/update"), 0u) << "no bound account";

    z->facebookBound = true;
    localState("fake-v1", false);
    const std::string replies[] = {R"({"state":{"version":""}})",
                                   R"({"state":{}})",
                                   "[]",
                                   "{}",
                                   R"({"conflict":{"version":"v9","data":{}}})",
                                   R"({"error":{"code":1}})"};
    for (const std::string& reply : replies) {
        z->ProcessProfileSave(reply, PlayerProfile::CloudChangeCount());
        EXPECT_EQ(PlayerProfile::GetZentroProfileVersion(), "fake-v1") << reply;
        EXPECT_FALSE(PlayerProfile::IsLocalProfileClean()) << reply;
    }
    EXPECT_TRUE(z->conflictLaunches.empty());

    // A load whose state has a version and no table uploads the device's own.
    backend.respond("/zentro/user/state/load", [](const LoggedRequest&) {
        return FakeReply{200, R"({"state":{"version":"v5","data":{}}})"};
    });
    const std::size_t before = backend.count("/zentro/user/state/update");
    z->startRoutine(z->LoadProfile(), "LoadProfile");
    ASSERT_TRUE(idle());
    EXPECT_EQ(backend.count("/zentro/user/state/update"), before + 1);
}

}  // namespace
}  // namespace hftest
