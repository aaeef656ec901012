// The armoury button on the menus as a player meets it: the current rare set's icon, the "new"
// flag while the set is fresh, the countdown (and its caption) once it is ending, and a donation
// campaign's artwork; the set and the campaign come from the backend's inbox on the loopback fake.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace {

using hftest::AppResult;
using hftest::FakeBackend;
using hftest::has;

// The inbox's offers end here: 2027-01-25T00:00:00Z.
constexpr const char* kEnds = "1800835200000";

class ArmouryButtonTest : public ::testing::Test {
  protected:
    std::string dataDir() const { return (tmp_.path() / "data").string(); }
    std::string settingsFile() const { return (tmp_.path() / "backend.json").string(); }
    void serve(FakeBackend& backend, const std::vector<std::string>& inbox) {
        backend.serveServices();
        backend.serveZentro();
        backend.reply("/api/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
        backend.serveInbox(inbox);
        std::ofstream(settingsFile()) << backend.settingsText();
    }
    AppResult menu(const std::string& date, std::vector<std::string> presses = {}, bool online = true) {
        std::vector<std::string> args{"--data-dir", dataDir(), "menu", "--date", date};
        for (const std::string& p : presses) args.insert(args.end(), {"--press", p});
        if (online) args.insert(args.end(), {"--backend-config", settingsFile()});
        return hftest::runApp(args, tmp_.path().string());
    }
    // The armoury node's shown lines on the screen printed.
    static std::string armoury(const AppResult& r) {
        std::string lines;
        std::size_t at = 0;
        while ((at = r.out.find("armory", at)) != std::string::npos) {
            const std::size_t start = r.out.rfind('\n', at) + 1;
            const std::size_t end = r.out.find('\n', at);
            lines += r.out.substr(start, end - start + 1);
            at = end;
        }
        return lines;
    }
    static std::string rareSet(const char* id) {
        return std::string(R"({"guid":"set","type":501,"expires":)") + kEnds + R"(,"data":{"rare_set_id":")" +
               id + R"(","isPromo":"False"}})";
    }
    hftest::TempDir tmp_;
};

TEST_F(ArmouryButtonTest, AFreshSetShowsItsIconAndTheNewFlagAndAnEndingOneTheCountdown) {
    FakeBackend backend;
    serve(backend, {rareSet("frost_set")});
    struct Case {
        const char* date;
        bool fresh;             // 14 days or more left
        const char* countdown;  // shown when ending
    };
    const Case cases[] = {
        {"2027-01-05T00:00:00Z", true, nullptr},
        {"2027-01-10T00:00:00Z", true, nullptr},
        // The boot's seconds have passed when the screen shows.
        {"2027-01-12T00:00:00Z", false, "1w 5d"},
        {"2027-01-19T00:00:00Z", false, "5d 23h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        for (const std::vector<std::string>& walk : {std::vector<std::string>{}, {"ModesButton"}}) {
            const AppResult r = menu(c.date, walk);
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            const std::string shown = armoury(r);
            EXPECT_TRUE(has(shown, "text   armory/icon/rareset_frost_armory(Clone)  rareset_frost\n"))
                << shown;
            EXPECT_EQ(has(shown, "armory/new  flag_new"), c.fresh) << shown;
            EXPECT_EQ(has(shown, "img_icon_timer"), !c.fresh) << shown;
            if (c.fresh) {
                EXPECT_TRUE(has(shown, "armory/ArmouryTimer/txt_timer  \"New rare set!\"")) << shown;
                EXPECT_FALSE(has(shown, "value_timer")) << shown;
            } else {
                EXPECT_TRUE(has(shown, "armory/ArmouryTimer/txt_timer  \"Offer ends in\"")) << shown;
                EXPECT_TRUE(
                    has(shown, std::string("armory/timer_grp/value_timer  \"") + c.countdown + "\"\n"))
                    << shown;
            }
        }
    }
    EXPECT_GE(backend.count("/zentro/inbox/get"), 1u);
}

TEST_F(ArmouryButtonTest, ADonationCampaignShowsItsArtworkAndItsEndOnEveryArmouryButton) {
    FakeBackend backend;
    serve(backend, {rareSet("frost_set"), std::string(R"({"guid":"drive","type":508,"expires":)") + kEnds +
                                              R"(,"data":{"donation_id":"shelter_drive"}})"});
    // The main menu, the mode select and, after a new player's first run, the mission screen.
    const std::vector<std::vector<std::string>> walks = {{}, {"ModesButton"}, {"PlayButton"}};
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.empty() ? "main menu" : walk.back());
        const AppResult r = menu("2027-01-19T00:00:00Z", walk);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::string shown = armoury(r);
        EXPECT_TRUE(has(shown, "/icon/donation_shelter_armory(Clone)  donation_shelter\n")) << shown;
        EXPECT_FALSE(has(shown, "rareset_")) << shown;
        EXPECT_TRUE(has(shown, "/ArmouryTimer/txt_timer  \"Campaign ends in\"")) << shown;
        EXPECT_TRUE(has(shown, "/timer_grp/value_timer  \"5d 23h\"\n")) << shown;
    }
}

TEST_F(ArmouryButtonTest, WithoutALiveSetTheFirstSetIsALimitedOfferAndTheMissionScreensButtonOpensTheStore) {
    // Offline on a fresh data dir: nothing is live, so the table's first set is the current one.
    const AppResult r = menu("2027-01-05T00:00:00Z", {}, false);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string shown = armoury(r);
    EXPECT_TRUE(has(shown, "text   armory/icon/rareset_harvest_armory(Clone)  rareset_harvest\n")) << shown;
    EXPECT_FALSE(has(shown, "flag_new")) << shown;
    EXPECT_TRUE(has(shown, "armory/ArmouryTimer/txt_timer  \"Offer ends in\"")) << shown;
    EXPECT_TRUE(has(shown, "armory/timer_grp/value_timer  \"Limited offer\"\n")) << shown;

    // The mission screen's armoury button opens the store like the menus' do.
    const AppResult store = menu("2027-01-05T00:00:00Z", {"PlayButton", "armoryNode/ButtonArmory"}, false);
    ASSERT_EQ(store.status, 0) << store.out << store.err;
    EXPECT_TRUE(has(store.out, "screen: mission screen (GUICamera/UIRoot/MissionSets)\npopup: Popup_STORE\n"))
        << store.out;
}

}  // namespace
