/*
 * Pins down the contracts of three kinds of collection: a read-only view over someone else's map,
 * a dictionary that keeps insertion order in parallel key and value lists, and a set of entry
 * lists chosen by platform. The view is checked by changing the owner's map behind it, the
 * dictionary by looking at positions after adds and removals. The platform lookup is tested with
 * an explicit platform first, then with the one the engine reports, which needs the engine
 * fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/util/Collections.h"
#include "support/EngineFixture.h"

using namespace Tavlin::Core::Collections;

namespace {

TEST(ReadOnlyDictionary, IsALiveViewOfItsOwnersDictionary) {
    std::map<std::string, int> owner{{"a", 1}};
    const ReadOnlyDictionary<std::string, int> view(owner);
    // Both changes go to the owner after the view was made; a view that had copied the map would
    // still report one entry with value 1.
    owner["b"] = 2;
    owner["a"] = 10;
    EXPECT_EQ(view.Count(), 2u);
    EXPECT_EQ(view["a"], 10);
    EXPECT_TRUE(view.ContainsKey("b"));
    EXPECT_TRUE(view.Contains({"b", 2}));
    EXPECT_FALSE(view.Contains({"b", 3}));
    int v = -1;
    EXPECT_FALSE(view.TryGetValue("zz", v));
    // A failed lookup overwrites the output with the default value, so the -1 does not survive.
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(view.TryGetValue("b", v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(view.Keys(), (std::vector<std::string>{"a", "b"}));
    // Values follow the key order of the map, not the order of insertion or size.
    EXPECT_EQ(view.Values(), (std::vector<int>{10, 2}));
    EXPECT_THROW(view["zz"], std::out_of_range);
    EXPECT_TRUE(view.IsReadOnly());

    std::vector<std::pair<std::string, int>> out(3);
    view.CopyTo(out, 1);
    EXPECT_EQ(out[1], (std::pair<std::string, int>{"a", 10}));
    EXPECT_EQ(out[2], (std::pair<std::string, int>{"b", 2}));
    // Two pairs starting at index 2 would need four slots, but the target has three. The copy
    // throws and does not grow the vector.
    EXPECT_THROW(view.CopyTo(out, 2), std::out_of_range);
    // A view made without a map acts as an empty one.
    EXPECT_EQ((ReadOnlyDictionary<std::string, int>().Count()), 0u);
}

TEST(ReadOnlyDictionary, EveryChangeFailsAsNotSupported) {
    std::map<std::string, int> owner{{"a", 1}};
    ReadOnlyDictionary<std::string, int> view(owner);
    // Add and Remove have overloads for a key and for a whole pair. Spelling out the pair type
    // selects the second, so both forms are covered.
    const std::function<void()> changes[] = {
        [&] { view.Add("b", 2); }, [&] { view.Add(std::pair<std::string, int>{"b", 2}); },
        [&] { view.Remove("a"); }, [&] { view.Remove(std::pair<std::string, int>{"a", 1}); },
        [&] { view.Set("a", 3); }, [&] { view.Clear(); },
    };
    for (const auto& change : changes) {
        try {
            change();
            ADD_FAILURE() << "no error";
        } catch (const NotSupportedError& e) {
            EXPECT_STREQ(e.what(), "This dictionary is read-only");
        }
    }
    // The errors alone would not show that the map was left untouched, so the owner is compared at
    // the end.
    EXPECT_EQ(owner, (std::map<std::string, int>{{"a", 1}}));
}

// The second add of "x" writes 3 into slot 0, where the key already stood, so the order stays x,
// y, z. Appending instead would leave two entries for one key.
TEST(SerializableDictionary, AddingAPresentKeyReplacesItsValueInPlace) {
    SerializableDictionary<std::string, int> d;
    d.Add("x", 1);
    d.Add("y", 2);
    d.Add("x", 3);
    d.Set("z", 4);
    d.Add({"y", 5});
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(d.Values(), (std::vector<int>{3, 5, 4}));
    EXPECT_EQ(d.At(1), (std::pair<std::string, int>{"y", 5}));
    EXPECT_EQ(d.Get("z"), 4);
    EXPECT_THROW(d.Get("w"), std::out_of_range);
    EXPECT_FALSE(d.IsReadOnly());
}

TEST(SerializableDictionary, RemovesByKeyOrByMatchingPair) {
    SerializableDictionary<std::string, int> d;
    d.Add("a", 1);
    d.Add("b", 2);
    d.Add("c", 3);
    // Removal by pair needs the value to match as well: "b" holds 2, so the pair with 9 removes
    // nothing and the next checks still find the entry.
    EXPECT_FALSE(d.Remove(std::pair<std::string, int>{"b", 9}));
    EXPECT_FALSE(d.Contains({"b", 9}));
    EXPECT_TRUE(d.Contains({"b", 2}));
    EXPECT_TRUE(d.Remove(std::pair<std::string, int>{"b", 2}));
    EXPECT_FALSE(d.Remove("b"));
    EXPECT_TRUE(d.Remove("a"));
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"c"}));
    int v = -1;
    EXPECT_FALSE(d.TryGetValue("a", v));
    EXPECT_EQ(v, 0);
    d.Clear();
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_TRUE(d.Values().empty());
}

TEST(SerializableDictionary, EnumeratesPairsByPositionAndExposesItsLiveLists) {
    SerializableDictionary<std::string, int> d;
    d.Add("b", 1);
    d.Add("a", 2);
    auto e = d.GetEnumerator();
    std::vector<std::pair<std::string, int>> seen;
    while (e.MoveNext()) seen.push_back(e.Current());
    // Moving past the end keeps returning false until Reset puts the enumerator back before the
    // first pair.
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"b", 1}, {"a", 2}}));
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().first, "b");

    // The loop variable is taken by value, yet the multiplication reaches the dictionary, because
    // the value part of what the iterator yields refers to the stored element.
    for (auto [key, value] : d) value *= 10;
    // Renaming a key directly in the list must be seen by later lookups, so the dictionary cannot
    // depend on an index built when the key was added.
    d.Keys()[0] = "bb";
    EXPECT_TRUE(d.ContainsKey("bb"));
    EXPECT_EQ(d.Get("bb"), 10);
    std::vector<std::pair<std::string, int>> out(2);
    EXPECT_THROW(d.CopyTo(out, 0), NotSupportedError);
}

enum class Platform { Android, Desktop, Console };

// Android is listed twice, and the lookup returns the first list alone, without merging in
// "later". A platform with no list gives an empty result, not an error.
TEST(PlatformSpecificCollection, GivesTheFirstMatchingPlatformsEntries) {
    using Single = SinglePlatformCollection<std::string, Platform>;
    PlatformSpecificCollection<Single, std::string> all;
    all.AllPlatformCollections = {Single{Platform::Desktop, {"d"}}, Single{Platform::Android, {"a1", "a2"}},
                                  Single{Platform::Android, {"later"}}};
    EXPECT_EQ(all.GetCurrentPlatformEntries(Platform::Android), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_TRUE(all.GetCurrentPlatformEntries(Platform::Console).empty());
    EXPECT_TRUE((PlatformSpecificCollection<Single, std::string>()
                     .GetCurrentPlatformEntries(Platform::Android)
                     .empty()));
}

// A view of a temporary cannot be made: it would outlive the map.
static_assert(!std::is_constructible_v<ReadOnlyDictionary<std::string, int>, std::map<std::string, int>&&>);
// A named map is accepted, so the ban above covers temporaries alone.
static_assert(
    std::is_constructible_v<ReadOnlyDictionary<std::string, int>, const std::map<std::string, int>&>);

class RunningPlatformCollection : public hftest::EngineFixture {};

// The first check relies on the fixture starting as Android. The platform is then switched on the
// same collection, so the choice must be made at each call and not remembered.
TEST_F(RunningPlatformCollection, GivesTheEntriesOfThePlatformTheProgramRunsOn) {
    using Single = SinglePlatformCollection<std::string, engine::RuntimePlatform>;
    PlatformSpecificCollection<Single, std::string> all;
    all.AllPlatformCollections = {Single{engine::RuntimePlatform::IPhonePlayer, {"ios"}},
                                  Single{engine::RuntimePlatform::Android, {"android"}}};
    EXPECT_EQ(all.GetCurrentPlatformEntries(), (std::vector<std::string>{"android"}));
    engine::AppInfo::current().setPlatform(engine::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(all.GetCurrentPlatformEntries(), (std::vector<std::string>{"ios"}));
    engine::AppInfo::current().setPlatform(engine::RuntimePlatform::LinuxPlayer);
    EXPECT_TRUE(all.GetCurrentPlatformEntries().empty());
}

}  // namespace
