// The authoring form of a campaign's settings: the setup row read from its XML file (each link
// per platform, a missing attribute, a file without exactly one row), the settings taken from it
// with their pictures, and the settings resource read once and kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engagement/BrandIntegrationData.h"
#include "engagement/BrandIntegrationManager.h"
#include "engine/Log.h"
#include "support/BrandCampaign.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using PLATFORM = BrandIntegrationData::PLATFORM;
using Attributes = std::map<std::string, std::string>;

// A complete, valid row that tests use whole or copy and cut down. It holds two ways of naming no
// picture, the word "null" and an empty value.
const Attributes kRow = {
    {"brand_id", "acme-spring"},
    {"body_armour_texture", "vest"},
    {"result_popup_background", "results_bg"},
    {"result_popup_amour_img", "results_armour"},
    {"main_menu_img", "menu_banner"},
    {"main_menu_button_state", "True"},
    {"armory_banner_img", "armoury_banner"},
    {"in_game_banner_img", "null"},
    {"in_game_item_img", ""},
    {"frequency_of_pick_up", "3"},
    {"button_url_android", "https://acme.example.test/offer"},
    {"button_url_ios", "https://acme.example.test/offer-ios"},
    {"main_menu_button_android", "https://acme.example.test/menu"},
    {"main_menu_button_ios", "https://acme.example.test/menu-ios"},
};

// Builds one element from the map, so {"a", "1"} gives <row a="1"/>. Values are not escaped: a
// quote, an ampersand or a less-than sign in one would break the XML.
std::string rowXml(const Attributes& a) {
    std::string row = "<row";
    for (const auto& [name, value] : a) row += " " + name + "=\"" + value + "\"";
    return row + "/>";
}

class BrandAuthoringTest : public EngineFixture {
  protected:
    // The resources path goes into the configuration before the engine is made. The pictures
    // written here are the ones kRow names, so a test only has to add its own setup or settings
    // file.
    void SetUp() override {
        engine::EngineConfig cfg = defaultConfig();
        cfg.resourcesPath = resources.path();
        makeEngine(cfg);
        for (const char* picture : {"vest", "results_bg", "results_armour", "menu_banner", "armoury_banner"})
            write("BrandTest/" + std::string(picture) + ".png", tinyPng(picture));
    }
    void write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path p = resources.path() / name;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before anything reads it. Binary mode keeps the PNG data free of newline translation.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Wraps the body in the root element, writes it over the previous setup file and returns the
    // full path. The body is not checked, so a test can pass no row, two rows or broken markup.
    std::string setupFile(const std::string& body) {
        write("BrandTest/BrandIntegrationSetupData.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BrandIntegration>" + body +
                  "</BrandIntegration>\n");
        return (resources.path() / "BrandTest/BrandIntegrationSetupData.xml").string();
    }

    // Belongs to the fixture object, which googletest builds anew for each test, so every test
    // writes into its own directory object.
    TempDir resources;
};

TEST_F(BrandAuthoringTest, TheSetupRowIsReadWithEachLinkUnderItsPlatform) {
    // Pins the numeric values; MAX comes after the last platform, so it equals the number of
    // platforms.
    EXPECT_EQ(int(PLATFORM::ANDROID), 0);
    EXPECT_EQ(int(PLATFORM::IOS), 1);
    EXPECT_EQ(int(PLATFORM::MAX), 2);
    const BrandIntegrationData data(setupFile(rowXml(kRow)));
    ASSERT_TRUE(data.IsRead());
    EXPECT_EQ(data.brandID, "acme-spring");
    EXPECT_EQ(data.bodyArmourTextureName, "vest");
    EXPECT_EQ(data.resultPopupBackgroundName, "results_bg");
    EXPECT_EQ(data.resultsPopupArmourImageName, "results_armour");
    EXPECT_EQ(data.mainMenuImageName, "menu_banner");
    EXPECT_TRUE(data.mainMenuButtonState);
    EXPECT_EQ(data.armoryBannerImageName, "armoury_banner");
    // At this stage "null" is kept as ordinary text. It turns into a missing picture only when
    // LoadInData loads the textures.
    EXPECT_EQ(data.inGameBannerImageName, "null");
    EXPECT_EQ(data.frequencyOfPickUp, 3);
    const BrandIntegrationData::URLs results = {{PLATFORM::ANDROID, "https://acme.example.test/offer"},
                                                {PLATFORM::IOS, "https://acme.example.test/offer-ios"}};
    const BrandIntegrationData::URLs menu = {{PLATFORM::ANDROID, "https://acme.example.test/menu"},
                                             {PLATFORM::IOS, "https://acme.example.test/menu-ios"}};
    EXPECT_EQ(data.buttonURL, results);
    EXPECT_EQ(data.mainMenuButtonURL, menu);
    BrandIntegrationData::URLs other;
    // The name is a prefix: the links come from main_menu_button_android and main_menu_button_ios,
    // each stored under its platform.
    data.GetURL("main_menu_button", other);
    EXPECT_EQ(other, menu);
}

TEST_F(BrandAuthoringTest, AMissingAttributeReadsEmptyWithAWarningAndTheRestStands) {
    struct Case {
        const char* attribute;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*check)(const BrandIntegrationData&);
    };
    const Case cases[] = {
        {"frequency_of_pick_up", [](const BrandIntegrationData& d) { EXPECT_EQ(d.frequencyOfPickUp, 0); }},
        {"main_menu_button_state",
         [](const BrandIntegrationData& d) { EXPECT_FALSE(d.mainMenuButtonState); }},
        {"button_url_ios",
         [](const BrandIntegrationData& d) {
             // at() throws for an absent key, so this shows that the iOS entry exists and is
             // empty, not that it was left out.
             EXPECT_EQ(d.buttonURL.at(PLATFORM::IOS), "");
             EXPECT_EQ(d.buttonURL.at(PLATFORM::ANDROID), "https://acme.example.test/offer");
         }},
        {"brand_id", [](const BrandIntegrationData& d) { EXPECT_EQ(d.brandID, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // A fresh copy each time, so every case lacks exactly one attribute.
        Attributes row = kRow;
        row.erase(c.attribute);
        // Cleared so that the warning found below comes from this case and not from an earlier
        // one.
        engine::Log::clear();
        const BrandIntegrationData data(setupFile(rowXml(row)));
        ASSERT_TRUE(data.IsRead());
        c.check(data);
        EXPECT_TRUE(engine::Log::contains("has no attribute \"" + std::string(c.attribute) + "\""));
        // A field that none of the cases removes, showing that the missing attribute did not stop
        // the rest of the row from being read.
        EXPECT_EQ(data.armoryBannerImageName, "armoury_banner");
    }
}

TEST_F(BrandAuthoringTest, AFileWithoutExactlyOneRowIsRefused) {
    struct Case {
        const char* name;
        std::string body;
        const char* logged;
    };
    // No row and two rows both parse but fail the count, with the same message. The third body
    // breaks the parse itself, and there only the file name is looked for in the log.
    const Case cases[] = {
        {"no row", "", "has incorrect number of nodes"},
        {"two rows", rowXml(kRow) + rowXml(kRow), "has incorrect number of nodes"},
        {"not XML", "<row brand_id=", "BrandIntegrationSetupData.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::clear();
        const std::string path = setupFile(c.body);
        const BrandIntegrationData data(path);
        EXPECT_FALSE(data.IsRead());
        EXPECT_TRUE(data.brandID.empty());
        EXPECT_TRUE(engine::Log::contains(c.logged));
    }
    engine::Log::clear();
    // This path is never written, so it covers a failure to open the file, which has its own
    // message, apart from a failure to parse it.
    const BrandIntegrationData missing((resources.path() / "nowhere.xml").string());
    EXPECT_FALSE(missing.IsRead());
    EXPECT_TRUE(engine::Log::contains("could not be read"));
}

TEST_F(BrandAuthoringTest, LoadInDataTakesTheRowAndItsPicturesFromTheDirectory) {
    setupFile(rowXml(kRow));
    // The file exists and has the right extension but holds no image data. The row does not name
    // it; it serves the direct LoadTexture call below.
    write("BrandTest/not_a_picture.png", "just text");
    Tavlin::BrandIntegrationConfig config;
    // The directory is given relative to the resources path and ends in a slash, unlike the full
    // file path passed to BrandIntegrationData.
    ASSERT_TRUE(config.LoadInData("BrandTest/"));
    EXPECT_EQ(config.brandID, "acme-spring");
    EXPECT_EQ(config.frequencyOfPickUp, 3);
    EXPECT_TRUE(config.mainMenuButtonState);
    // In this build the call returns the Android link, while the iOS link stays readable in its
    // own field.
    EXPECT_EQ(config.MainMenuButtonUrl(), "https://acme.example.test/menu");
    EXPECT_EQ(config.mainMenuButtonUrlIOS, "https://acme.example.test/menu-ios");
    EXPECT_EQ(config.UpsellButtonUrl(), "https://acme.example.test/offer");
    EXPECT_EQ(config.upsellButtonUrlIOS, "https://acme.example.test/offer-ios");
    ASSERT_NE(config.bodyArmourTexture, nullptr);
    // Checking the width shows that the image was really decoded, which a non-null texture alone
    // would not.
    EXPECT_EQ(config.bodyArmourTexture->width(), 4);
    for (const engine::TextureRef& shown :
         {config.resultPoupBackground, config.resultPopupArmourImg, config.mainMenuImg, config.armouryBanner})
        EXPECT_NE(shown, nullptr);
    EXPECT_EQ(config.inGameBanner, nullptr) << "\"null\" names no picture";
    EXPECT_EQ(config.inGameItemImg, nullptr) << "nor does an empty name";

    using Config = Tavlin::BrandIntegrationConfig;
    // Names are passed without ".png". A missing file and an undecodable one both give null, and
    // "vest" shows that the same call works for a good picture.
    EXPECT_EQ(Config::LoadTexture("BrandTest/", "missing_banner"), nullptr);
    EXPECT_EQ(Config::LoadTexture("BrandTest/", "not_a_picture"), nullptr);
    EXPECT_NE(Config::LoadTexture("BrandTest/", "vest"), nullptr);

    // A directory without the file, or one leading out of the resources: nothing changes.
    for (const char* where : {"Elsewhere/", "../BrandTest/"}) {
        SCOPED_TRACE(where);
        EXPECT_FALSE(config.LoadInData(where));
        // The config still holds the values of the successful load above, so a failed load that
        // cleared or half-filled it would show up here.
        EXPECT_EQ(config.brandID, "acme-spring");
    }
}

TEST_F(BrandAuthoringTest, TheSettingsResourceIsReadOnceAndKept) {
    using Config = Tavlin::BrandIntegrationConfig;
    // Written before the first Instance() call, since that call reads the file and later ones
    // reuse the result. The picture is named by its path under the resources, again without the
    // extension.
    write("BrandIntegrationConfig.json",
          R"({"brandID": "acme-autumn", "frequencyOfPickUp": 4, "mainMenuImg": "BrandTest/menu_banner",
              "upsellButtonUrlAndroid": "https://acme.example.test/autumn"})");
    const std::shared_ptr<Config> first = Config::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->brandID, "acme-autumn");
    EXPECT_EQ(first->frequencyOfPickUp, 4);
    EXPECT_NE(first->mainMenuImg, nullptr);
    EXPECT_EQ(first->UpsellButtonUrl(), "https://acme.example.test/autumn");
    write("BrandIntegrationConfig.json", R"({"brandID": "changed"})");
    // Compares the pointers: the same object comes back although the file now says "changed".
    EXPECT_EQ(Config::Instance(), first);
    EXPECT_EQ(Config::Instance()->brandID, "acme-autumn");

    // A new engine without the resource: the default settings.
    std::filesystem::remove(resources.path() / "BrandIntegrationConfig.json");
    engine::EngineConfig cfg = defaultConfig();
    cfg.resourcesPath = resources.path();
    // The kept settings do not outlast the engine they were read under. The file is removed first,
    // so the next Instance() call has nothing to read.
    makeEngine(cfg);
    ASSERT_NE(Config::Instance(), nullptr);
    EXPECT_EQ(Config::Instance()->brandID, "");
    // The default is 2, which differs both from the 4 read earlier and from the 0 that a setup row
    // without the attribute gives.
    EXPECT_EQ(Config::Instance()->frequencyOfPickUp, 2);
}

}  // namespace
}  // namespace hftest
