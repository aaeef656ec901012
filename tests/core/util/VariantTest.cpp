/*
 * Checks a value type that holds one of several kinds, and a dictionary of such values that keeps
 * insertion order. The dictionary tests mix replacing, erasing and copying with lookups, and the
 * value tests cover equality, typed reads and the hints a value keeps about its source type.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/util/Variant.h"

using hf::Variant;
using hf::VariantDict;

namespace {

std::vector<std::string> keysOf(const VariantDict& d) {
    std::vector<std::string> keys;
    for (const auto& e : d) keys.push_back(e.key);
    return keys;
}

TEST(VariantDict, KeepsInsertionOrderAcrossReplaceAndErase) {
    VariantDict d;
    d.set("b", 1);
    d.set("a", 2);
    d.set("c", 3);
    d.set("b", 4);  // replaced in place
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(*d.find("b"), Variant(4));
    EXPECT_TRUE(d.erase("a"));
    EXPECT_FALSE(d.erase("a"));
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"b", "c"}));
    d["z"];  // appends null
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"b", "c", "z"}));
    EXPECT_TRUE(d.find("z")->isNull());
    EXPECT_EQ(d.find("missing"), nullptr);
}

TEST(VariantDict, LargeDictionariesFindEveryKeyThroughEditsAndCopies) {
    VariantDict d;
    for (int i = 0; i < 200; ++i) d.set("k" + std::to_string(i), i);
    // Erasing every third key shifts the entries behind it, so later lookups fail if positions are
    // not kept up to date.
    for (int i = 0; i < 200; i += 3) ASSERT_TRUE(d.erase("k" + std::to_string(i)));
    d.set("k1", -1);
    VariantDict copy = d;
    // Changing the copy must leave the original alone, which the check for "extra" below confirms.
    copy.set("extra", 0);
    for (const VariantDict* dict : {&d, &copy}) {
        for (int i = 0; i < 200; ++i) {
            const Variant* v = dict->find("k" + std::to_string(i));
            if (i % 3 == 0) {
                EXPECT_EQ(v, nullptr) << i;
            } else {
                ASSERT_NE(v, nullptr) << i;
                EXPECT_EQ(v->asInt(), i == 1 ? -1 : i);
            }
        }
    }
    EXPECT_FALSE(d.contains("extra"));
    // k0 was erased, so k1 is now first, and replacing its value did not move it.
    EXPECT_EQ(d.at(0).key, "k1");
    EXPECT_EQ(copy.size(), d.size() + 1);
}

TEST(Variant, EqualityNeedsSameKindValueAndOrder) {
    EXPECT_NE(Variant(1), Variant(1.0));
    EXPECT_NE(Variant(0), Variant(false));
    EXPECT_NE(Variant(""), Variant());
    EXPECT_EQ(Variant(0.5f), Variant(0.5));  // the float hint is only a writing detail
    EXPECT_NE(Variant::dict({{"a", 1}, {"b", 2}}), Variant::dict({{"b", 2}, {"a", 1}}));
    EXPECT_EQ(Variant::list({1, "x", nullptr}), Variant::list({1, "x", nullptr}));
}

// getNumber() accepts integers and doubles, while getInt() does not convert a double. A read of
// the wrong kind gives nullopt or a null pointer.
TEST(Variant, UncheckedReadsGiveNothingForOtherKinds) {
    const Variant i(7), d(2.5), s("t");
    EXPECT_EQ(i.getNumber(), 7.0);
    EXPECT_EQ(d.getNumber(), 2.5);
    EXPECT_EQ(s.getNumber(), std::nullopt);
    EXPECT_EQ(d.getInt(), std::nullopt);
    EXPECT_EQ(i.getString(), nullptr);
    EXPECT_EQ(*s.getString(), "t");
    EXPECT_TRUE(Variant(1.0f).singlePrecision());
    EXPECT_FALSE(Variant(1.0).singlePrecision());
    Variant copy = Variant(1.0f);
    EXPECT_TRUE(copy.singlePrecision());
    // Copying keeps the single-precision hint, but assigning a double clears it.
    copy = 2.0;
    EXPECT_FALSE(copy.singlePrecision());
    EXPECT_TRUE(Variant(7).from32BitInt());
    EXPECT_TRUE(Variant(std::int16_t{7}).from32BitInt());
    // The hint follows the source type, not the size of the value: 7 fits in 32 bits, yet int64
    // and unsigned sources do not set it. Equality ignores this hint.
    EXPECT_FALSE(Variant(std::int64_t{7}).from32BitInt());
    EXPECT_FALSE(Variant(7u).from32BitInt());
    EXPECT_EQ(Variant(7), Variant(std::int64_t{7}));
}

}  // namespace
