// Resources by path without extension, confined to the resources folder; config assets,
// clips, textures and templates declared in code.
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks name lookups through the static Resources interface against real files on disk. SetUp
// builds a resources folder with files and links, a sibling folder outside it, and an engine whose
// resourcesPath is the first folder. The tests then ask for text, config objects, clips, textures
// and templates by name and compare what comes back. A file has to be written before the lookup
// meant to find it, and registered configs last only as long as the current engine.
class ResourcesTest : public hftest::EngineFixture {
  protected:
    // Replaces the fixture's own SetUp instead of extending it, because the engine has to be made
    // with resourcesPath set to root_.
    void SetUp() override {
        root_ = dir_.path() / "resources";
        outside_ = dir_.path() / "outside";
        fs::create_directories(root_ / "sub");
        fs::create_directories(outside_);
        write(root_ / "ok.xml", "<ok/>");
        write(root_ / "sub" / "nested.txt", "nested");
        write(outside_ / "secret.txt", "secret");
        fs::create_symlink(outside_ / "secret.txt", root_ / "leak.txt");
        fs::create_directory_symlink(outside_, root_ / "dirlink");
        fs::create_symlink(root_ / "ok.xml", root_ / "alias.xml");
        auto cfg = defaultConfig();
        cfg.resourcesPath = root_;
        makeEngine(cfg);
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next lookup. Binary mode keeps PNG data unchanged, an existing file is overwritten, and the
    // parent folder must already exist.
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }

    fs::path root_, outside_;
};

TEST_F(ResourcesTest, NamesAreConfinedToTheResourcesFolder) {
    struct Case {
        std::string name;
        std::optional<std::string> text;
        bool refusedInLog;
    };
    // A missing file and a refused name both give nullopt; only the refusal is logged. Absolute
    // paths are refused even when they point inside the folder. The name with a zero byte needs
    // its explicit length of 7, since a plain literal would stop at "ok" and load normally.
    const Case cases[] = {
        {"ok", "<ok/>", false},
        {"sub/nested", "nested", false},
        {"alias", "<ok/>", false},  // a link that stays inside
        {"missing", std::nullopt, false},
        {"../outside/secret", std::nullopt, true},
        {"sub/../../outside/secret", std::nullopt, true},
        {"sub/../ok", std::nullopt, true},  // any ".." segment is refused
        {(dir_.path() / "outside" / "secret").string(), std::nullopt, true},
        {(dir_.path() / "resources" / "ok").string(), std::nullopt, true},
        {"sub\\nested", std::nullopt, true},
        {std::string("ok\0.txt", 7), std::nullopt, true},
        {"leak", std::nullopt, true},            // a file link that points outside
        {"dirlink/secret", std::nullopt, true},  // a folder link that points outside
        {"", std::nullopt, true},
    };
    for (const auto& c : cases) {
        // Without this, a refusal logged by an earlier case would satisfy the check for a later
        // one.
        Log::clear();
        EXPECT_EQ(Resources::loadText(c.name), c.text) << c.name;
        EXPECT_EQ(logContains("Resources: refused"), c.refusedInLog) << c.name;
    }
}

// With table.txt and table.json present the text file wins; once table.xml appears, the same name
// gives "xml". The second call therefore reads the folder again and does not reuse the first
// result.
TEST_F(ResourcesTest, ExtensionsAreTriedInOrderXmlTxtJson) {
    write(root_ / "table.txt", "txt");
    write(root_ / "table.json", "json");
    write(root_ / "data.json", "{}");
    EXPECT_EQ(Resources::loadText("table"), "txt");
    write(root_ / "table.xml", "xml");
    EXPECT_EQ(Resources::loadText("table"), "xml");
    EXPECT_EQ(Resources::loadText("data"), "{}");
    EXPECT_EQ(Resources::loadText("ok.xml"), std::nullopt) << "names carry no extension";
}

struct ProjectConfig {
    std::string serverUrl = "https://example.invalid";
};
// Exists only to ask for a registered name with the wrong type.
struct OtherConfig {};

// The factory runs on demand and its object is kept: two loads give equal pointers and made stays
// at 1. A wrong type or an unregistered name gives null.
TEST_F(ResourcesTest, ConfigAssetsAreMadeOnceAndTypeChecked) {
    int made = 0;
    Resources::registerConfig<ProjectConfig>("ProjectConfig", [&] {
        ++made;
        return std::make_shared<ProjectConfig>();
    });
    auto a = Resources::load<ProjectConfig>("ProjectConfig");
    auto b = Resources::load<ProjectConfig>("ProjectConfig");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Resources::load<OtherConfig>("ProjectConfig"), nullptr);
    EXPECT_EQ(Resources::load<ProjectConfig>("ConfigManagerData"), nullptr);

    makeEngine();
    EXPECT_EQ(Resources::load<ProjectConfig>("ProjectConfig"), nullptr)
        << "registrations belong to one engine";
}

TEST_F(ResourcesTest, ClipsAndTexturesComeFromDeclarationsOrPngFiles) {
    Resources::declareClip("AudioZombieHit01", 1.25f);
    ASSERT_NE(Resources::clip("AudioZombieHit01"), nullptr);
    EXPECT_EQ(Resources::clip("AudioZombieHit01")->length, 1.25f);
    EXPECT_EQ(Resources::clip("nope"), nullptr);

    Resources::declareTexture("sale", 64, 32);
    ASSERT_NE(Resources::texture("sale"), nullptr);
    EXPECT_EQ(Resources::texture("sale")->width(), 64);

    // 3 by 2 pixels with 4 bytes each, 24 bytes in all.
    const std::vector<std::uint8_t> pixels(3 * 2 * 4, 0x7F);
    const auto png = encodePNG(3, 2, 4, pixels);
    write(root_ / "default_avatar.png", std::string(png.begin(), png.end()));
    auto avatar = Resources::texture("default_avatar");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->width(), 3);
    EXPECT_EQ(avatar->height(), 2);
    // Holds only if decoding keeps each pixel and encoding the same pixels gives the same bytes
    // again.
    EXPECT_EQ(avatar->encodeToPNG(), png);
    EXPECT_EQ(Resources::texture("default_avatar"), avatar) << "loaded once";

    // The file is found but cannot be decoded, which gives null just as an unknown name does.
    write(root_ / "broken.png", "not a png");
    EXPECT_EQ(Resources::texture("broken"), nullptr);
    EXPECT_EQ(Resources::texture("../outside/secret"), nullptr);
}

TEST_F(ResourcesTest, TemplatesAreLookedUpInTheRegistry) {
    eng().registerTemplate("Weapons/grenade", [](GameObject&) {});
    EXPECT_TRUE(Resources::templateExists("Weapons/grenade"));
    EXPECT_FALSE(Resources::templateExists("Weapons/mortar"));
}

}  // namespace
