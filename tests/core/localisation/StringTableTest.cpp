/*
 * Tests string lookup, table loading, number and timer formatting, and the choice of language, on
 * small table files written into a temporary folder. The usual order is to write the files, build
 * the app root with makeTable, and then call Init, which picks a language and loads its table. The
 * choice takes the stored setting first, then the device's language, then the first definition.
 * Loaded tables merge into one dictionary, which a change of language empties. Failures to load or
 * format are written to the engine log, so the tests read the log as well as the results.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/localisation/LocalisationFixture.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Log.h"

namespace {

using namespace std::chrono_literals;
using engine::Log;

class StringTableTest : public hftest::LocalisationFixture {};

TEST_F(StringTableTest, LookupUpperCasesAndTrimsButAMissingIdComesBackAsPassed) {
    writeResource("Strings/en", table({{"PLAY_BUTTON", "Play"}, {"TXT_OK", "OK"}}));
    StringTable& strings = makeTable();
    strings.Init();

    struct Case {
        std::string_view id;
        std::string_view expected;
        bool contained;
    };
    // The fourth id is wrapped in a no-break space and an ideographic space, so trimming has to
    // know Unicode blanks and not just the ASCII ones. A miss returns the text untouched, trailing
    // blank and lower case included. "PLAY" shows that the start of a stored id is not a match.
    const Case cases[] = {
        {"PLAY_BUTTON", "Play", true},
        {" play_button ", "Play", true},
        {"\tPlay_Button\n", "Play", true},
        {"\u00a0txt_ok\u3000", "OK", true},
        {"missing_id ", "missing_id ", false},
        {"", "", false},
        {"   ", "   ", false},
        {"PLAY", "PLAY", false},
    };
    // The three calls share one idea of a match, so each id goes through all of them.
    for (const Case& c : cases) {
        EXPECT_EQ(strings.Translate(c.id), c.expected) << "[" << c.id << "]";
        EXPECT_EQ(strings.GetTranslationForLabel(c.id), c.expected) << "[" << c.id << "]";
        EXPECT_EQ(strings.ContainsTranslation(c.id), c.contained) << "[" << c.id << "]";
    }
    // The conversion only upper-cases and the leading blank stays. Trimming is a separate step of
    // the lookup.
    EXPECT_EQ(StringTable::GetConvertedName(" play_button"), " PLAY_BUTTON");
    EXPECT_EQ(StringTable::GetConvertedName(""), "");
}

TEST_F(StringTableTest, LoadingFiltersByPlatformAndTheLaterEntryWins) {
    // The strings element may sit below another root and beside other elements, and an entry may
    // be nested in a group. The platform child must be present, though it may be empty.
    writeResource("Strings/en", R"(<?xml version="1.0"?>
<root><meta/><strings>
  <entry><platform>IOS</platform><name>ONLY_IOS</name><value>no</value></entry>
  <entry><platform>IOS,ANDROID</platform><name>BOTH</name><value>yes</value></entry>
  <entry><platform>android</platform><name>LOWER</name><value>no</value></entry>
  <entry><platform/><name>TWICE</name><value>first</value></entry>
  <group><entry><platform></platform><name>TWICE</name><value>second</value></entry></group>
  <entry><platform></platform><name>MARKUP</name><value>Fish &amp; <b>chips</b> &#233;</value></entry>
  <entry><platform></platform><name> SPACED </name><value>kept</value></entry>
  <entry><platform></platform><name>BLANKS</name><value>  two  </value></entry>
  <entry><name>NO_PLATFORM</name><value>skipped</value></entry>
</strings></root>)");
    StringTable& strings = makeTable();
    strings.Init();

    EXPECT_EQ(strings.Translate("ONLY_IOS"), "ONLY_IOS");
    EXPECT_EQ(strings.Translate("BOTH"), "yes");
    EXPECT_EQ(strings.Translate("LOWER"), "LOWER");
    EXPECT_EQ(strings.Translate("TWICE"), "second");
    // Markup inside a value loses its tags but keeps their text, and the character reference
    // &#233; is decoded to the letter.
    EXPECT_EQ(strings.Translate("MARKUP"), "Fish & chips \u00e9");
    // Values are stored as written; only the id passed to a lookup is trimmed.
    EXPECT_EQ(strings.Translate("BLANKS"), "  two  ");
    EXPECT_EQ(strings.Translate("NO_PLATFORM"), "NO_PLATFORM");
    // The blanks of a name are part of its key, and lookups trim theirs away.
    EXPECT_FALSE(strings.ContainsTranslation(" SPACED "));
    // Nine rows leave five keys: ONLY_IOS, LOWER and NO_PLATFORM are skipped, and the two TWICE
    // rows share one key.
    EXPECT_EQ(strings.EntryCount(), 5u);
    EXPECT_TRUE(Log::contains("Loaded 5 entries from the string table."));

    struct Case {
        std::string_view platform;
        bool valid;
    };
    // An empty text fits, and ANDROID may stand beside other names. The comparison is
    // case-sensitive, so "Android" is refused.
    for (const Case& c : {Case{"", true}, Case{"ANDROID", true}, Case{"IOS ANDROID", true},
                          Case{"IOS", false}, Case{"Android", false}, Case{"AMAZON", false}})
        EXPECT_EQ(StringTable::IsValidPlatform(c.platform), c.valid) << c.platform;
}

TEST_F(StringTableTest, BrokenTablesAreLoggedAndChangeNothing) {
    // Init loads this entry, which gives the failing loads below something they must leave in
    // place.
    writeResource("Strings/en", table({{"KEEP", "kept"}}));
    writeResource("none", "<?xml version=\"1.0\"?><other><entry/></other>");
    writeResource("two",
                  "<r><strings><entry><platform/><name>A</name><value>1</value></entry></strings>"
                  "<strings><entry><platform/><name>B</name><value>2</value></entry></strings></r>");
    // The text ends before its tags are closed, so it does not parse.
    writeResource("broken", "<strings><entry>");
    StringTable& strings = makeTable();
    strings.Init();

    EXPECT_FALSE(strings.LoadStringTable("missing"));
    EXPECT_TRUE(Log::contains("Loading string table: missing"));
    EXPECT_TRUE(Log::contains("String table does not exist!"));
    EXPECT_FALSE(strings.LoadStringTable("none"));
    EXPECT_TRUE(Log::contains("No 'strings' node in the file!"));
    EXPECT_FALSE(strings.LoadStringTable("broken"));
    // Still just KEEP after three failed loads.
    EXPECT_EQ(strings.EntryCount(), 1u);

    // A second strings element is logged but is not a failure: the call returns true and reads the
    // first one only, so A is found and B is not.
    EXPECT_TRUE(strings.LoadStringTable("two"));
    EXPECT_TRUE(Log::contains("More than one 'strings' node in the file!"));
    EXPECT_EQ(strings.Translate("A"), "1");
    EXPECT_EQ(strings.Translate("B"), "B");
    // Merged on top of what was there; the count is of the whole dictionary.
    EXPECT_EQ(strings.Translate("KEEP"), "kept");
    EXPECT_TRUE(Log::contains("Loaded 2 entries from the string table."));
}

TEST_F(StringTableTest, AMissingTableLeavesEveryIdTranslatingToItself) {
    StringTable& strings = makeTable();
    strings.Init();
    EXPECT_TRUE(Log::contains("String table does not exist!"));
    // The chosen language stands even though its table could not be loaded.
    EXPECT_EQ(strings.CurrentLangaugeDefinition().cultureID, "en-US");
    EXPECT_EQ(strings.Translate("TXT_OK"), "TXT_OK");
}

TEST_F(StringTableTest, TranslateWithParameterFormatsOrFallsBackToTheFormatText) {
    writeResource(
        "Strings/en",
        table({{"COINS", "{0} coins"}, {"TWO", "{0} of {1}"}, {"PLAIN", "no slot"}, {"MONEY", "{0:N0}!"}}));
    StringTable& strings = makeTable();
    strings.Init();

    EXPECT_EQ(strings.TranslateWithParameter("coins", 25), "25 coins");
    EXPECT_EQ(strings.TranslateWithParameter("COINS", "many"), "many coins");
    // A parameter that the format does not use is no error.
    EXPECT_EQ(strings.TranslateWithParameter("PLAIN", 3), "no slot");
    EXPECT_EQ(strings.TranslateWithParameter("MONEY", 12345), "12,345!");
    // An unknown id comes back as passed and then serves as the format itself, so its own {0} is
    // filled with 7.
    EXPECT_EQ(strings.TranslateWithParameter("UNKNOWN {0}", 7), "UNKNOWN 7");

    // {1} has no argument here, so formatting fails. The caller gets the raw format text instead
    // of an exception, and the log names the id, the format and the parameter.
    EXPECT_EQ(strings.TranslateWithParameter("TWO", 4), "{0} of {1}");
    EXPECT_TRUE(
        Log::contains("Exception while formatting string id: TWO, format string: {0} of {1}, parameter: 4"));
}

// The timer starts at the largest unit that is not zero and writes the following units, zeros
// included, until the count is reached. Spans below one second, zero and negative spans give an
// empty text.
TEST_F(StringTableTest, FormatTimerWritesTheLargestUnitsFirst) {
    writeResource("Strings/en", table({{"TXT_WEEK_TIMER_FORMAT", "{0}w"},
                                       {"TXT_DAY_TIMER_FORMAT", "{0}d"},
                                       {"TXT_HOUR_TIMER_FORMAT", "{0}h"},
                                       {"TXT_MINUTE_TIMER_FORMAT", "{0}m"},
                                       {"TXT_SECOND_TIMER_FORMAT", "{0}s"}}));
    StringTable& strings = makeTable();
    strings.Init();

    struct Case {
        StringTable::TimeSpan span;
        int units;
        std::string_view expected;
    };
    // 24h + 5min with two units gives "1d 0h": the zero hours use up the second unit and the
    // minutes are cut off. A week with five units ends exactly at the seconds, so nothing trails.
    // A count of 0 or -1 is never reached, so the units run down to the seconds and a separator
    // follows the last one, as in "3h 0m 5s ".
    const Case cases[] = {
        {0s, 2, ""},
        {0s, 0, ""},
        {999ms, 3, ""},
        {-5min, 2, ""},
        {24h + 5min, 2, "1d 0h"},
        {3h + 4min + 5s, 2, "3h 4m"},
        {24h * 8 + 2h, 3, "1w 1d 2h"},
        {24h * 9 + 3h, 2, "1w 2d"},
        {20s, 1, "20s"},
        // Running out of units before the count leaves the separator in place.
        {20s, 2, "20s "},
        {3h + 4min + 5s, 0, "3h 4m 5s "},
        {3h + 5s, -1, "3h 0m 5s "},
        {24h * 7, 5, "1w 0d 0h 0m 0s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strings.FormatTimer(c.span, c.units), c.expected)
            << c.span.count() << " ticks, " << c.units << " units";

    // An entry of zero counts as not valid but can still write its text, like the "0h" inside "1d
    // 0h".
    const StringTable::TimeEntry entry{&strings, "TXT_DAY_TIMER_FORMAT", 0};
    EXPECT_FALSE(entry.IsValid());
    EXPECT_EQ(entry.GetText(), "0d");
}

TEST_F(StringTableTest, NumberFormatsFollowTheCulture) {
    struct Case {
        std::int32_t number;
        std::string_view culture;
        std::string_view expected;
    };
    // The lowest 32-bit value has no positive counterpart in that type, so the sign cannot be
    // handled by negating in 32 bits. It is written as a subtraction because 2147483648 does not
    // fit an int. The culture is compared without regard to case, as "DE-de" shows, and an empty
    // one groups with commas.
    const Case cases[] = {
        {1234, "en-US", "1,234"},
        {1234, "de-DE", "1.234"},
        {1234, "fr-FR", "1 234"},
        {1234567, "ru-RU", "1 234 567"},
        {1234567, "es-ES", "1.234.567"},
        {1234567, "pt-BR", "1.234.567"},
        {1234567, "ja-JP", "1,234,567"},
        {-1234567, "en-US", "-1,234,567"},
        {0, "en-US", "0"},
        {999, "de-DE", "999"},
        {2147483647, "en-US", "2,147,483,647"},
        {-2147483647 - 1, "de-DE", "-2.147.483.648"},
        {1234, "DE-de", "1.234"},
        {1234, "", "1,234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringTable::FormatInterger(c.number, c.culture), c.expected)
            << c.number << " " << c.culture;
    // Has to come before the unknown cultures below, because the log keeps their messages. It
    // shows that the empty culture is accepted silently.
    EXPECT_FALSE(Log::contains("Invalid cultural ID"));

    EXPECT_EQ(StringTable::FormatInterger(1234, "xx-YY"), "1,234");
    EXPECT_TRUE(Log::contains("Invalid cultural ID:xx-YY"));
    // The underscore form is not recognised. The number is still grouped with commas, but the
    // culture is logged as invalid.
    EXPECT_EQ(StringTable::FormatInterger(1234, "en_US"), "1,234");
    EXPECT_TRUE(Log::contains("Invalid cultural ID:en_US"));
}

TEST_F(StringTableTest, CurrencyAndSeparatorFollowTheCurrentLanguage) {
    // No table files are written: separators depend on the language definition, not on loaded
    // strings.
    StringTable& strings = makeTable();
    strings.Init();

    struct Case {
        int index;
        std::string_view separator;
        std::string_view number;
    };
    for (const Case& c : {Case{0, ",", "1,234"}, Case{1, " ", "1 234"}, Case{2, ".", "1.234"}}) {
        strings.SetLanguage(c.index);
        EXPECT_EQ(strings.GetLocalIntergerSpacingCharacter(), c.separator) << c.index;
        EXPECT_EQ(strings.FormatInterger(1234), c.number) << c.index;
        // Currency and plain numbers do not share one rule. German writes 1234 as "1.234" in
        // FormatInterger but as "1,234" here, while French uses a blank in both.
        EXPECT_EQ(strings.FormatCurrency(1234), c.index == 1 ? "1 234" : "1,234") << c.index;
        EXPECT_EQ(strings.FormatCurrency(1234567), c.index == 1 ? "1 234 567" : "1,234,567") << c.index;
    }
    // The loop leaves index 2 selected, which is German.
    EXPECT_EQ(strings.GetLocalLanguageShortCode(), "de");
}

TEST_F(StringTableTest, SwitchingLanguageClearsMergedEntriesAndWraps) {
    writeResource("Strings/en", table({{"TXT_OK", "OK"}}));
    writeResource("Strings/fr", table({{"TXT_OK", "D'accord"}}));
    writeResource("Strings/de", table({{"TXT_OK", "Gut"}}));
    writeResource("brand_en", table({{"BRAND_TITLE", "Sponsor"}}));
    StringTable& strings = makeTable();
    strings.Init();
    ASSERT_EQ(strings.CurrentLanguageIndex(), 0);

    // Loads on top of the current table, so TXT_OK stays available beside the new id.
    ASSERT_TRUE(strings.LoadStringTable("brand_en"));
    EXPECT_EQ(strings.Translate("BRAND_TITLE"), "Sponsor");
    EXPECT_EQ(strings.Translate("TXT_OK"), "OK");

    // The switch empties the dictionary before it loads the French table, so BRAND_TITLE
    // translates to itself again. Code that merges an extra table has to load it anew after each
    // change of language.
    strings.ToggleLanguage();
    EXPECT_EQ(strings.CurrentLangaugeDefinition().cultureID, "fr-FR");
    EXPECT_EQ(strings.Translate("TXT_OK"), "D'accord");
    EXPECT_EQ(strings.Translate("BRAND_TITLE"), "BRAND_TITLE");

    // Two steps from index 1 go to 2 and then wrap to 0, as there are three definitions.
    strings.ToggleLanguage();
    strings.ToggleLanguage();
    EXPECT_EQ(strings.CurrentLanguageIndex(), 0);
    EXPECT_EQ(strings.Translate("TXT_OK"), "OK");

    // A definition from outside the array: the toggle goes to index 1.
    const StringTable::LanguageDefinitons outside{engine::SystemLanguage::German, "de", "de-AT", ""};
    // The definition is used although it is not in the array: its table name still loads the
    // German file, while the index reads -1.
    strings.SetLanguageByLanguageDefinition(outside);
    EXPECT_EQ(strings.CurrentLanguageIndex(), -1);
    EXPECT_EQ(strings.Translate("TXT_OK"), "Gut");
    // The separator comes from the de-AT culture of the outside definition; de-DE would give
    // "1.234".
    EXPECT_EQ(strings.FormatInterger(1234), "1 234");
    strings.ToggleLanguage();
    EXPECT_EQ(strings.CurrentLanguageIndex(), 1);

    // A definition taken from the array gets its own index back.
    strings.SetLanguageByLanguageDefinition(strings.languageDefinitions[2]);
    EXPECT_EQ(strings.CurrentLanguageIndex(), 2);
    EXPECT_EQ(strings.Translate("TXT_OK"), "Gut");
}

TEST_F(StringTableTest, SavedLanguageIsRestoredOnTheNextStart) {
    writeResource("Strings/fr", table({{"TXT_OK", "D'accord"}}));
    {
        // This reference ends with the block, before the engine is replaced, so the code below
        // cannot use the old table by mistake.
        StringTable& strings = makeTable();
        strings.Init();
        strings.SetLanguage(1);
        strings.SaveLanguageSettings();
        // What is stored is the culture id, not the index.
        EXPECT_EQ(PlayerProfile::GetLocalString(PlayerProfile::LocalId::LANGUAGE), "fr-FR");
    }
    makeEngine(engineConfig());
    // Differs from the stored language on purpose: if the setting were lost, German would be
    // chosen and the test would fail.
    engine::AppInfo::current().systemLanguage = engine::SystemLanguage::German;
    StringTable& strings = makeTable();
    strings.Init();
    EXPECT_EQ(strings.CurrentLangaugeDefinition().cultureID, "fr-FR");
    EXPECT_EQ(strings.Translate("TXT_OK"), "D'accord");
}

}  // namespace

namespace {

class LanguageChoiceTest : public hftest::LocalisationFixture {};

// Each case is one start of the game with its own definitions, stored setting, system language and
// device text.
TEST_F(LanguageChoiceTest, StoredSettingThenDeviceLanguageThenTheFirstDefinition) {
    using engine::SystemLanguage;
    using Defs = std::vector<StringTable::LanguageDefinitons>;
    const Defs standard = {
        {SystemLanguage::English, "en", "en-US", ""},   {SystemLanguage::French, "fr", "fr-FR", ""},
        {SystemLanguage::German, "de", "de-DE", ""},    {SystemLanguage::Portuguese, "pt", "pt-BR", ""},
        {SystemLanguage::Russian, "ru", "ru-RU", "ru"},
    };
    const Defs spanishBoth = {
        {SystemLanguage::English, "en", "en-US", ""},
        {SystemLanguage::Spanish, "es", "es-ES", ""},
        {SystemLanguage::Spanish, "mx", "es-MX", ""},
    };
    const Defs spainOnly = {
        {SystemLanguage::English, "en", "en-US", ""},
        {SystemLanguage::Spanish, "es", "es-ES", ""},
    };
    const Defs overrides = {
        {SystemLanguage::English, "en", "en-US", ""},
        {SystemLanguage::ChineseTraditional, "tw", "zh-TW", "zh"},
    };
    // The definition lists are held by pointer, so they must outlive the cases.
    struct Case {
        const char* what;
        const Defs* definitions;
        const char* stored;  // null: no LANGUAGE key
        SystemLanguage system;
        const char* device;
        const char* expected;
    };
    // For Spanish the region decides: "es" and "es-ES" pick es-ES, while "es-US" picks es-MX.
    // Where es-MX is not defined, "es-AR" goes to the first definition and not to es-ES. With an
    // unknown system language the device text is matched as a whole: "pt" finds pt-BR through the
    // first part of its culture id, but "pt-PT" finds nothing and ends at en-US.
    const Case cases[] = {
        {"stored beats the device", &standard, "fr-FR", SystemLanguage::German, "de", "fr-FR"},
        // A stored language that matches no definition reads as English, not as the device's.
        {"stored without a match", &standard, "it-IT", SystemLanguage::German, "de", "en-US"},
        {"stored compares exactly", &standard, "FR-fr", SystemLanguage::German, "de", "en-US"},
        {"device language", &standard, nullptr, SystemLanguage::Russian, "ru", "ru-RU"},
        {"no definition for it", &standard, nullptr, SystemLanguage::Dutch, "nl", "en-US"},
        {"spain", &spanishBoth, nullptr, SystemLanguage::Spanish, "es", "es-ES"},
        {"spain with region", &spanishBoth, nullptr, SystemLanguage::Spanish, "es-ES", "es-ES"},
        {"mexico", &spanishBoth, nullptr, SystemLanguage::Spanish, "es-MX", "es-MX"},
        {"united states", &spanishBoth, nullptr, SystemLanguage::Spanish, "es-US", "es-MX"},
        {"argentina without its table", &spainOnly, nullptr, SystemLanguage::Spanish, "es-AR", "en-US"},
        {"unknown by culture base", &standard, nullptr, SystemLanguage::Unknown, "pt", "pt-BR"},
        {"unknown by override", &overrides, nullptr, SystemLanguage::Unknown, "zh", "zh-TW"},
        {"unknown with region", &standard, nullptr, SystemLanguage::Unknown, "pt-PT", "en-US"},
        {"unknown without a match", &standard, nullptr, SystemLanguage::Unknown, "xx", "en-US"},
    };
    for (const Case& c : cases) {
        // Has to come first in each round, since a new engine resets the device text. The cases
        // without a stored language also rely on values set by earlier cases being gone.
        makeEngine(engineConfig());
        if (c.stored) PlayerProfile::SetLocalString(PlayerProfile::LocalId::LANGUAGE, c.stored);
        engine::AppInfo::current().systemLanguage = c.system;
        setDeviceLanguage(c.device);
        StringTable& strings = makeTable();
        // Replaces the three definitions from makeTable before Init chooses among them.
        strings.languageDefinitions = *c.definitions;
        strings.Init();
        EXPECT_EQ(strings.CurrentLangaugeDefinition().cultureID, c.expected) << c.what;
    }
}

TEST_F(LanguageChoiceTest, LogsTheSystemLanguageAndTheChoice) {
    engine::AppInfo::current().systemLanguage = engine::SystemLanguage::German;
    setDeviceLanguage("de");
    StringTable& strings = makeTable();
    strings.Init();
    // These texts are matched letter by letter, including the spelling and the missing blank
    // before "de-DE", so a change to the messages has to be made here as well.
    EXPECT_TRUE(Log::contains("STRING TABLE: current system langugage: German"));
    EXPECT_TRUE(Log::contains("STRING TABLE: SET LANGUAGE TOde-DE"));
    EXPECT_TRUE(Log::contains("Loading string table: Strings/de"));
}

}  // namespace

namespace {

TEST_F(LanguageChoiceTest, TheDeviceTextDefaultsToTheSystemLanguageCode) {
    engine::AppInfo::current().systemLanguage = engine::SystemLanguage::ChineseTraditional;
    EXPECT_EQ(hf::deviceLanguageText(), "zh-TW");
    setDeviceLanguage("es-MX");
    EXPECT_EQ(hf::deviceLanguageText(), "es-MX");
    // A new engine drops the source set above and returns to its default language. As SetUp makes
    // an engine for each test, a device text does not leak from one test into the next.
    makeEngine(engineConfig());
    EXPECT_EQ(hf::deviceLanguageText(), "en");
}

}  // namespace
