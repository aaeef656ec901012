/*
 * Exercises the way into the game: the boot loader that fills in missing objects, the helpers that
 * build and parent template instances, the loading screen with its tip and spinner, the precache
 * callback and the hand-off to the front end. The tests register templates and scenes first, then
 * create objects or load a scene, then run frames by hand. The loading screen takes the next
 * scene's name and its tip texts from the Hollowfield root, so that root has to be set up before
 * the screen wakes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <set>
#include <string>
#include <vector>

#include "core/Content.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/loading/BootHandOff.h"
#include "core/loading/PrefabInstantiationHelpers.h"
#include "core/loading/PrefabLoader.h"
#include "core/loading/script_asyncLoading.h"
#include "core/loading/script_loader.h"
#include "core/loading/script_precache.h"
#include "core/localisation/StringTable.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Screen.h"
#include "engine/ui/SpriteText.h"
#include "support/EngineFixture.h"
#include "weapons/WeaponDLCManager.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// Does nothing itself. Finding it on an object proves that a template built the object, because
// the scenes registered in these tests do not add it.
struct Marker : engine::Behaviour {
    HF_BEHAVIOUR(Marker, engine::Behaviour)
};

class LoadingTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Anything logged during the base setup would otherwise be found by the Log::contains
        // checks in the tests.
        engine::Log::clear();
    }

    // A bare app root with a string table holding the given entries.
    Hollowfield& rootWithStrings(std::initializer_list<std::pair<const char*, const char*>> entries) {
        GameObject& go = GameObject::create("Hollowfield");
        Hollowfield& root = go.addComponent<Hollowfield>();
        auto& strings = go.addComponent<StringTable>();
        // Names and values are pasted into the XML unescaped, so an entry must not contain
        // characters such as & or <.
        std::string xml = "<strings>";
        for (const auto& [name, value] : entries)
            xml += std::string("<entry><platform></platform><name>") + name + "</name><value>" + value +
                   "</value></entry>";
        strings.LoadStringTableFromText(xml + "</strings>");
        // No template or scene wires this root, so its table pointer is set by hand.
        root.strings = &strings;
        return root;
    }

    // A loading screen made at run time, with its label.
    script_asyncLoading& loadingScreen(int numTips) {
        GameObject& go = GameObject::create("LoadingScreen");
        go.setActive(false);  // set up before it wakes, as a scene would
        GameObject& label = GameObject::create("TipLabel");
        label.transform().setParent(&go.transform());
        // The label starts switched off so that a test which finds it active knows the screen
        // turned it on.
        label.setActive(false);
        auto& screen = go.addComponent<script_asyncLoading>();
        screen.textBox = &label.addComponent<engine::SpriteText>();
        screen.numTips = numTips;
        // Waking comes last because the screen picks its tip then: callers read the label as soon
        // as this returns, without running a frame, so the text box and tip count must already be
        // in place.
        go.setActive(true);
        return screen;
    }

    // A turn by angle a about z is the quaternion (0, 0, sin(a/2), cos(a/2)), so twice atan2(z, w)
    // gives a back. For 45 degrees z is 0.383 and w is 0.924, which returns 45. The result only
    // has meaning for rotations purely about z.
    static float zAngleDegrees(const engine::Transform& t) {
        const engine::Quat q = t.localRotation();
        return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265358979f;
    }
};

// ---------------------------------------------------------------- boot loader

TEST_F(LoadingTest, TheBootLoaderMakesOnlyTheMissingObjectsOfItsList) {
    eng().registerTemplate("tmpl/keeper", [](GameObject& g) { g.addComponent<Marker>(); });
    eng().registerTemplate("tmpl/made", [](GameObject& g) { g.addComponent<Marker>(); });
    eng().registerTemplate("tmpl/asleep", [](GameObject& g) { g.addComponent<Marker>(); });
    eng().registerScene("boot-test", 5, [] {
        GameObject::create("Keeper");
        GameObject::create("Asleep").setActive(false);
        auto& loader = GameObject::create("Loader").addComponent<script_loader>();
        // The four names cover an object already present, one missing with a template, one present
        // but inactive, and one missing without a template.
        loader.objects = {"Keeper", "Made", "Asleep", "NoTemplate"};
        loader.prefabs = {"tmpl/keeper", "tmpl/made", "tmpl/asleep"};
    });
    // A fixed orientation is set beforehand so that finding AutoRotation afterwards proves the
    // loader changed it.
    engine::Screen::setOrientation(engine::ScreenOrientation::Portrait);
    eng().loadSceneNow("boot-test");

    auto named = [&](std::string_view n) {
        std::vector<GameObject*> out;
        // The whole object list is searched instead of asking for one object by name, because
        // inactive objects and duplicates have to be counted too.
        for (GameObject* g : eng().objects())
            if (g->name() == n) out.push_back(g);
        return out;
    };
    ASSERT_EQ(named("Keeper").size(), 1u);
    EXPECT_EQ(named("Keeper")[0]->getComponent<Marker>(), nullptr);  // the scene's own, no copy
    ASSERT_EQ(named("Made").size(), 1u);
    EXPECT_NE(named("Made")[0]->getComponent<Marker>(), nullptr);
    // Only an active object counts as present.
    EXPECT_EQ(named("Asleep").size(), 2u);
    // A name without a template is ignored.
    EXPECT_TRUE(named("NoTemplate").empty());
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::AutoRotation);
    // A default-constructed std::locale is a copy of the global one, so this reads the global
    // locale as it stands after the boot scene has loaded.
    EXPECT_EQ(std::locale().name(), "C");
}

// ---------------------------------------------------------------- templates

TEST_F(LoadingTest, SetObjectToParentKeepsTheWorldPlacementAndThenAppliesTheResets) {
    // With the world placement kept, the child's local position is (16 - 10) / 3 = 2 and its local
    // scale 2 / 3. Resetting the scale gives local 1 and world 3. Multiplying the scale instead
    // turns 2 / 3 into 2 / 3 * 3 = 2, so the child ends up at 2 * 3 = 6 in the world.
    struct Case {
        const char* name;
        bool removePos, removeScale, removeRotation, multiplyScale;
        Vec3 localPosition, localScale, worldScale;
        bool identityRotation;
    };
    // Parent at (10, 0, 0), scale 3; child in the world at (16, 0, 0), scale 2, turned 90 degrees.
    const std::vector<Case> cases = {
        {"nothing reset", false, false, false, false, {2, 0, 0}, Vec3(2.0f / 3.0f), Vec3(2.0f), false},
        {"position", true, false, false, false, {0, 0, 0}, Vec3(2.0f / 3.0f), Vec3(2.0f), false},
        {"scale", false, true, false, false, {2, 0, 0}, Vec3(1.0f), Vec3(3.0f), false},
        {"rotation", false, false, true, false, {2, 0, 0}, Vec3(2.0f / 3.0f), Vec3(2.0f), true},
        {"multiply scale", false, false, false, true, {2, 0, 0}, Vec3(2.0f), Vec3(6.0f), false},
        {"everything", true, true, true, false, {0, 0, 0}, Vec3(1.0f), Vec3(3.0f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = GameObject::create("parent");
        parent.transform().setLocalPosition({10, 0, 0});
        parent.transform().setLocalScale(Vec3(3.0f));
        GameObject& child = GameObject::create("child");
        child.transform().setLocalPosition({16, 0, 0});
        child.transform().setLocalScale(Vec3(2.0f));
        child.transform().setLocalEulerAngles({0, 90, 0});
        PrefabInstantiationHelpers::SetObjectToParent(child, &parent.transform(), c.removePos, c.removeScale,
                                                      c.removeRotation, c.multiplyScale);
        EXPECT_EQ(child.transform().parent(), &parent.transform());
        for (int i = 0; i < 3; ++i) {
            // Values such as 2 / 3 have no exact binary form and arrive here through several
            // operations, hence the tolerance.
            EXPECT_NEAR(child.transform().localPosition()[i], c.localPosition[i], 1e-5f);
            EXPECT_NEAR(child.transform().localScale()[i], c.localScale[i], 1e-5f);
            EXPECT_NEAR(child.transform().lossyScale()[i], c.worldScale[i], 1e-5f);
        }
        const engine::Quat r = child.transform().localRotation();
        // An unrotated quaternion has w of 1 or -1, since q and -q are the same rotation, hence
        // the abs. A kept turn of 90 degrees has w = cos(45°), about 0.707, and fails the test.
        EXPECT_EQ(std::abs(r.w) > 0.99999f, c.identityRotation);
    }
}

TEST_F(LoadingTest, ANullParentLeavesTheChildUnattachedButStillResets) {
    GameObject& child = GameObject::create("child");
    child.transform().setLocalPosition({1, 2, 3});
    child.transform().setLocalScale(Vec3(4.0f));
    PrefabInstantiationHelpers::SetObjectToParent(child, nullptr, true, true, false, false);
    EXPECT_EQ(child.transform().parent(), nullptr);
    // With no parent, local and world space coincide, so the reset moves the child from (1, 2, 3)
    // to the world origin.
    EXPECT_EQ(child.transform().localPosition(), Vec3(0.0f));
    EXPECT_EQ(child.transform().localScale(), Vec3(1.0f));
}

TEST_F(LoadingTest, TemplatesComeFromTheResourcesOrTheWeaponContentSourceOrNotAtAll) {
    eng().registerTemplate("menu/rifle", [](GameObject& g) { g.addComponent<Marker>(); });
    // The rifle is registered under the menu path, the shotgun only under the weapon content path
    // and the cannon under neither. The three cases below therefore reach the first source, the
    // second one and no source at all.
    eng().registerTemplate("DLC/weapon_menu/Weapons/shotgun",
                           [](GameObject& g) { g.addComponent<Marker>(); });
    Hollowfield& root = engine::GameObject::create("Hollowfield").addComponent<Hollowfield>();
    hf::core::addManager(root, root.gameObject().addComponent<WeaponDLCManager>());
    GameObject& parent = GameObject::create("parent");
    parent.transform().setLocalPosition({5, 0, 0});

    GameObject* byName =
        PrefabInstantiationHelpers::CreatePrefabFromName("menu/rifle", &parent.transform(), true);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->transform().parent(), &parent.transform());
    // The parent stands at (5, 0, 0), so an instance that kept a world position at the origin
    // would have a local x of -5. Zero shows that the reset was applied.
    EXPECT_EQ(byName->transform().localPosition(), Vec3(0.0f));
    EXPECT_EQ(PrefabInstantiationHelpers::CreatePrefabFromName("menu/none", nullptr, true), nullptr);
    EXPECT_TRUE(engine::Log::contains("template 'menu/none' is missing"));

    struct Case {
        const char* name;
        bool made;
    };
    for (const Case& c : {Case{"rifle", true}, Case{"shotgun", true}, Case{"cannon", false}}) {
        SCOPED_TRACE(c.name);
        GameObject* g = PrefabInstantiationHelpers::CreatePrefabFromResourcesOrDLC(
            "menu/", c.name, &parent.transform(), true, true, true, false);
        EXPECT_EQ(g != nullptr, c.made);
        if (g) {
            EXPECT_NE(g->getComponent<Marker>(), nullptr);
        }
    }
}

TEST_F(LoadingTest, APrefabLoaderMakesItsInstanceOnceAndAgainAfterItIsGone) {
    int built = 0;
    eng().registerTemplate("node", [&](GameObject& g) {
        // Counts how often the template is run, which tells a reused instance from a rebuilt one
        // even where the pointers alone would not.
        ++built;
        g.transform().setLocalScale(Vec3(2.0f));
    });
    GameObject& holder = GameObject::create("holder");
    // The loader makes its instance as soon as its holder wakes, so the holder sleeps until the
    // template name and the scale flag are set.
    holder.setActive(false);
    auto& loader = holder.addComponent<PrefabLoader>();
    loader.node = "node";
    loader.multiplyParentScale = true;
    holder.setActive(true);
    ASSERT_TRUE(loader.localInstance);
    EXPECT_EQ(built, 1);
    // While the instance is alive GetNode hands back that same object; the second check of the
    // counter below confirms that nothing new was built.
    EXPECT_EQ(loader.GetNode(), loader.localInstance.get());
    EXPECT_EQ(loader.localInstance->transform().parent(), &holder.transform());
    // The holder's own scale is 1, so multiplying by it leaves the template's 2 unchanged.
    EXPECT_EQ(loader.localInstance->transform().localScale(), Vec3(2.0f));
    EXPECT_EQ(built, 1);
    engine::destroy(loader.localInstance.get());
    // The destroy is given a frame to take effect. After that GetNode has to notice that its
    // instance is gone and run the template a second time.
    runFrames(1);
    ASSERT_NE(loader.GetNode(), nullptr);
    EXPECT_EQ(built, 2);
}

// ---------------------------------------------------------------- loading screen

TEST_F(LoadingTest, TheTipIsOneOfTheTipsTheTableHoldsInUpperCase) {
    // Of the tips a screen with numTips 5 may use, only 2 and 4 have text. Tip 7 lies outside the
    // range and the other ids are absent from the table, so the choice must pass over them and not
    // leave the label empty.
    rootWithStrings({{"LOADING_TIP2", "Run past them"},
                     {"LOADING_TIP4", "Évitez les clôtures"},
                     {"LOADING_TIP7", "beyond numTips"}});
    Hollowfield::Instance()->SetNextScene("UI");
    eng().registerScene("UI", 1, [] {});
    std::set<std::string> shown;
    // The tip varies from screen to screen, so many screens are made and the texts gathered in a
    // set. If both tips were equally likely and each choice independent, the chance of missing one
    // in 40 tries would be 2 * 0.5^40, about two in a trillion.
    for (int i = 0; i < 40; ++i) {
        script_asyncLoading& screen = loadingScreen(5);
        ASSERT_TRUE(screen.textBox->gameObject().activeSelf());
        shown.insert(screen.textBox->text());
        engine::destroy(screen.gameObject());
        runFrames(1);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"RUN PAST THEM", "ÉVITEZ LES CLÔTURES"}));
}

TEST_F(LoadingTest, WithoutATipTheLabelStaysEmpty) {
    struct Case {
        const char* name;
        int numTips;
        bool withTable;
    };
    for (const Case& c : {Case{"no tip ids", 0, true}, Case{"no text for any id", 3, true},
                          Case{"no string table", 3, false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine and then its own root, so a string table from the case
        // before cannot supply a text.
        makeEngine();
        eng().registerScene("UI", 1, [] {});
        if (c.withTable)
            rootWithStrings({{"OTHER_TEXT", "x"}});
        else
            GameObject::create("Hollowfield").addComponent<Hollowfield>();
        Hollowfield::Instance()->SetNextScene("UI");
        script_asyncLoading& screen = loadingScreen(c.numTips);
        // The label is switched on even when there is nothing to put in it.
        EXPECT_TRUE(screen.textBox->gameObject().activeSelf());
        EXPECT_EQ(screen.textBox->text(), "");
    }
}

TEST_F(LoadingTest, TheSpinnerTurnsInWholeStepsAtMostOncePerFrame) {
    auto cfg = defaultConfig();
    cfg.frameDelta = 1.0f / 30.0f;
    makeEngine(cfg);
    eng().registerScene("UI", 1, [] {});
    eng().registerScene("Wait", 4, [] {});
    rootWithStrings({}).SetNextScene("Wait");
    script_asyncLoading& screen = loadingScreen(0);
    GameObject& wheel = GameObject::create("Spinner");
    screen.spinner = &wheel;
    screen.spinRate = 10.0f;
    screen.segments = 8.0f;
    screen.Load()->allowSceneActivation = false;  // stay on this screen
    std::vector<int> steps;
    for (int frame = 1; frame <= 9; ++frame) {
        runFrames(1);
        // With 8 segments one step is 360 / 8 = 45 degrees, so dividing by 45 gives the step
        // count. At a rate of 10 and 1/30 s per frame, a third of a step builds up each frame: the
        // wheel stands still for two frames, moves on the third, and has made three steps after
        // nine.
        steps.push_back(int(std::lround(zAngleDegrees(wheel.transform()) / 45.0f)));
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
    // What remains after the whole steps are taken is less than one step.
    EXPECT_GE(screen.rotation, 0.0f);
    EXPECT_LT(screen.rotation, 1.0f);
}

TEST_F(LoadingTest, TheLoadingScreenLoadsTheNextSceneOrTheFrontEndWhenItNamesNone) {
    struct Case {
        const char* name;
        std::string next;
        std::string reached;
        bool error;
    };
    // An empty name and a name that matches no scene both end in the front end with an error
    // logged; only a registered name is loaded quietly.
    for (const Case& c : {Case{"named", "Run", "Run", false}, Case{"none", "", "UI", true},
                          Case{"unknown", "Nowhere", "UI", true}}) {
        SCOPED_TRACE(c.name);
        makeEngine();
        engine::Log::clear();
        hf::core::registerContent(eng());
        eng().registerScene("Run", 2, [] {});
        // The next scene is named before the loading scene is entered, because the screen looks it
        // up there. The UI scene comes with the registered content; only Run is added by this
        // test.
        eng().instantiate(hf::core::kAppRootTemplate)->getComponent<Hollowfield>()->SetNextScene(c.next);
        eng().loadSceneNow(hf::core::kLoadingScene);
        auto* screen = eng().findObjectOfType<script_asyncLoading>();
        ASSERT_NE(screen, nullptr);
        EXPECT_NE(screen->textBox->text(), "");  // a shipped tip
        runFrames(1);
        EXPECT_EQ(eng().activeSceneName(), hf::core::kLoadingScene);  // loading takes frames
        EXPECT_TRUE(runUntil([&] { return eng().activeSceneName() == c.reached; }, 5));
        EXPECT_EQ(engine::Log::contains("Loading: no scene named"), c.error);
    }
}

// ---------------------------------------------------------------- precache and hand-off

TEST_F(LoadingTest, PrecacheCallsBackOnceTheFrameAfterItsObjectWasDrawnAndGoes) {
    GameObject& drawnObject = GameObject::create("weapon");
    drawnObject.addComponent<engine::Renderer>();
    GameObject& hidden = GameObject::create("hidden");
    // A disabled renderer is not drawn, so this object stands for one that never reaches the
    // screen.
    hidden.addComponent<engine::Renderer>().setEnabled(false);
    int calls = 0, hiddenCalls = 0;
    drawnObject.addComponent<script_precache>().Init([&] { ++calls; });
    hidden.addComponent<script_precache>().Init([&] { ++hiddenCalls; });
    runFrames(1);  // drawn in this frame's render phase
    EXPECT_EQ(calls, 0);
    // Drawing comes after the updates in a frame, so the first frame can only set this mark. The
    // next frame's update sees it and makes the call.
    EXPECT_TRUE(drawnObject.getComponent<script_precache>()->rendered);
    runFrames(1);
    EXPECT_EQ(calls, 1);
    runFrames(3);
    EXPECT_EQ(calls, 1);
    // After its one call the component removes itself, while the object it sat on stays.
    EXPECT_EQ(drawnObject.getComponent<script_precache>(), nullptr);
    // The undrawn object gets no call during these five frames, and its component is still there
    // waiting.
    EXPECT_EQ(hiddenCalls, 0);
    EXPECT_NE(hidden.getComponent<script_precache>(), nullptr);
}

TEST_F(LoadingTest, TheBootHandOffLoadsTheFrontEndAfterItsFrames) {
    eng().registerScene("UI", 1, [] {});
    // The count is set before any frame runs. With 3, two frames leave the scene alone and the
    // third one already ends with the front end active.
    GameObject::create("BootHandOff").addComponent<BootHandOff>().minimumFrames = 3;
    runFrames(2);
    EXPECT_NE(eng().activeSceneName(), "UI");
    runFrames(1);
    EXPECT_EQ(eng().activeSceneName(), "UI");
}

TEST(UpperTextTest, LettersOfTheShippedLanguagesAreUpperCased) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The cases need a real letter mapping, not a fixed offset: é and É are 32 code points apart,
    // ł and Ł only one, and ÿ (U+00FF) goes up to Ÿ (U+0178). ß and ŉ stay as they are, since
    // their full capitals would take two characters.
    for (const Case& c :
         {Case{"abc xyz 123", "ABC XYZ 123"}, Case{"éàçñöüÿ", "ÉÀÇÑÖÜŸ"}, Case{"straße", "STRAßE"},
          Case{"łódź ščř", "ŁÓDŹ ŠČŘ"}, Case{"привет", "ПРИВЕТ"}, Case{"ĳ ŀ ŉ", "Ĳ Ŀ ŉ"}}) {
        EXPECT_EQ(script_asyncLoading::UpperText(c.in), c.out) << c.in;
    }
}

}  // namespace
