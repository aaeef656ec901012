// Particle systems: playing through the duration, simulating ahead, clearing, children.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Particles.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ParticlesTest : public hftest::EngineFixture {
  protected:
    // The component joins an active object and starts by itself, so the system returned is already
    // playing at time 0. Duration and loop are set after that start and still take effect.
    ParticleSystem& system(const std::string& name, float duration, bool loop, GameObject* parent = nullptr) {
        auto& g = GameObject::create(name);
        if (parent) g.transform().setParent(&parent->transform());
        auto& p = g.addComponent<ParticleSystem>();
        p.duration = duration;
        p.loop = loop;
        return p;
    }
};

TEST_F(ParticlesTest, NonLoopingSystemStopsAfterItsDurationAndLoopingOneGoesOn) {
    auto& burst = system("explosion", 0.1f, false);
    auto& smoke = system("smoke", 0.1f, true);
    burst.play();
    smoke.play();
    // Four frames make 0.08 s of the 0.1 s duration; the fifth ends the burst. After seven frames
    // the looping system stands at 0.14 - 0.1 = 0.04 s.
    runFrames(4);
    EXPECT_TRUE(burst.isPlaying());
    runFrames(1);
    EXPECT_FALSE(burst.isPlaying());
    EXPECT_TRUE(burst.isStopped());
    runFrames(2);
    EXPECT_TRUE(smoke.isPlaying());
    EXPECT_NEAR(smoke.time(), 0.04f, 1e-5f);
}

TEST_F(ParticlesTest, RunsOnScaledTime) {
    auto& p = system("blood", 0.1f, false);
    p.play();
    Time::setTimeScale(0);
    // Twenty frames are four times the duration, so only scaled time standing still keeps the
    // system playing. Switching to unscaled time then ends it in five.
    runFrames(20);
    EXPECT_TRUE(p.isPlaying());
    p.useUnscaledTime = true;
    runFrames(5);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticlesTest, SimulateRunsAheadPausedAndPlayGoesOnFromThere) {
    auto& p = system("screenBlood1", 5.0f, false);
    p.clear();
    // Simulating leaves the system paused at the time reached. Playing continues from 1.0 s, and
    // five frames bring it to 1.1 s; simulatedTime counts only the second given here, not those
    // frames.
    p.simulate(1.0f);
    EXPECT_TRUE(p.isPaused());
    EXPECT_FLOAT_EQ(p.time(), 1.0f);
    p.play();
    runFrames(5);
    EXPECT_NEAR(p.time(), 1.1f, 1e-5f);
    EXPECT_EQ(p.clearCount(), 1);
    EXPECT_EQ(p.simulatedTime(), 1.0);
    p.simulate(9.0f);
    EXPECT_TRUE(p.isStopped()) << "simulated past its end";
    // After the end there is no position to go on from, so play starts at 0.
    p.play();
    EXPECT_EQ(p.time(), 0.0f);
}

TEST_F(ParticlesTest, ChildrenFollowUnlessOnlyTheSystemItselfIsAsked) {
    auto& root = system("group", 1.0f, true);
    auto& child = system("sparks", 1.0f, true, &root.gameObject());
    child.gameObject().setActive(false);
    root.stop();
    // Each system started on its own when added, so both are stopped first. The argument false
    // keeps a call to the system itself.
    child.stop(false);
    root.play(false);
    EXPECT_TRUE(root.isPlaying());
    EXPECT_FALSE(child.isPlaying());
    root.play();
    EXPECT_TRUE(child.isPlaying()) << "inactive children are included";
    // The second argument also clears, so root and child each stand at one clear. The clear(false)
    // below raises only the root's count to 2.
    root.stop(true, true);
    EXPECT_TRUE(child.isStopped());
    EXPECT_EQ(child.clearCount(), 1);
    root.clear(false);
    EXPECT_EQ(root.clearCount(), 2);
    EXPECT_EQ(child.clearCount(), 1);
}

TEST_F(ParticlesTest, PlayOnAwakeStartsOverWhenEnabled) {
    auto& p = system("dust", 1.0f, true);
    EXPECT_TRUE(p.isPlaying());
    runFrames(10);
    p.gameObject().setActive(false);
    p.gameObject().setActive(true);
    EXPECT_EQ(p.time(), 0.0f);
    auto& q = system("quiet", 1.0f, true);
    // The system has already started on being added; turning playOnAwake off affects later
    // activations only, so it has to be stopped by hand.
    q.stop();
    q.playOnAwake = false;
    q.gameObject().setActive(false);
    q.gameObject().setActive(true);
    EXPECT_FALSE(q.isPlaying());
}

TEST_F(ParticlesTest, RendererMaterialIsTheObjectsRenderer) {
    auto& p = system("blood", 1.0f, false);
    Renderer& r = p.renderer();
    EXPECT_EQ(&p.renderer(), &r);
    EXPECT_EQ(p.getComponent<Renderer>(), &r);
    r.setSharedMaterial(Material::create("bloodMat"));
    // Asking for the material gives the renderer its own copy, hence the name's suffix; the colour
    // goes to that copy.
    r.material()->setColor("_TintColor", Color{1, 0, 0, 1});
    EXPECT_EQ(p.renderer().material()->name(), "bloodMat (Instance)");
}

}  // namespace
