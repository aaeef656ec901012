/*
 * Feeds XML with extreme numbers to the world's data rows and checks that the stored values stay
 * within limits. A test reads one element into a row, then compares the row's fields and looks in
 * the log for the clamps and the skipped elements. The limits matter because the run adds and
 * subtracts these numbers as int.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "engine/Log.h"
#include "run/world/WorldData.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using hf::run::world::kMaxRunDistance;
using hf::run::world::kMaxZombieWeight;
using hf::run::world::WorldModeRow;
using hf::run::world::ZombiePackRow;

class WorldDataTest : public EngineFixture {
  protected:
    // The first element of the text, bound to the row.
    template <class Row>
    void read(Row& row, const std::string& text) {
        // A failed assertion here leaves only this helper, not the test that called it, so the
        // test goes on with an unfilled row.
        ASSERT_TRUE(doc.load_string(text.c_str()));
        // The qualified name calls DataSet's own Init, even if the row type declares one too.
        row.DataSet::Init(doc.first_child());
    }
    // A member, so that the parsed nodes outlive the call to read.
    pugi::xml_document doc;
};

// Values one edit of a shipped table away that overflowed int arithmetic during a run.
TEST_F(WorldDataTest, RunDistancesStayInTheRangeTheWorldUses) {
    WorldModeRow row;
    read(row,
         R"(<mode name="CLASSIC" distanceLoop="2147483647" secondStart="-2147483648">
              <zone kind="grass" distance="0"/><zone kind="corn" distance="600"/>
              <zone kind="grass" distance="2147483647"/><zone kind="corn" distance="1000000"/>
            </mode>)");
    EXPECT_EQ(row.distanceLoop, kMaxRunDistance);
    EXPECT_EQ(row.secondStart, 0);
    // Four zones go in and three remain. The log names the one written at 2147483647 as skipped,
    // so the zone at the limit is the one written at 1000000.
    ASSERT_EQ(row.zones.size(), 3u);
    EXPECT_EQ(row.zones[1].distance, 600);
    EXPECT_EQ(row.zones[2].distance, kMaxRunDistance);
    EXPECT_TRUE(engine::Log::contains("secondStart -2147483648 clamped to 0"));
    EXPECT_TRUE(engine::Log::contains("at 2147483647 skipped"));
    // Every span the world takes fits.
    EXPECT_GE(int64_t{row.distanceLoop} - row.secondStart, 0);
    // The sums are widened to 64 bits first; in int the check itself could overflow.
    EXPECT_LE(int64_t{row.zones.back().distance} + 100, int64_t{INT32_MAX});
}

TEST_F(WorldDataTest, ZombieWeightsAndPoolsAreBounded) {
    ZombiePackRow row;
    read(row,
         R"(<pack name="P" poolCount="2147483647" sideCount="-3">
              <dynamic model="walker" count="2147483647"/><dynamic model="crawler" count="1"/>
              <dynamic model="runner" count="-5"/>
              <static model="stander" count="60000"/><static model="walker" count="60000"/>
            </pack>)");
    EXPECT_EQ(row.poolCount, 4096);
    EXPECT_EQ(row.sideCount, 0);
    // The walker alone fills the permitted total, so even a count of 1 is too much, while the
    // runner's -5 becomes 0 and still fits.
    ASSERT_EQ(row.dynamicZombies.size(), 2u);  // the crawler would pass the total
    EXPECT_EQ(row.dynamicZombies[0].count, kMaxZombieWeight);
    EXPECT_EQ(row.dynamicZombies[1].count, 0);
    // Static zombies have a total of their own: 60000 fits although the dynamic one is full, and a
    // second 60000 does not.
    ASSERT_EQ(row.staticZombies.size(), 1u);
    EXPECT_TRUE(engine::Log::contains("count 2147483647 clamped"));
    EXPECT_TRUE(engine::Log::contains("crawler skipped"));
    EXPECT_TRUE(engine::Log::contains("walker skipped"));
}

}  // namespace
}  // namespace hftest
