/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, for well-formed text and for
 * broken input, and checks that the engine's validity test agrees on which UTF-8 is well formed.
 */
#include <gtest/gtest.h>

#include "core/util/Utf.h"
#include "engine/Utf8.h"

namespace {

// The cases cover sequences of one to four bytes; four-byte ones become surrogate pairs. The text
// with an embedded zero is built with its length, because a plain literal would end at the zero.
TEST(Utf, ConvertsBetweenUtf8AndUtf16) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00e9"},
        {"\xE2\x82\xAC", u"\u20ac"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hf::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(hf::utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
        EXPECT_TRUE(engine::isValidUtf8(c.utf8));
    }
}

// A cut-off sequence counts once, so E2 82 before "a" gives one replacement and keeps the "a". ED
// cannot be followed by A0, so in ED A0 80 each byte is replaced separately.
TEST(Utf, IllFormedInputBecomesOneReplacementPerMaximalSubpart) {
    const std::u16string R = u"\uFFFD";
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\xC3", R},
        {"\xE2\x82"
         "a",
         R + u"a"},
        {"\xF0\x9F\x98", R},
        {"\xC0\xAF", R + R},                  // overlong
        {"\xED\xA0\x80", R + R + R},          // encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\x80x", R + u"x"},
        {"\xFF", R},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hf::utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
        EXPECT_FALSE(engine::isValidUtf8(c.utf8));
    }
    EXPECT_TRUE(engine::isValidUtf8("\xEF\xBF\xBD"));  // a real U+FFFD
}

TEST(Utf, UnpairedSurrogatesInUtf16BecomeReplacements) {
    EXPECT_EQ(hf::utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    EXPECT_EQ(hf::utf16ToUtf8(std::u16string{u'\xDC00', u'a'}),
              "\xEF\xBF\xBD"
              "a");
    // The first D83D is followed by another high surrogate and is replaced; the second pairs with
    // DE00 and becomes U+1F600.
    EXPECT_EQ(hf::utf16ToUtf8(std::u16string{u'\xD83D', u'\xD83D', u'\xDE00'}),
              "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

}  // namespace
