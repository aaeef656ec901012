#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "core/storage/KeyValue.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace Tavlin::Core::Storage {
namespace {

std::string KeyOf(unsigned number) {
    std::string key = "k";
    key += std::to_string(number);
    return key;
}

// The key space against a plain ordered map, over a long fixed run of sets and removals that
// makes the index grow, collide and close gaps.
TEST(KeyValueStorageCollection, MatchesAnOrderedMapThroughSetsAndRemovals) {
    KeyValueStorageCollection space;
    std::map<std::string, int32_t> model;
    std::mt19937 random(12345);
    for (int step = 0; step < 20000; ++step) {
        const std::string key = KeyOf(random() % 700);
        const int32_t value = static_cast<int32_t>(random() % 1000);
        if (random() % 3 == 0) {
            EXPECT_EQ(space.RemoveKey(key), model.erase(key) == 1) << key;
        } else {
            ASSERT_TRUE(space.SetValue(key, value));
            model[key] = value;
        }
        if (step % 997 == 0) {
            ASSERT_EQ(space.Count(), model.size());
            auto it = model.begin();
            for (const auto& [k, entry] : space) {
                ASSERT_EQ(k, it->first);
                ASSERT_TRUE(static_cast<const SingleValue&>(*entry).Get().Equals(it->second)) << k;
                ++it;
            }
        }
    }
    for (unsigned i = 0; i < 700; ++i) {
        const std::string key = KeyOf(i);
        auto entry = space.TryGetKeyValue<SingleValue>(key);
        auto found = model.find(key);
        ASSERT_EQ(entry != nullptr, found != model.end()) << key;
        if (entry) {
            EXPECT_TRUE(entry->Get().Equals(found->second)) << key;
        }
    }
    space.Clear();
    EXPECT_EQ(space.Count(), 0u);
    EXPECT_FALSE(space.ContainsKey("k1"));
}

// Entries live in the key space's arena: slots of replaced entries are reused, and an entry the
// caller holds stays whole after the key space is gone.
TEST(KeyValueStorageCollection, EntriesOutliveTheirKeySpaceAndReuseSlots) {
    auto space = std::make_unique<KeyValueStorageCollection>();
    const SingleValue* first = space->SetValue("a", 1).get();
    space->SetValue("a", 2);  // a's first entry is released
    EXPECT_EQ(space->SetValue("b", 3).get(), first);
    const std::vector<Value> items = {Value(1), Value(std::string(300, 'x'))};
    std::shared_ptr<ListValue> kept = space->SetList("l", items);
    std::shared_ptr<SingleValue> single = space->TryGetKeyValue<SingleValue>("b");
    for (int i = 0; i < 50000; ++i) space->SetValue(KeyOf(static_cast<unsigned>(i)), i);
    space.reset();
    EXPECT_FALSE(kept->IsAttached());
    EXPECT_EQ(kept->Count(), 2u);
    EXPECT_EQ(kept->At(1), Value(std::string(300, 'x')));
    EXPECT_TRUE(single->Get().Equals(3));

    // Blocks of every size hand out aligned, distinct slots.
    EntryArena arena;
    std::vector<void*> slots;
    for (size_t size = 1; size <= EntryArena::MaxSize; size += 7) slots.push_back(arena.Allocate(size));
    for (int i = 0; i < 20000; ++i) slots.push_back(arena.Allocate(160));
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
    for (void* slot : slots) EXPECT_EQ(reinterpret_cast<uintptr_t>(slot) % EntryArena::Granule, 0u);
}

TEST(KeyValueStorageCollection, EnumeratesInOrdinalByteOrder) {
    KeyValueStorageCollection space;
    for (const char* key : {"b", "B", "a", "\xC3\xA9", "", "ab", "a b"}) space.SetValue(key, 1);
    EXPECT_EQ(space.Keys(), (std::vector<std::string>{"", "B", "a", "a b", "ab", "b", "\xC3\xA9"}));
}

}  // namespace
}  // namespace Tavlin::Core::Storage
