/*
 * Checks three places where shown text depends on the language: LocalizedFontManager swaps the
 * fonts of sprite texts, TranslateCanvasText fills a canvas text from its object's name, and
 * StringExtensions looks up ids and formats numbers and times. They draw on the app root's
 * StringTable, whose language definitions and resources have to be in place before Init. The font
 * manager swaps the texts that are live when it starts, then handles others as they wake until it
 * is detached.
 */
#include <gtest/gtest.h>

#include "core/localisation/LocalisationFixture.h"
#include "core/localisation/LocalizedFontManager.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/TranslateCanvasText.h"
#include "engine/Log.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/canvas/Text.h"

namespace {

using engine::Log;
using engine::SpriteText;
using engine::SystemLanguage;

class FontManagerTest : public hftest::LocalisationFixture {
  protected:
    // The app root's table with Russian as its only language, and a font manager for Russian.
    LocalizedFontManager& makeManager(SystemLanguage current = SystemLanguage::Russian) {
        StringTable& strings = makeTable();
        // As the only definition, this becomes the current language. Passing English instead
        // yields a manager with nothing to change.
        strings.languageDefinitions = {{current, "ru", "ru-RU", ""}};
        strings.Init();
        engine::GameObject& object = engine::GameObject::create("fontManager");
        // The object stays inactive so that each test decides when the manager starts. Direct
        // calls such as ChangeText work without that.
        object.setActive(false);
        auto& manager = object.addComponent<LocalizedFontManager>();
        // After the old font, the new font and its material come a factor for the character size
        // and the new character and line spacing: a size of 10 becomes 12, while the spacings are
        // simply replaced.
        manager.fonts = {{"latin", "cyrillic", "cyrillic_mat", 1.2f, 0.5f, 2.0f}};
        return manager;
    }
    static SpriteText& makeText(std::string name, std::string font, bool active = true) {
        engine::GameObject& object = engine::GameObject::create(std::move(name));
        // A text can be swapped the moment it wakes, so it sleeps until its font and size are set;
        // otherwise the manager would look at the wrong font name.
        object.setActive(false);
        auto& text = object.addComponent<SpriteText>();
        text.fontName = std::move(font);
        text.characterSize = 10.0f;
        if (active) object.setActive(true);
        return text;
    }
};

TEST_F(FontManagerTest, AListedFontIsSwappedOnce) {
    LocalizedFontManager& manager = makeManager();
    SpriteText& text = makeText("txt_title", "latin");
    SpriteText& other = makeText("txt_other", "serif");
    ASSERT_TRUE(manager.ShouldChangeFont());

    manager.ChangeText(text);
    EXPECT_EQ(text.fontName, "cyrillic");
    EXPECT_EQ(text.fontMaterial, "cyrillic_mat");
    EXPECT_EQ(text.characterSize, 10.0f * 1.2f);
    EXPECT_EQ(text.characterSpacing, 0.5f);
    EXPECT_EQ(text.lineSpacing, 2.0f);

    // The text now uses cyrillic, which is not listed as a font to replace, so further calls pass
    // it by. Scaling it again would have given 14.4 instead of 12.
    manager.ChangeText(text);
    manager.ChangeAllFonts();
    EXPECT_EQ(text.characterSize, 10.0f * 1.2f);
    EXPECT_EQ(text.fontName, "cyrillic");
    EXPECT_EQ(other.fontName, "serif");
    EXPECT_EQ(other.characterSize, 10.0f);

    // A new font that is itself listed is swapped again.
    manager.fonts.push_back({"cyrillic", "cyrillic_bold", "bold_mat", 2.0f, 1.0f, 1.0f});
    EXPECT_EQ(manager.FindFont("cyrillic"), &manager.fonts[1]);
    EXPECT_EQ(manager.FindFont("serif"), nullptr);
    // The size goes from 12 to 24, which shows that the font name alone decides and that a text is
    // not marked as done after its first swap.
    manager.ChangeText(text);
    EXPECT_EQ(text.fontName, "cyrillic_bold");
    EXPECT_EQ(text.characterSize, 10.0f * 1.2f * 2.0f);
}

TEST_F(FontManagerTest, StartSwapsLiveTextsAndFollowsTextsAsTheyWake) {
    LocalizedFontManager& manager = makeManager();
    SpriteText& early = makeText("early", "latin");
    SpriteText& sleeping = makeText("sleeping", "latin", false);
    SpriteText& ignored = makeText("ignored", "latin", false);
    ignored.ignoreWakeEvent = true;

    manager.gameObject().setActive(true);
    // The manager does its work when it starts, which needs a frame after activation: it swaps the
    // live texts and then listens for waking ones.
    runFrames(1);
    EXPECT_TRUE(manager.attached());
    EXPECT_EQ(early.fontName, "cyrillic");
    // Not woken yet: left to the wake event.
    EXPECT_EQ(sleeping.fontName, "latin");

    sleeping.gameObject().setActive(true);
    ignored.gameObject().setActive(true);
    SpriteText& late = makeText("late", "latin");
    // No frame has run since these texts woke, so the swap happens within the wake event itself.
    EXPECT_EQ(sleeping.fontName, "cyrillic");
    EXPECT_EQ(sleeping.characterSize, 10.0f * 1.2f);
    EXPECT_EQ(late.fontName, "cyrillic");
    EXPECT_EQ(ignored.fontName, "latin");

    manager.DetachFontChange();
    // The second call finds nothing attached and has to leave things as they are.
    manager.DetachFontChange();
    EXPECT_FALSE(manager.attached());
    EXPECT_EQ(makeText("after", "latin").fontName, "latin");
    // Detaching undoes nothing.
    EXPECT_EQ(late.fontName, "cyrillic");
}

TEST_F(FontManagerTest, OtherLanguagesLeaveFontsAlone) {
    LocalizedFontManager& manager = makeManager(SystemLanguage::English);
    SpriteText& text = makeText("txt_title", "latin");
    manager.gameObject().setActive(true);
    runFrames(1);
    EXPECT_FALSE(manager.ShouldChangeFont());
    EXPECT_FALSE(manager.attached());
    EXPECT_EQ(text.fontName, "latin");

    // Calling these by hand makes no difference, because the current language needs no font change
    // and the manager therefore does not attach.
    manager.AttachFontChange();
    manager.UpdateFontChange();
    EXPECT_FALSE(manager.attached());
}

TEST_F(FontManagerTest, RecursiveSwapCoversTheUiRootOnly) {
    LocalizedFontManager& manager = makeManager();
    engine::GameObject& camera = engine::GameObject::create("GUICamera");
    // The manager's object is left inactive, so no wake event swaps these texts and a change can
    // only come from the recursive call.
    SpriteText& inside = makeText("inside", "latin");
    SpriteText& hidden = makeText("hidden", "latin");
    inside.transform().setParent(&camera.transform());
    hidden.transform().setParent(&inside.transform());
    hidden.gameObject().setActive(false);
    SpriteText& outside = makeText("outside", "latin");

    EXPECT_EQ(manager.GetUIScene(), &camera);
    manager.RecursivelyChangeFont();
    EXPECT_EQ(inside.fontName, "cyrillic");
    // The walk goes through every level and takes in inactive objects, which have had no chance to
    // be swapped on waking.
    EXPECT_EQ(hidden.fontName, "cyrillic");
    EXPECT_EQ(outside.fontName, "latin");
}

class CanvasTextTest : public hftest::LocalisationFixture {};

TEST_F(CanvasTextTest, TranslatesByObjectNameAndDropsTheColourTag) {
    // In TXT_ODD the closing bracket comes before the opening one, so there is no complete tag to
    // cut and the text has to pass through unchanged.
    writeResource("Strings/en",
                  table({{"TXT_PLAY", "[#ff0000]Play"}, {"TXT_QUIT", "Quit"}, {"TXT_ODD", "a]b[#c"}}));
    StringTable& strings = makeTable();
    strings.Init();

    struct Case {
        std::string name;
        std::string expected;
    };
    for (const Case& c : {Case{"txt_play", "Play"}, Case{"TXT_QUIT", "Quit"}, Case{"txt_odd", "a]b[#c"},
                          Case{"txt_missing", "before"}}) {
        engine::GameObject& object = engine::GameObject::create(c.name);
        // Text and translator are both in place before the object wakes, so "before" can only
        // survive if no translation was found.
        object.setActive(false);
        object.addComponent<engine::canvas::Text>().setText("before");
        object.addComponent<TranslateCanvasText>();
        object.setActive(true);
        runFrames(1);
        EXPECT_EQ(object.getComponent<engine::canvas::Text>()->text(), c.expected) << c.name;
    }
    EXPECT_TRUE(Log::contains("No translation found for txt_missing in English"));
    // An opening tag is removed from the middle of a text as well, while the closing [-] stays.
    EXPECT_EQ(TranslateCanvasText::StripColourTag("Go [#00ff00]now[-]"), "Go now[-]");
}

class StringExtensionsTest : public hftest::LocalisationFixture {};

TEST_F(StringExtensionsTest, WithoutAnAppRootIdsAndNumbersComeBackPlain) {
    using namespace std::chrono_literals;
    // Without a root there is no string table, so each helper below has to fall back on its plain
    // form.
    ASSERT_EQ(Hollowfield::Instance(), nullptr);
    EXPECT_EQ(StringExtensions::Localize("txt_ok"), "txt_ok");
    EXPECT_EQ(StringExtensions::FormatInterger(1234567), "1234567");
    EXPECT_EQ(StringExtensions::FormatCurrency(1234567), "1234567");
    // The fraction is cut off towards zero; rounding would have given -13.
    EXPECT_EQ(StringExtensions::FormatInterger(-12.9f), "-12");
    EXPECT_EQ(StringExtensions::FormatDistance(1500), "1500m");
    // The unit texts of a timer come from the table, so without one the result is empty and not a
    // bare number.
    EXPECT_EQ(StringExtensions::FormatTimer(3h, 2), "");
    engine::GameObject& label = engine::GameObject::create("TXT_OK");
    label.addComponent<SpriteText>().setText("kept");
    StringExtensions::TranslateRecursively(label);
    EXPECT_EQ(label.getComponent<SpriteText>()->text(), "kept");
}

TEST_F(StringExtensionsTest, GoThroughTheAppRootTable) {
    using namespace std::chrono_literals;
    writeResource("Strings/de", table({{"TXT_OK", "Gut"},
                                       {"TXT_HOUR_TIMER_FORMAT", "{0}Std"},
                                       {"TXT_MINUTE_TIMER_FORMAT", "{0}Min"},
                                       {"TXT_KEEP", "*DO_NOT_TRANSLATE*"},
                                       {"TXT_HIDDEN", "Versteckt"}}));
    StringTable& strings = makeTable();
    strings.Init();
    // Index 2 selects German, the language whose strings were written above.
    strings.SetLanguage(2);

    // Surrounding space and letter case do not matter when an id is looked up.
    EXPECT_EQ(StringExtensions::Localize(" txt_ok"), "Gut");
    EXPECT_EQ(StringExtensions::FormatInterger(1234567), "1.234.567");
    // Currency keeps its commas even in German, where the plain number format groups with dots.
    EXPECT_EQ(StringExtensions::FormatCurrency(1234567), "1,234,567");
    EXPECT_EQ(StringExtensions::FormatInterger(1999.99f), "1.999");
    // The value does not fit a 32-bit int, and converting it directly would be undefined
    // behaviour. It is held at the largest int, 2147483647.
    EXPECT_EQ(StringExtensions::FormatInterger(3e10f), "2.147.483.647");
    EXPECT_EQ(StringExtensions::FormatDistance(12500), "12.500m");
    // The 2 limits the result to two units, so the 9 seconds are dropped.
    EXPECT_EQ(StringExtensions::FormatTimer(2h + 30min + 9s, 2), "2Std 30Min");
    EXPECT_EQ(StringExtensions::Count(std::vector<int>{1, 2, 3}), 3u);

    engine::GameObject& panel = engine::GameObject::create("panel");
    auto child = [&](std::string name, engine::Transform& parent) -> SpriteText& {
        engine::GameObject& object = engine::GameObject::create(std::move(name));
        object.transform().setParent(&parent);
        auto& text = object.addComponent<SpriteText>();
        text.setText("own");
        return text;
    };
    SpriteText& ok = child("txt_ok", panel.transform());
    SpriteText& value = child("value_ok", panel.transform());
    SpriteText& keep = child("TXT_KEEP", ok.transform());
    SpriteText& unknown = child("txt_unknown", ok.transform());
    SpriteText& hidden = child("txt_hidden", unknown.transform());
    // This object is inactive and has no translation, yet the walk still has to pass through it to
    // reach the text below.
    unknown.gameObject().setActive(false);
    StringExtensions::TranslateRecursively(panel);
    EXPECT_EQ(ok.text(), "Gut");
    EXPECT_EQ(value.text(), "own");
    // The table does have an entry for this id, but its special value tells the walk to leave the
    // label's own text alone.
    EXPECT_EQ(keep.text(), "own");
    EXPECT_EQ(unknown.text(), "own");
    EXPECT_EQ(hidden.text(), "Versteckt");
}

}  // namespace
