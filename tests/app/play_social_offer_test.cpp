// "hollowfield play": from mission level 3 a friend's grave takes a crate's place at its interval
// (80 minutes without game friends); picked up, the results offer its weapon, and the player
// declines.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "AppRunner.h"
#include "support/EngineFixture.h"

namespace {

using hftest::has;
constexpr auto run = hftest::runLine;

TEST(PlaySocialOffer, AFriendsGraveLeadsToItsWeaponsOfferInTheResultsAtItsInterval) {
    HF_SKIP_UNLESS_OPTIMISED("forty runs take minutes in this build; the optimised build plays them");
    hftest::TempDir dir;
    const hftest::AppResult r = run("play --runs 40 --seed 1 --date 2027-01-05T10:00:00Z", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::regex offer(
        R"(  results: social upsell, the ([^\n]+) of (\w+) offered at ([^\n]+) \(was ([^\n]+)\)\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, offer)) << r.out;
    // Forty runs of a few minutes each stay within two intervals: one grave, one offer.
    const auto offers =
        std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), offer), std::sregex_iterator());
    EXPECT_EQ(offers, 1);
    // It comes after the run that reached mission level 3.
    EXPECT_LT(r.out.find("mission level 3"), std::size_t(m.position(0))) << r.out;
    EXPECT_FALSE(has(r.err, "error")) << r.err;
}

}  // namespace
