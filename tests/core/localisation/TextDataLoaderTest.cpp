/*
 * Tests how credits text is located, parsed and filtered, on XML written into a temporary
 * resources folder. Constructing a loader already loads a file, English or the one for the
 * device's language, so files and device language must be in place first. SetLanguage and
 * LoadTextData read another file later. A successful load replaces the entries, and a failed one
 * keeps them.
 */
#include <gtest/gtest.h>

#include "core/localisation/LocalisationFixture.h"
#include "core/localisation/TextDataLoader.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"

namespace {

using engine::Log;
using engine::SystemLanguage;

class TextDataLoaderTest : public hftest::LocalisationFixture {
  protected:
    // The text goes in without escaping, so a test can pass entities and markup through to the
    // parser. Anything in extra lands inside the entry, which is how tags are added. The fixed
    // numbers are the ones that the field checks below expect.
    static std::string entry(std::string_view text, std::string_view extra = {},
                             std::string_view colour = "1,1,1,1") {
        return "<entry><text_string>" + std::string(text) +
               "</text_string><font_name>body</font_name><colour>" + std::string(colour) +
               "</colour><text_scale>0.8</text_scale><icon_pre_fix_name>none</icon_pre_fix_name>"
               "<spacing_prefix_hd>4</spacing_prefix_hd><spacing_suffix_hd>6.5</spacing_suffix_hd>"
               "<spacing_prefix_sd>2</spacing_prefix_sd><spacing_suffix_sd>3</spacing_suffix_sd>" +
               std::string(extra) + "</entry>";
    }
    // The loader looks for this element name; a file with another root is refused.
    static std::string file(std::string_view body) {
        return "<?xml version=\"1.0\"?><credits_text_data_entries>" + std::string(body) +
               "</credits_text_data_entries>";
    }
    // Reduces the entries to their texts, so one comparison covers both which entries were kept
    // and their order.
    static std::vector<std::string> texts(const TextDataLoader& loader) {
        std::vector<std::string> out;
        for (const auto& e : loader.TextEntries) out.push_back(e.textString);
        return out;
    }
};

TEST_F(TextDataLoaderTest, FileNameFollowsTheDeviceLanguageWhenTranslated) {
    // The only entry of each file is its own language word, so the text read back tells which file
    // was loaded.
    for (std::string_view word : {"english", "german", "french", "spanish"})
        writeResource("credits_" + std::string(word) + "_list", file(entry(word)));

    struct Case {
        SystemLanguage device;
        bool translated;
        std::string_view expected;
    };
    // Dutch and Unknown have no file word of their own and use the English one. Without
    // translation the device language is ignored, so German also reads English.
    const Case cases[] = {
        {SystemLanguage::German, true, "german"},   {SystemLanguage::French, true, "french"},
        {SystemLanguage::Spanish, true, "spanish"}, {SystemLanguage::Dutch, true, "english"},
        {SystemLanguage::Unknown, true, "english"}, {SystemLanguage::German, false, "english"},
    };
    for (const Case& c : cases) {
        // Must be set before the loader is built, because the constructor picks the file.
        engine::AppInfo::current().systemLanguage = c.device;
        TextDataLoader loader("credits", "list", c.translated);
        ASSERT_EQ(loader.TextEntries.size(), 1u) << engine::name(c.device);
        EXPECT_EQ(loader.TextEntries[0].textString, c.expected) << engine::name(c.device);
    }

    TextDataLoader loader("credits", "list", false);
    EXPECT_EQ(loader.SelectTags, std::vector<std::string>{"GOOGLE_PLAY"});
    // The name is the prefix, the language word and the suffix joined by underscores.
    EXPECT_EQ(loader.GetTextDataFileName(SystemLanguage::Italian), "credits_italian_list");
    EXPECT_EQ(loader.GetTextDataFileName(SystemLanguage::Portuguese), "credits_portuguese_list");
    EXPECT_EQ(loader.GetTextDataFileName(SystemLanguage::Russian), "credits_english_list");
    // An explicit language is honoured even though this loader was built without translation.
    loader.SetLanguage(SystemLanguage::French);
    EXPECT_EQ(texts(loader), std::vector<std::string>{"french"});
}

TEST_F(TextDataLoaderTest, EntriesAreReadInOrderAndFilteredByTag) {
    writeResource(
        "credits_english_list",
        file(entry("Plain") + entry("Empty tags", "<tags></tags>") +
             entry("Both", "<tags>IOS GOOGLE_PLAY</tags>") +
             entry("Other stores", "<tags>AMAZON IOS</tags>") + entry("Lower", "<tags>google_play</tags>") +
             "<group>" + entry("Nested &amp; <b>bold</b>", "", "1,0.5,,1") + "</group>"));
    TextDataLoader loader("credits", "list", false);

    // Entries with no tags or empty tags are kept. "AMAZON IOS" lacks the selected tag and
    // "google_play" has the wrong case, so both are dropped. The entry inside the group is read in
    // its place, with its markup reduced to text.
    EXPECT_EQ(texts(loader), (std::vector<std::string>{"Plain", "Empty tags", "Both", "Nested & bold"}));
    const TextDataLoader::TextEntry& first = loader.TextEntries.front();
    EXPECT_EQ(first.fontName, "body");
    EXPECT_EQ(first.IconPreFixName, "none");
    EXPECT_EQ(first.textScale, 0.8f);
    EXPECT_EQ(first.spacing_prefix_hd, 4.0f);
    EXPECT_EQ(first.spacing_suffix_hd, 6.5f);
    EXPECT_EQ(first.spacing_prefix_sd, 2.0f);
    EXPECT_EQ(first.spacing_suffix_sd, 3.0f);
    // The empty third item of "1,0.5,,1" reads as 0.
    EXPECT_EQ(loader.TextEntries.back().colour, (engine::Color{1.0f, 0.5f, 0.0f, 1.0f}));
}

TEST_F(TextDataLoaderTest, ParsingStepsHandleEmptyAndMalformedItems) {
    // No credits file exists here; the loader is only needed for HasTag, which works on its
    // selected tags.
    TextDataLoader loader("credits", "list", false);
    struct TagCase {
        std::string_view tags;
        bool selected;
    };
    // Tags are whole words separated by blanks, so "GOOGLE_PLAY_X" does not match and a comma does
    // not split. A double blank does no harm.
    for (const TagCase& c :
         {TagCase{"", true}, TagCase{"GOOGLE_PLAY", true}, TagCase{"IOS GOOGLE_PLAY", true},
          TagCase{"IOS AMAZON", false}, TagCase{"GOOGLE_PLAY_X", false}, TagCase{"IOS  GOOGLE_PLAY", true},
          TagCase{"IOS,GOOGLE_PLAY", false}})
        EXPECT_EQ(loader.HasTag(c.tags), c.selected) << "[" << c.tags << "]";

    struct ColourCase {
        std::string_view text;
        std::optional<engine::Color> colour;
    };
    // Four items are needed and a fifth is ignored. An empty item counts as 0 and blanks around a
    // number are allowed, but a word or too few items gives no colour at all.
    const ColourCase colours[] = {
        {"1,0.5,,1", engine::Color{1.0f, 0.5f, 0.0f, 1.0f}},
        {",,,", engine::Color{0.0f, 0.0f, 0.0f, 0.0f}},
        {" 0.25, 1 ,0,1", engine::Color{0.25f, 1.0f, 0.0f, 1.0f}},
        {"1,1,1,1,9", engine::Color{1.0f, 1.0f, 1.0f, 1.0f}},
        {"1,1,1", std::nullopt},
        {"1,red,1,1", std::nullopt},
        {"", std::nullopt},
    };
    for (const ColourCase& c : colours)
        EXPECT_EQ(TextDataLoader::ConvertStringToColour(c.text), c.colour) << c.text;
    EXPECT_EQ(TextDataLoader::ConvertStringToVector4("1,2,3,4"), engine::Vec4(1, 2, 3, 4));
    EXPECT_EQ(TextDataLoader::GetArrayEntries("5,,7", 3), (std::vector<float>{5, 0, 7}));
}

TEST_F(TextDataLoaderTest, AFailedLoadKeepsTheEarlierEntries) {
    // A faulty entry is skipped alone: one has two colour items, the other lacks its number
    // fields, and the good entries around them still load.
    writeResource("credits_english_list",
                  file(entry("Good") + entry("Bad colour", "", "1,1") +
                       "<entry><text_string>No numbers</text_string></entry>" + entry("Also good")));
    writeResource("none", "<?xml version=\"1.0\"?><credits/>");
    writeResource("two", "<r>" + file(entry("First")) + file(entry("Second")) + "</r>");
    TextDataLoader loader("credits", "list", false);
    EXPECT_EQ(texts(loader), (std::vector<std::string>{"Good", "Also good"}));
    EXPECT_TRUE(Log::contains("Loading credits data: credits_english_list"));

    EXPECT_FALSE(loader.LoadTextData("missing"));
    EXPECT_TRUE(Log::contains("Credits data does not exist!"));
    EXPECT_FALSE(loader.LoadTextData("none"));
    EXPECT_TRUE(Log::contains("No 'credits text entry' node in the file!"));
    // Neither the missing file nor the one without the expected element has touched the list.
    EXPECT_EQ(texts(loader), (std::vector<std::string>{"Good", "Also good"}));

    // A second root element is logged but tolerated, and only the first is read. Unlike a string
    // table, the new entries replace the old ones instead of merging.
    EXPECT_TRUE(loader.LoadTextData("two"));
    EXPECT_TRUE(Log::contains("More than one 'credits text entry'' node in the file!"));
    EXPECT_EQ(texts(loader), std::vector<std::string>{"First"});
}

}  // namespace
