// The crate bag hands out only weapons whose firing times are positive.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Hollowfield.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/HeadlessRun.h"
#include "run/script_bonusPool.h"
#include "weapons/TableFixture.h"

namespace hftest {
namespace {

class CrateBagTuningTest : public TableFixture {};

TEST_F(CrateBagTuningTest, ARowWithoutPositiveFiringTimesStaysOutOfTheBag) {
    // The table has to be written before the root is created, because the weapon registry is built
    // from it.
    writeResource("weapon_data",
                  table("weapons", weapon("a") + weapon("no_rate", {{"fire_rate", "0"}}) + weapon("b") +
                                       weapon("bad_reload", {{"reload_time", "-1"}}) +
                                       weapon("no_attack", {{"attack_time", "0"}}) + weapon("c")));
    Hollowfield& root = hf::run::ensureAppRoot();
    root.maxNumOfWeaponsToLoad = 20;
    // Six rows give seven entries: weapons are numbered from 1, so entry 0 belongs to no row.
    ASSERT_EQ(root.unlockManager->weaponUnlockData.size(), 7u);  // the registry follows the table
    // With everything unlocked, only the firing times can keep a row out.
    for (auto& w : root.unlockManager->weaponUnlockData) w.weaponUnlocked = true;
    auto& pool = engine::GameObject::create("BonusPool").addComponent<script_bonusPool>();
    pool.FillBag(6);
    std::vector<int> bag = pool.NormalSpawnRateWeapons;
    std::sort(bag.begin(), bag.end());
    // Numbered in table order, a, b and c are 1, 3 and 6; rows 2, 4 and 5 each have one time that
    // is not above 0.
    EXPECT_EQ(bag, (std::vector<int>{1, 3, 6}));
    EXPECT_TRUE(logContains("weapon \"no_rate\" needs a fire rate, reload time and attack time above 0"));
}

}  // namespace
}  // namespace hftest
