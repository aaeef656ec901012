// Recorded rendering: own material copies, property ids, textures and PNG bytes, the render
// phase's camera hooks and drawn marks, the render hook and screen capture.
#include <gtest/gtest.h>

#include <random>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/Screen.h"
#include "engine/Texture.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Shared by all probes so that hooks on different objects land in one ordered list. The fixture
// empties it before each test.
std::vector<std::string> g_trace;

// Notes each render hook as label and event, joined by a dot. On a camera's object it hears the
// pre and post hooks, on a renderer's object the turn to visible.
class RenderProbe : public Behaviour {
    HF_BEHAVIOUR(RenderProbe, Behaviour)
    std::string label;
    void onPreRender() override { g_trace.push_back(label + ".pre"); }
    void onPostRender() override { g_trace.push_back(label + ".post"); }
    void onBecameVisible() override { g_trace.push_back(label + ".visible"); }
};

// Switches fog off while its camera draws, as a UI camera does.
class FogGuard : public Behaviour {
    HF_BEHAVIOUR(FogGuard, Behaviour)
    bool saved = false;
    // The old value must be read before it is overwritten; in the other order the post-render hook
    // would always restore false.
    void onPreRender() override {
        saved = RenderSettings::current().fog;
        RenderSettings::current().fog = false;
    }
    void onPostRender() override { RenderSettings::current().fog = saved; }
};

// Copies what it is shown into plain values, so the tests can examine each camera after the frame.
// Fog is read at the moment of the call, which shows whether pre-render changes are already in
// force.
class RecordingHook : public RenderHook {
  public:
    struct Seen {
        std::string camera;
        bool fog;
        std::vector<std::string> drawn;
    };
    std::vector<Seen> seen;
    void renderCamera(const RenderView& view, const CameraView& cam) override {
        Seen s{cam.camera->gameObject().name(), view.renderSettings->fog, {}};
        for (const auto& item : cam.items) s.drawn.push_back(*item.meshName);
        seen.push_back(std::move(s));
    }
    // Fills three bytes per pixel with 200, a value that cannot be mistaken for the black image a
    // capture gives without a hook. The sizes are widened before multiplying, so the product is
    // not computed in int.
    bool capture(int, int, int w, int h, std::vector<std::uint8_t>& rgb) override {
        rgb.assign(std::size_t(w) * std::size_t(h) * 3, 200);
        return true;
    }
};

class RenderingTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_trace.clear();
    }
    // The mesh takes the object's name, so the hook's list of drawn items can be compared with
    // plain names.
    Renderer& renderer(const std::string& name, int layer = 0) {
        auto& g = GameObject::create(name);
        g.setLayer(layer);
        auto& r = g.addComponent<Renderer>();
        r.meshName = name;
        return r;
    }
    // Cameras draw in order of rising depth, not of creation, so the depth passed here fixes the
    // order the tests expect.
    Camera& camera(const std::string& name, float depth) {
        auto& g = GameObject::create(name);
        auto& c = g.addComponent<Camera>();
        c.depth = depth;
        return c;
    }
};

using V = std::vector<std::string>;

TEST_F(RenderingTest, MaterialIsSharedUntilARendererAsksForItsOwnCopy) {
    auto sky = Material::create("sky", Shader::find("Custom/Sky"));
    auto& a = renderer("a");
    auto& b = renderer("b");
    a.setSharedMaterial(sky);
    b.setSharedMaterial(sky);

    // The first request copies the shared material and puts the copy in the renderer's slot. That
    // is why sharedMaterial returns the copy as well from then on, while the other renderer keeps
    // the original.
    MaterialRef own = a.material();
    EXPECT_NE(own, sky);
    EXPECT_EQ(own->name(), "sky (Instance)");
    EXPECT_EQ(own->shader().name(), "Custom/Sky");
    EXPECT_EQ(a.material(), own) << "the copy is made once";
    EXPECT_EQ(a.sharedMaterial(), own);
    own->setFloat("_Blend", 0.5f);
    EXPECT_EQ(sky->getFloat("_Blend"), 0.0f);
    EXPECT_EQ(b.sharedMaterial(), sky);

    // A change to the original reaches renderers still sharing it, but not a copy already taken.
    // The copy never had this colour set and so reads the default white.
    sky->setColor("_TintColor", Color{1, 0, 0, 1});
    EXPECT_EQ(b.sharedMaterial()->getColor("_TintColor"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(own->getColor("_TintColor"), (Color{1, 1, 1, 1})) << "the copy was taken before";

    auto& c = renderer("c");
    // The same material fills both slots, yet each slot gets its own copy, so changing one slot
    // leaves the other alone.
    c.setSharedMaterials({sky, sky});
    const auto& mats = c.materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_NE(mats[0], mats[1]);
    EXPECT_TRUE(c.hasOwnMaterial(1));
}

TEST_F(RenderingTest, MaterialPropertiesByNameAndIdAreTheSame) {
    // An id stays the same for a name throughout the run, so values written by id can be read by
    // name and the other way round.
    const int blend = Shader::propertyToID("_Blend");
    EXPECT_EQ(Shader::propertyToID("_Blend"), blend);
    EXPECT_NE(Shader::propertyToID("_MaskTex"), blend);
    EXPECT_EQ(Shader::propertyName(blend), "_Blend");

    Material m;
    m.setFloat(blend, 0.25f);
    EXPECT_EQ(m.getFloat("_Blend"), 0.25f);
    m.setTextureOffset("_MaskTex", Vec2(0.51f, 0));
    EXPECT_EQ(m.getTextureOffset(Shader::propertyToID("_MaskTex")), Vec2(0.51f, 0));
    // The calls without a property name use fixed ones: the main texture and its offset go to
    // _MainTex, the plain colour to _Color.
    m.setMainTextureOffset(Vec2(-2, 0));
    EXPECT_EQ(m.getTextureOffset("_MainTex"), Vec2(-2, 0));
    m.setVector("_FlowMapOffset", Vec4(1, 2, 3, 4));
    EXPECT_EQ(m.getVector("_FlowMapOffset"), Vec4(1, 2, 3, 4));
    auto tex = Texture::create("NightSky", 4, 4);
    m.setTexture("_MainTex", tex);
    EXPECT_EQ(m.mainTexture(), tex);
    m.setColor(Color{0, 1, 0, 1});
    EXPECT_EQ(m.getColor("_Color"), (Color{0, 1, 0, 1}));
    // Reading a property that was never set gives zero and no error; hasProperty is how to tell
    // that from a stored zero.
    EXPECT_FALSE(m.hasProperty("_Unset"));
    EXPECT_EQ(m.getFloat("_Unset"), 0.0f);

    auto& globals = ShaderGlobals::current();
    // Global values are kept apart from any material but follow the same rules: names and ids are
    // interchangeable and an unset float reads 0.
    globals.setFloat("_FogStart", 100.0f);
    globals.setColor(Shader::propertyToID("_FogColor"), Color{0, 0, 0, 1});
    EXPECT_EQ(globals.getFloat(Shader::propertyToID("_FogStart")), 100.0f);
    EXPECT_EQ(globals.getColor("_FogColor"), (Color{0, 0, 0, 1}));
    EXPECT_EQ(globals.getFloat("_FogLength"), 0.0f);
}

// Builds just the first 33 bytes of a PNG: the 8-byte signature, then the IHDR chunk with its
// length 13, type, data and checksum. No pixel data follows, as only the header is needed to learn
// the size.
std::vector<std::uint8_t> pngHeader(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores integers with the highest byte first, so a width of 64 becomes 0, 0, 0, 64.
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
    // Bit depth 8 and colour type 6, which is RGBA, then compression, filter and interlace at 0.
    // The last four bytes stand in the checksum's place and stay zero; the size is read all the
    // same.
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

TEST_F(RenderingTest, TextureSizeComesFromThePngHeaderAndTheBytesAreKept) {
    auto bytes = pngHeader(64, 32);
    auto t = Texture::fromPNG("fb1234", bytes);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 64);
    EXPECT_EQ(t->height(), 32);
    EXPECT_EQ(t->encodeToPNG(), bytes);

    struct Bad {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto wrongSignature = bytes;
    wrongSignature[1] = 'X';
    auto wrongChunk = bytes;
    // Byte 12 is the first letter of the chunk type, after 8 bytes of signature and 4 of length.
    wrongChunk[12] = 'X';
    // Twenty bytes end right after the width, with the height missing. The last two entries are
    // well formed but carry a width of 0 or of 1048576, so the range of the size is checked as
    // well as the layout.
    for (const Bad& bad : {Bad{"empty", {}}, Bad{"short", {bytes.begin(), bytes.begin() + 20}},
                           Bad{"signature", wrongSignature}, Bad{"chunk", wrongChunk},
                           Bad{"zero width", pngHeader(0, 5)}, Bad{"huge", pngHeader(1u << 20, 5)}}) {
        SCOPED_TRACE(bad.what);
        EXPECT_FALSE(Texture::fromPNG("x", bad.bytes));
        // The same bytes are also loaded into the good texture, which has to keep its size of 64
        // through every refusal.
        EXPECT_FALSE(t->loadImage(bad.bytes));
        EXPECT_EQ(t->width(), 64) << "a refused load leaves the texture alone";
    }
}

std::uint32_t be32(const std::uint8_t* p) {
    // The first byte is widened before the shift, since a value of 128 or more moved up 24 bits
    // does not fit a signed int. The other three stay small enough.
    return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

TEST_F(RenderingTest, PixelTexturesEncodeToAPngOfTheirPixels) {
    auto t = Texture::create("shot", 3, 2, TextureFormat::RGB24);
    std::vector<std::uint8_t> px(18);
    // 3 x 2 pixels of three bytes make 18 values, 0 to 170 in steps of ten, so every byte differs
    // and a swapped row or channel would show.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(i * 10);
    t->setPixels(px);
    auto png = t->encodeToPNG();
    int w = 0, h = 0;
    ASSERT_TRUE(Texture::readPNGSize(png, w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Signature, chunk length, type, width and height take 24 bytes; byte 24 is the bit depth and
    // byte 25 the colour type.
    EXPECT_EQ(png[25], 2) << "colour type RGB";
    // IDAT holds one stored deflate block: rows top first, each after filter byte 0.
    std::size_t idat = 8 + 25;
    ASSERT_EQ(std::string(png.begin() + std::ptrdiff_t(idat) + 4, png.begin() + std::ptrdiff_t(idat) + 8),
              "IDAT");
    // Skips the chunk's length and type, four bytes each, to reach its data.
    const std::uint8_t* z = png.data() + idat + 8;
    // Two bytes of zlib header, five of stored block header, twenty of rows and four of checksum.
    // Each of the two rows is one filter byte and nine pixel bytes.
    EXPECT_EQ(be32(png.data() + idat), 2u + 5u + 20u + 4u);
    EXPECT_EQ(z[2], 1) << "final stored block";
    // The row bytes start after the zlib header and the stored block header, 2 + 5 = 7.
    const std::uint8_t* raw = z + 7;
    std::vector<std::uint8_t> top(raw, raw + 10), bottom(raw + 10, raw + 20);
    // Pixels are held bottom row first, so the top row in the file comes from the second half of
    // the values, 90 to 170. The encoder has to turn the rows over.
    EXPECT_EQ(top, (std::vector<std::uint8_t>{0, 90, 100, 110, 120, 130, 140, 150, 160, 170}));
    EXPECT_EQ(bottom, (std::vector<std::uint8_t>{0, 0, 10, 20, 30, 40, 50, 60, 70, 80}));
    // The closing chunk has no data, so the file's last eight bytes are its type and its checksum.
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

TEST_F(RenderingTest, CameraHooksWrapEachEnabledCameraAndVisibilityFiresOnce) {
    auto& game = camera("GameCamera", 0);
    auto& ui = camera("GUICamera", 5);
    game.gameObject().addComponent<RenderProbe>().label = "game";
    ui.gameObject().addComponent<RenderProbe>().label = "ui";
    auto& zombie = renderer("zombie");
    zombie.gameObject().addComponent<RenderProbe>().label = "zombie";

    runFrames(1);
    // The renderer turns visible inside the first camera's pass. The second camera draws in the
    // same frame without telling it again.
    EXPECT_EQ(g_trace, (V{"game.pre", "zombie.visible", "game.post", "ui.pre", "ui.post"}));
    EXPECT_TRUE(zombie.wasDrawn());
    g_trace.clear();
    ui.depth = -1;
    // With the game camera off only the other one draws, and the renderer, visible since the first
    // frame, is not told again.
    game.setEnabled(false);
    runFrames(2);
    EXPECT_EQ(g_trace, (V{"ui.pre", "ui.post", "ui.pre", "ui.post"})) << "visible once while it stays drawn";

    g_trace.clear();
    zombie.setEnabled(false);
    runFrames(1);
    EXPECT_FALSE(zombie.isVisible());
    // Disabling ends visibility, but the mark of having been drawn stays.
    EXPECT_TRUE(zombie.wasDrawn());
    // Three frames lie between the clear and the check: one with the renderer disabled, one with
    // it enabled on an inactive object, and one with both on. Only the last turns it visible, and
    // so it is told a second time.
    zombie.setEnabled(true);
    zombie.gameObject().setActive(false);
    runFrames(1);
    zombie.gameObject().setActive(true);
    runFrames(1);
    EXPECT_EQ(g_trace, (V{"ui.pre", "ui.post", "ui.pre", "ui.post", "ui.pre", "zombie.visible", "ui.post"}));
}

TEST_F(RenderingTest, RenderersAreDrawnWithoutACameraToo) {
    auto& r = renderer("precached");
    auto& probe = r.gameObject().addComponent<RenderProbe>();
    probe.label = "p";
    // No camera exists, yet the renderer is marked as drawn and told it is visible. Loading steps
    // that wait for a first draw can thus run without a scene camera.
    runFrames(1);
    EXPECT_TRUE(r.wasDrawn());
    EXPECT_EQ(g_trace, (V{"p.visible"}));
}

TEST_F(RenderingTest, HookSeesCamerasByDepthWithTheirLayersAndLiveSettings) {
    RecordingHook hook;
    RenderSystem::current().setHook(&hook);
    RenderSettings::current().fog = true;
    auto& ui = camera("GUICamera", 1);
    // Each bit of the mask admits one layer: bit 5 lets in the button on layer 5, and the game
    // camera's bit 0 lets in the ground on layer 0.
    ui.cullingMask = 1u << 5;
    ui.gameObject().addComponent<FogGuard>();
    // Created second but with the lower depth, so it has to come first in the hook's list.
    camera("GameCamera", 0).cullingMask = 1u;
    renderer("ground", 0);
    renderer("button", 5);
    renderer("hidden", 0).setEnabled(false);

    runFrames(1);
    ASSERT_EQ(hook.seen.size(), 2u);
    EXPECT_EQ(hook.seen[0].camera, "GameCamera");
    EXPECT_TRUE(hook.seen[0].fog);
    EXPECT_EQ(hook.seen[0].drawn, (V{"ground"}));
    EXPECT_EQ(hook.seen[1].camera, "GUICamera");
    // The hook runs between the camera's pre-render and post-render calls and reads the live
    // settings, so it sees the guard's change before it is undone.
    EXPECT_FALSE(hook.seen[1].fog) << "set off in the camera's pre-render";
    EXPECT_EQ(hook.seen[1].drawn, (V{"button"}));
    EXPECT_TRUE(RenderSettings::current().fog) << "restored after";

    auto shot = RenderSystem::current().captureScreen(0, 0, 4, 2);
    ASSERT_TRUE(shot);
    // The value 200 comes from the hook's capture, which supplies the pixels while it is set.
    EXPECT_EQ(shot->pixels()[0], 200);
    // The hook is a local object, so the render system must let go of it before the test returns.
    RenderSystem::current().setHook(nullptr);
}

TEST_F(RenderingTest, ScreenCaptureIsBlackOfTheRequestedSize) {
    auto shot = RenderSystem::current().captureScreen(420, 0, 1080, 1080);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 1080);
    EXPECT_EQ(shot->height(), 1080);
    EXPECT_EQ(shot->format(), TextureFormat::RGB24);
    EXPECT_EQ(shot->pixels().size(), 1080u * 1080u * 3u);
    EXPECT_TRUE(
        std::all_of(shot->pixels().begin(), shot->pixels().end(), [](std::uint8_t v) { return v == 0; }));
    // A width of 0 and one far beyond the screen both give no texture instead of an empty or
    // enormous one.
    EXPECT_FALSE(RenderSystem::current().captureScreen(0, 0, 0, 10));
    EXPECT_FALSE(RenderSystem::current().captureScreen(0, 0, 100000, 10));

    auto t = Texture::create("area", 4, 4, TextureFormat::RGB24);
    std::vector<std::uint8_t> white(48, 255);
    t->setPixels(white);
    // Copies a 2 x 2 piece of the screen to columns and rows 1 and 2, leaving the white border
    // around it.
    t->readPixels(Rect{0, 0, 2, 2}, 1, 1);
    t->apply();
    auto px = t->pixels();
    EXPECT_EQ(px[0], 255);
    // A pixel's first byte is at (row * width + column) * 3, so (1, 1) is byte 15. The one at (3,
    // 3), byte 45, lies outside the copied piece and stays white.
    EXPECT_EQ(px[(1 * 4 + 1) * 3], 0) << "captured black copied in at (1, 1)";
    EXPECT_EQ(px[(3 * 4 + 3) * 3], 255);
}

TEST_F(RenderingTest, CameraPixelSizeAndAspectFollowTheScreen) {
    auto& cam = camera("Main", 0);
    cam.gameObject().setTag("MainCamera");
    EXPECT_EQ(cam.pixelWidth(), 1920);
    EXPECT_EQ(cam.pixelHeight(), 1080);
    EXPECT_FLOAT_EQ(cam.aspect(), 1920.0f / 1080.0f);
    // The camera works its size out from the screen when asked, so the change shows without a
    // frame. Half of 1024 gives 512, and the aspect follows the camera's own area, 512 / 768.
    Screen::state().setSize(1024, 768);
    cam.rect = Rect{0, 0, 0.5f, 1};
    EXPECT_EQ(cam.pixelWidth(), 512);
    EXPECT_FLOAT_EQ(cam.aspect(), 512.0f / 768.0f);
    // An aspect set by hand replaces the one worked out from the pixel size.
    cam.setAspect(2);
    EXPECT_EQ(cam.aspect(), 2.0f);
    // The main camera is found by its tag, and only while it is enabled: switching it off leaves
    // none.
    EXPECT_EQ(Camera::main(), &cam);
    cam.setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderingTest, QualityLevelStepsWithinItsRange) {
    auto& q = QualitySettings::current();
    // Three levels are numbered 0 to 2 and the highest is in use. Raising it stays at 2; three
    // steps down go 1, 0 and then stay at 0.
    q.setLevelCount(3);
    EXPECT_EQ(q.qualityLevel(), 2);
    q.increaseLevel();
    EXPECT_EQ(q.qualityLevel(), 2);
    q.decreaseLevel();
    q.decreaseLevel();
    q.decreaseLevel();
    EXPECT_EQ(q.qualityLevel(), 0);
    q.maximumLODLevel = 1;
    EXPECT_EQ(QualitySettings::current().maximumLODLevel, 1);
}

TEST_F(RenderingTest, TerrainDataCopiesChangeAlone) {
    auto shared = std::make_shared<TerrainData>();
    shared->detailPrototypes.resize(2);
    auto corn = Texture::create("corn", 8, 8);
    auto& terrain = GameObject::create("tile").addComponent<Terrain>();
    // The copy has its own list of prototypes, so a texture set in it does not show up in the
    // shared data, which also keeps its grass strength of 0.5.
    terrain.terrainData = shared->copy();
    terrain.terrainData->detailPrototypes[1].prototypeTexture = corn;
    terrain.terrainData->wavingGrassStrength = 0;
    EXPECT_EQ(shared->detailPrototypes[1].prototypeTexture, nullptr);
    EXPECT_EQ(shared->wavingGrassStrength, 0.5f);
}

TEST_F(RenderingTest, DestroyedComponentsLeaveTheRenderLists) {
    auto& r = renderer("gone");
    auto& cam = camera("cam", 0);
    auto& light = GameObject::create("torch").addComponent<Light>();
    auto& sys = RenderSystem::current();
    EXPECT_EQ(sys.renderers().size(), 1u);
    destroy(&r.gameObject());
    destroy(&cam.gameObject());
    // Only the component goes here, while the two calls above remove whole objects. Both ways have
    // to take the entry out of the lists once a frame has run.
    destroy(&light);
    runFrames(1);
    EXPECT_TRUE(sys.renderers().empty());
    EXPECT_TRUE(sys.cameras().empty());
    EXPECT_TRUE(sys.lights().empty());
}

// Random switches of renderers and of their objects (and destroys of renderers): after every
// frame a renderer is visible exactly when it is enabled on an active object, and each turn
// from hidden to shown tells its object once.
TEST_F(RenderingTest, DrawnMarksFollowRandomSwitchesOfRenderersAndObjects) {
    // The fixed seed repeats the same sequence on each run, so a failure named by renderer and
    // frame can be reproduced.
    std::mt19937 rng(5);
    // Gives an index from 0 to n - 1; n must be at least 1, as the range would otherwise be
    // reversed.
    auto pick = [&](std::size_t n) { return std::size_t(std::uniform_int_distribution<int>(0, int(n) - 1)(rng)); };
    std::vector<GameObject*> objects;
    std::vector<Renderer*> renderers;
    // A balance per renderer: up by one for each expected turn to shown, down by one for each
    // notice received.
    std::vector<int> shownCount;
    for (int i = 0; i < 10; ++i) {
        // Objects 0, 3, 6 and 9 are roots; the others hang under a random earlier object.
        // Switching a parent off thus hides renderers whose own switches are untouched.
        GameObject& g = i % 3 == 0 || objects.empty() ? GameObject::create("o" + std::to_string(i))
                                                      : createChild(*objects[pick(objects.size())], "o" + std::to_string(i));
        objects.push_back(&g);
        renderers.push_back(&g.addComponent<Renderer>());
        g.addComponent<RenderProbe>().label = std::to_string(i);
    }
    shownCount.assign(renderers.size(), 0);
    std::vector<bool> was(renderers.size(), false);
    for (int frame = 0; frame < 300; ++frame) {
        // Up to three edits fall between two frames, so switches that cancel each other out before
        // drawing occur too.
        for (int edits = int(pick(4)); edits > 0; --edits) {
            const std::size_t i = pick(renderers.size());
            // Two cases in five switch the renderer and two the object. The fifth destroys the
            // renderer only one time in eight, about one edit in forty, so enough of them last
            // through the run.
            switch (pick(5)) {
                case 0: case 1:
                    if (renderers[i]) renderers[i]->setEnabled(!renderers[i]->enabled());
                    break;
                case 2: case 3: objects[i]->setActive(!objects[i]->activeSelf()); break;
                default:
                    if (renderers[i] && pick(8) == 0) {
                        destroy(renderers[i]);
                        // The emptied slot keeps the later steps from touching a destroyed
                        // renderer. Its object stays and can still be switched.
                        renderers[i] = nullptr;
                    }
            }
        }
        g_trace.clear();
        runFrames(1);
        for (std::size_t i = 0; i < renderers.size(); ++i) {
            // Asks about the whole chain of parents, not just the object's own switch, since an
            // inactive parent hides its children too.
            const bool now = renderers[i] && renderers[i]->enabled() && objects[i]->activeInHierarchy();
            if (renderers[i]) {
                EXPECT_EQ(renderers[i]->isVisible(), now) << "renderer " << i << " at frame " << frame;
            }
            // Counts only the change since the last frame. All entries start as hidden, so a
            // renderer shown in the first frame counts as a turn.
            if (now && !was[i]) ++shownCount[i];
            was[i] = now;
        }
        for (const std::string& t : g_trace) {
            // The label is the renderer's index, so "7.visible" gives 7. No camera exists in this
            // test, so the trace holds no pre or post entries.
            const std::size_t i = std::stoul(t.substr(0, t.find('.')));
            --shownCount[i];
        }
    }
    // A missing notice leaves the balance above zero and a surplus one below it.
    for (std::size_t i = 0; i < shownCount.size(); ++i) EXPECT_EQ(shownCount[i], 0) << "renderer " << i;
}

}  // namespace
