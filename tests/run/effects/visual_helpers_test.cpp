/*
 * Runs the small visual components frame by frame in a real engine and checks what a player would
 * see: texture offsets, active flags, playing states and angles. A test builds its objects in
 * code, sets the component's public fields, advances time with step or runFrames and then reads
 * the result back from the renderer, transform or particle system. Where a component has to find
 * its fields or children ready when it wakes, the objects are built inside a BuildScope, which
 * holds the waking back until the scope closes. The numbers in the expectations depend on the
 * exact time steps, so a changed step length means new expected values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../RunFixture.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "run/PlayStateManager.h"
#include "run/effects/ParticleEffects.h"
#include "run/effects/VisualHelpers.h"
#include "run/effects/script_flipbookTexture.h"

namespace hftest {
namespace {

using engine::GameObject;
using engine::Vec2;

GameObject& childOf(GameObject& parent, const char* name) {
    GameObject& g = GameObject::create(name);
    g.transform().setParent(&parent.transform(), false);
    return g;
}

// Adds a flipbook builder to the run fixture; the tests of the other helpers build their own
// objects.
class VisualHelpersTest : public RunFixture {
  protected:
    // Returns a flipbook that has been through its first frame with flipOn still off. The caller
    // switches it on afterwards, so the flip timing starts from a known moment.
    script_flipbookTexture& flipbook(int x, int y, float rate, bool loop = false) {
        GameObject& g = GameObject::create("splat");
        g.addComponent<engine::Renderer>().setSharedMaterial(engine::Material::create("sheet"));
        auto& f = g.addComponent<script_flipbookTexture>();
        f.picsPerX = x;
        f.picsPerY = y;
        f.framesPerFlip = rate;
        f.flipLoop = loop;
        runFrames(1);  // first activation, not playing yet
        return f;
    }
    // Reads the renderer's own material, although the sheet was assigned as the shared one. The
    // test that expects nothing applied therefore asks hasOwnMaterial instead of calling this.
    static Vec2 offset(const script_flipbookTexture& f) {
        return f.getComponent<engine::Renderer>()->material()->mainTextureOffset();
    }
};

TEST_F(VisualHelpersTest, FlipbookReadsTheSheetLeftToRightTopRowFirstThenStops) {
    // Four columns and two rows move the offset by 1/4 across and by -1/2 down: the sixth picture
    // is column 1 of row 1, so (0.25, -0.5).
    auto& f = flipbook(4, 2, 0.1f);
    f.flipOn = true;
    const Vec2 expected[] = {{0.0f, 0.0f},  {0.25f, 0.0f},  {0.5f, 0.0f},  {0.75f, 0.0f},
                             {0.0f, -0.5f}, {0.25f, -0.5f}, {0.5f, -0.5f}, {0.75f, -0.5f}};
    // The checks then fall at 0.15 s, 0.25 s and so on, while the flips are due at 0.1 s, 0.2 s
    // and so on. Without the half step both would meet at the same instant and rounding would
    // decide the outcome.
    eng().step(0.05f);  // frame steps then fall half-way between the frames
    for (const Vec2& e : expected) {
        eng().step(0.1f);
        EXPECT_EQ(offset(f), e);
    }
    EXPECT_FALSE(f.flipOn);
    // Long enough for five more flips, so a flipbook that had not stopped would show another
    // picture.
    eng().step(0.5f);
    EXPECT_EQ(offset(f), expected[7]);  // the last frame stays shown
}

TEST_F(VisualHelpersTest, FlipbookCatchesUpALateFrameAndRestartsFromTheFirstFrame) {
    auto& f = flipbook(4, 2, 0.1f);
    f.flipOn = true;
    // One step of 0.35 s covers three flips of 0.1 s: columns 0, 1 and 2 are passed in a single
    // frame and the offset ends at 2/4. colCnt already names the next column, hence 3.
    eng().step(0.35f);
    EXPECT_EQ(offset(f), Vec2(0.5f, 0.0f));
    EXPECT_EQ(f.colCnt, 3);

    f.flipOn = false;
    eng().step(1.0f);
    EXPECT_EQ(offset(f), Vec2(0.5f, 0.0f));  // held at the last applied offset
    f.flipOn = true;
    // Enough for one flip. Had the flipbook resumed where it was held, this would show column 3 at
    // 0.75; offset 0 proves a fresh start.
    eng().step(0.15f);
    EXPECT_EQ(offset(f), Vec2(0.0f, 0.0f));

    f.Init();  // the scene left it off
    // The flipbook was still playing before Init, so these checks show that the flag, the column
    // counter and the flip time are all cleared.
    EXPECT_FALSE(f.flipOn);
    EXPECT_EQ(f.colCnt, 0);
    EXPECT_EQ(f.lastFlip, 0.0f);
}

TEST_F(VisualHelpersTest, LoopingFlipbookStartsOverAndEmptySheetsOrZeroRatesStepNothing) {
    auto& loop = flipbook(2, 1, 0.1f, true);
    loop.flipOn = true;
    // Two flips use up the 2 x 1 sheet; the third, at 0.3 s, has to wrap round and must leave
    // flipOn set.
    eng().step(0.25f);  // frames 0 and 1
    eng().step(0.1f);   // frame 0 again
    EXPECT_TRUE(loop.flipOn);
    EXPECT_EQ(offset(loop), Vec2(0.0f, 0.0f));

    // In turn: no time between flips, no columns, no rows. None of these gives a usable interval
    // or offset, so the component has to leave the material alone.
    for (auto [x, y, rate] : {std::tuple{4, 2, 0.0f}, std::tuple{0, 2, 0.1f}, std::tuple{4, 0, 0.1f}}) {
        auto& f = flipbook(x, y, rate);
        f.flipOn = true;
        eng().step(0.5f);
        // Doing nothing is not the same as finishing: the flag stays as the caller set it.
        EXPECT_TRUE(f.flipOn);
        EXPECT_FALSE(f.getComponent<engine::Renderer>()->hasOwnMaterial());  // nothing applied
    }
}

// ---------------------------------------------------------------- particles

struct Group {
    // These pointers own nothing and must not be followed once the group's root has been
    // destroyed.
    ParticleGroup* group;
    engine::ParticleSystem* a;
    engine::ParticleSystem* b;
};

// Builds a root with two particle systems as children. The returned struct is filled in before the
// scope closes, so the group first wakes with its flags and its particle list complete.
Group makeGroup(bool looping, bool resetAfterPause = false) {
    engine::Engine::BuildScope scope(engine::Engine::current());  // wakes once set up
    GameObject& root = GameObject::create("fx");
    auto& g = root.addComponent<ParticleGroup>();
    g.looping = looping;
    g.resetAfterPause = resetAfterPause;
    auto& a = childOf(root, "a").addComponent<engine::ParticleSystem>();
    auto& b = childOf(root, "b").addComponent<engine::ParticleSystem>();
    // The systems' own loop flags follow the group's, so a one-off group never holds an endless
    // system.
    a.loop = b.loop = looping;
    g.particles = {&a, &b};
    return {&g, &a, &b};
}

TEST_F(VisualHelpersTest, OneOffGroupStartsOverFromNothingAndStopsByHiding) {
    Group g = makeGroup(false);
    // Hides one child beforehand, so that the check after Reset proves it is switched on again and
    // not merely left on.
    g.a->gameObject().setActive(false);
    g.group->Reset();
    EXPECT_TRUE(g.group->gameObject().activeSelf());
    EXPECT_TRUE(g.a->gameObject().activeSelf());
    EXPECT_TRUE(g.a->isPlaying());
    EXPECT_TRUE(g.b->isPlaying());
    EXPECT_EQ(g.b->time(), 0.0f);
    g.group->Stop();
    EXPECT_FALSE(g.group->gameObject().activeSelf());
}

TEST_F(VisualHelpersTest, LoopingGroupPlaysOnAndStopsItsSystems) {
    Group g = makeGroup(true);
    // Both systems are stopped first; otherwise isPlaying after Reset could be left over from
    // waking.
    g.a->stop();
    g.b->stop();
    g.group->Reset();
    EXPECT_TRUE(g.a->isPlaying());
    g.group->Stop();
    // A looping group stays active after Stop and only its systems end, whereas a one-off group
    // hides its root.
    EXPECT_TRUE(g.group->gameObject().activeSelf());
    EXPECT_TRUE(g.a->isStopped());
    EXPECT_TRUE(g.b->isStopped());
}

TEST_F(VisualHelpersTest, GroupThatResetsAfterPauseStopsOnThePauseEventUntilDestroyed) {
    Group g = makeGroup(false, true);
    // The control group: it gets the same event but did not ask for the reset, so it has to stay
    // visible.
    Group plain = makeGroup(false);
    PlayStateManager::GamePaused();
    EXPECT_FALSE(g.group->gameObject().activeSelf());
    EXPECT_TRUE(plain.group->gameObject().activeSelf());
    engine::destroy(&g.group->gameObject());
    // Gives the destruction a frame to take effect before the handler list is checked.
    runFrames(1);
    // The plain group is still alive here, so an empty list shows both that the destroyed group
    // took its handler away and that the plain one never added any.
    EXPECT_TRUE(PlayStateManager::OnGamePaused().empty());
}

TEST_F(VisualHelpersTest, ParticlePlayerTakesOverThePlayPointUnderItsParent) {
    eng().registerTemplate("fx/bloodShot", [](GameObject& root) {
        auto& g = root.addComponent<ParticleGroup>();
        auto& ps = childOf(root, "spray").addComponent<engine::ParticleSystem>();
        ps.loop = false;
        g.particles = {&ps};
        // A scale other than 1 shows whether moving the effect under another parent, or copying
        // the play point, changes its size.
        root.transform().setLocalScale(engine::Vec3(2.0f));
    });
    GameObject& point = GameObject::create("muzzle");
    point.transform().setPosition({1.0f, 2.0f, 3.0f});
    point.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    GameObject& holder = GameObject::create("holder");
    auto& player = GameObject::create("player").addComponent<ParticlePlayer>();
    player.particlePrefab = "fx/bloodShot";
    player.playPoint = &point;
    player.parent = &holder;
    runFrames(1);
    // Must be an assertion that ends the test, because the lines below follow the pointer.
    ASSERT_TRUE(player.particlesGroup);
    EXPECT_FALSE(player.particlesGroup->gameObject().activeSelf());  // stopped until played

    // The holder becomes the parent, the point supplies world position and rotation, and the scale
    // stays the prefab's own.
    player.PlayParticleEffect();
    engine::Transform& t = player.particlesGroup->transform();
    EXPECT_EQ(t.parent(), &holder.transform());
    EXPECT_NEAR(glm::length(t.position() - engine::Vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(t.eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(t.localScale(), engine::Vec3(2.0f));
    EXPECT_TRUE(player.particlesGroup->gameObject().activeSelf());
    EXPECT_TRUE(player.particlesGroup->particles[0]->isPlaying());
}

TEST_F(VisualHelpersTest, ProxyActsOnEachCachedSystemAloneAndOnlyOnceCached) {
    GameObject& root = GameObject::create("bloodShot");
    auto& proxy = root.addComponent<ParticleSystemProxy>();
    auto& outer = childOf(root, "outer").addComponent<engine::ParticleSystem>();
    // The second system sits below the first and is inactive, so the size check of 2 also shows
    // that the search goes deeper than one level and includes hidden objects.
    GameObject& hidden = childOf(outer.gameObject(), "inner");
    auto& inner = hidden.addComponent<engine::ParticleSystem>();
    hidden.setActive(false);
    outer.stop();
    inner.stop();

    // Without CacheSystems there is no list to work on, so this call must leave the stopped
    // systems as they are.
    proxy.PlayAllSystems();
    EXPECT_TRUE(outer.isStopped());
    proxy.CacheSystems();
    ASSERT_EQ(proxy.m_cachedSystems->size(), 2u);
    proxy.PlayAllSystems();
    // If playing the outer system also played its children, the inner one would count one play
    // more than the outer.
    EXPECT_EQ(outer.playCount(), inner.playCount());  // each once, not the inner twice
    EXPECT_TRUE(inner.isPlaying());
    const int cleared = outer.clearCount();
    proxy.StopAllSystems();
    EXPECT_TRUE(outer.isStopped());
    EXPECT_TRUE(inner.isStopped());
    // Stopping also clears the particles, and does so once for the outer system.
    EXPECT_EQ(outer.clearCount(), cleared + 1);
}

TEST_F(VisualHelpersTest, ParticleResetorZeroesTheOffsetWhenEnabledAndSetsItWhileActive) {
    GameObject& g = GameObject::create("trail");
    auto mat = engine::Material::create("trail");
    mat->setFloat("OffsetZ", 7.0f);
    g.addComponent<engine::Renderer>().setSharedMaterial(mat);
    // Added outside a BuildScope, so it is enabled within this call and the 7 is already 0 on the
    // next line.
    auto& r = g.addComponent<ParticleResetor>();
    EXPECT_EQ(mat->getFloat("OffsetZ"), 0.0f);
    r.ResetParticles(12.5f);
    EXPECT_EQ(mat->getFloat("OffsetZ"), 12.5f);
    g.setActive(false);
    // With the object inactive the call is ignored: 12.5 stays, and HasReset still reports the
    // earlier reset.
    r.ResetParticles(3.0f);
    EXPECT_EQ(mat->getFloat("OffsetZ"), 12.5f);
    EXPECT_TRUE(r.HasReset());
}

// ---------------------------------------------------------------- one-screen helpers

TEST_F(VisualHelpersTest, ModelSpinFollowsOneFingerAndStopsWhenItHoldsStill) {
    auto& spin = GameObject::create("model").addComponent<ModelSpin>();
    auto& in = engine::Input::state();
    in.touchBegin(0, 100.0f, 100.0f);
    runFrames(1);
    in.touchMove(0, 110.0f, 100.0f);
    runFrames(1);
    EXPECT_TRUE(spin.touchSpinActive);
    EXPECT_FLOAT_EQ(spin.rotationSpeedX, 2.0f * 0.95f);  // 10 px x 0.2, damped once
    // The model turns by the full 2 degrees and the speed is damped afterwards, which is why the
    // angle reads 2.0 while the stored speed is already 1.9.
    EXPECT_NEAR(spin.transform().eulerAngles().y, 2.0f, 1e-3f);

    runFrames(1);  // first still frame: spins on
    EXPECT_TRUE(spin.touchSpinActive);
    runFrames(1);  // second still frame: stopped
    EXPECT_FALSE(spin.touchSpinActive);

    in.touchBegin(1, 300.0f, 300.0f);  // two fingers neither start nor stop it
    runFrames(1);
    EXPECT_FALSE(spin.touchSpinActive);
}

TEST_F(VisualHelpersTest, ModelSpinFlickCoastsAndSlowsDown) {
    auto& spin = GameObject::create("model").addComponent<ModelSpin>();
    auto& in = engine::Input::state();
    in.touchBegin(0, 100.0f, 100.0f);
    runFrames(1);
    in.touchMove(0, 150.0f, 100.0f);
    runFrames(1);
    // The finger lifts straight after moving, with no still frame between, so the spin is not
    // stopped as in the test above.
    in.touchEnd(0);
    runFrames(1);
    EXPECT_TRUE(spin.touchSpinActive);
    const float before = spin.rotationSpeedX;
    runFrames(5);
    EXPECT_LT(spin.rotationSpeedX, before);
    // Multiplying by a damping factor does not itself arrive at zero, so this waits for the flag
    // to drop and gives up after 500 frames.
    EXPECT_TRUE(runUntil([&] { return !spin.touchSpinActive; }, 500));
}

TEST_F(VisualHelpersTest, LookAtTurnsTowardsTheTargetOnItsTimer) {
    GameObject& target = GameObject::create("target");
    target.transform().setPosition({10.0f, 0.0f, 0.0f});
    auto& look = GameObject::create("crow").addComponent<script_lookAt>();
    look.lookAtTarget = &target;
    // At 0.3 s the timer has not run out and the yaw is still 0; at 0.6 s it has, so the turn
    // comes in one of the later updates and not at once.
    eng().step(0.3f);
    EXPECT_NEAR(look.transform().eulerAngles().y, 0.0f, 1e-3f);
    eng().step(0.3f);
    // atan2(own x - target x, own z - target z) = -90 degrees, read back as 270.
    EXPECT_NEAR(look.transform().eulerAngles().y, 270.0f, 1e-3f);
    EXPECT_EQ(look.lastLookat, engine::Time::timeSinceLevelLoad());
}

TEST_F(VisualHelpersTest, CascadePlaysChildrenOneAfterAnother) {
    std::vector<GameObject*> kids;
    {
        // All three children have to exist before the cascade wakes, since it hides the later ones
        // at the start.
        engine::Engine::BuildScope scope(eng());
        GameObject& root = GameObject::create("cascade");
        for (const char* n : {"c0", "c1", "c2"}) {
            GameObject& c = childOf(root, n);
            auto& a = c.addComponent<engine::Animation>();
            a.addClip({"pop", 0.1f, engine::WrapMode::Once});
            a.defaultClip = "pop";
            kids.push_back(&c);
        }
        root.addComponent<script_cascadeAnimator>();
    }
    runFrames(1);
    EXPECT_TRUE(kids[0]->activeSelf());
    EXPECT_FALSE(kids[1]->activeSelf());
    EXPECT_FALSE(kids[2]->activeSelf());
    EXPECT_TRUE(runUntil([&] { return kids[1]->activeSelf(); }, 20));
    EXPECT_FALSE(kids[2]->activeSelf());
    EXPECT_TRUE(runUntil([&] { return kids[2]->activeSelf(); }, 20));
}

TEST_F(VisualHelpersTest, SmallHelpersDoTheirOneThing) {
    // Play-and-destroy goes once its animation ends.
    engine::Ref<GameObject> puff;
    {
        engine::Engine::BuildScope scope(eng());
        GameObject& once = GameObject::create("puff");
        auto& anim = once.addComponent<engine::Animation>();
        anim.addClip({"puff", 0.1f, engine::WrapMode::Once});
        anim.defaultClip = "puff";
        once.addComponent<script_playAndDestroy>();
        // A Ref turns false when its object is destroyed, which a plain pointer could not show.
        puff = &once;
    }
    // Two frames are too short for the 0.1 s clip, so the object must still be there; the ten
    // after them outlast it.
    runFrames(2);
    EXPECT_TRUE(puff);
    runFrames(10);
    EXPECT_FALSE(puff);

    // The smoke scrolls its texture by the rate per second.
    GameObject& smoke = GameObject::create("smoke");
    smoke.addComponent<engine::Renderer>().setSharedMaterials(
        {engine::Material::create("m0"), engine::Material::create("m1")});
    auto& plume = smoke.addComponent<script_smokePlume>();
    // Picks the second material, so the check also shows that the index is respected.
    plume.materialIndex = 1;
    plume.uvAnimationRate = {0.5f, -0.25f};
    // Half a second at (0.5, -0.25) per second gives (0.25, -0.125).
    eng().step(0.5f);
    EXPECT_EQ(smoke.getComponent<engine::Renderer>()->materials()[1]->getTextureOffset("_MainTex"),
              Vec2(0.25f, -0.125f));

    // The random start yaw keeps pitch and roll.
    GameObject& tree = GameObject::create("tree");
    tree.transform().setEulerAngles({10.0f, 0.0f, 0.0f});
    // The yaw is random, so only its range can be checked, while the pitch of 10 degrees must
    // survive.
    tree.addComponent<RandomStartRotation>();
    runFrames(1);
    const engine::Vec3 e = tree.transform().eulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_GE(e.y, 0.0f);
    EXPECT_LE(e.y, 360.0f);

    // The colour animator colours an own material copy.
    GameObject& label = GameObject::create("label");
    auto shared = engine::Material::create("shared");
    label.addComponent<engine::Renderer>().setSharedMaterial(shared);
    auto& colour = label.addComponent<ColourAnimator>();
    colour.colour = {1.0f, 0.0f, 0.0f, 0.5f};
    runFrames(1);
    EXPECT_EQ(label.getComponent<engine::Renderer>()->material()->color(), colour.colour);
    // White is the colour the material started with; a change here would recolour everything else
    // that shares it.
    EXPECT_EQ(shared->color(), (engine::Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace hftest
