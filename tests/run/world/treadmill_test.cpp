/*
 * Drives the treadmills that keep ground, grass and sky going under a running player, and checks
 * where the recycled pieces end up. The fixture supplies an app root, a "tile" template and a run
 * controller. A test hands the controller to a treadmill, sets its distance or position by hand,
 * then steps frames so that the treadmill reacts. Device speed and game mode are shared inputs, so
 * they are set before the component under test gets its first frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Hollowfield.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "run/HeadlessRun.h"
#include "run/script_moveAction.h"
#include "run/world/FlowControl.h"
#include "run/world/MoveGrass.h"
#include "run/world/TerrainTreadmill.h"
#include "run/world/script_grassTreadmill.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using engine::GameObject;
using engine::Vec3;
using GAME_MODE = Hollowfield::GAME_MODE;

class TreadmillTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        root = &hf::run::ensureAppRoot();
        // Treadmills name their prefab by string, so the template has to be registered before a
        // treadmill's first frame.
        eng().registerTemplate("tile", [](GameObject& g) { g.addComponent<engine::Terrain>(); });
        move = &GameObject::create("Camera_Move").addComponent<script_moveAction>();
    }
    // deviceFast is static and outlives the fixture; without the reset, a test that ends on the
    // slow setting would pass it on to the next one.
    void TearDown() override {
        Hollowfield::deviceFast = true;
        EngineFixture::TearDown();
    }
    // Neither object is owned here. Both pointers are set again by each SetUp call, including the
    // ones made inside test loops.
    Hollowfield* root = nullptr;
    script_moveAction* move = nullptr;
};

TEST_F(TreadmillTest, TheTileIndexFollowsTheRunDistanceAndKeepsThreeTilesAroundIt) {
    auto& treadmill = GameObject::create("ground").addComponent<TerrainTreadmill>();
    treadmill.chaseObject = move;
    treadmill.TerrianPrefab = "tile";
    runFrames(1);
    ASSERT_EQ(treadmill.terrianItems.size(), 3u);
    struct Case {
        float distance;
        int index;
    };
    // The index is the distance over the tile length of 190, rounded to nearest with halves going
    // to the even number: 95 / 190 = 0.5 gives 0, but 285 / 190 = 1.5 gives 2, and -1.5 gives -2.
    // 20000 / 190 = 105.26 gives 105, so a long jump must land in one frame too.
    for (const Case c : {Case{0, 0}, Case{95, 0}, Case{96, 1}, Case{285, 2}, Case{300, 2}, Case{-95, 0},
                         Case{-285, -2}, Case{20000, 105}}) {
        SCOPED_TRACE(c.distance);
        move->distanceCount = c.distance;  // the controller is not running: the count stays
        EXPECT_EQ(treadmill.GetPrimaryIndex(), c.index);
        runFrames(1);
        EXPECT_EQ(treadmill.previousIndex, c.index);
        // The primary tile and one neighbour on each side are in place: at distance 300 the tiles
        // for 1, 2 and 3 lie at z 190, 380 and 570.
        for (int k = c.index - 1; k <= c.index + 1; ++k)
            EXPECT_EQ(treadmill.GetTileByIndex(k)->transform().localPosition(),
                      Vec3(0.0f, 0.0f, 190.0f * float(k)));
    }
    // Three tiles serve an endless range of indices by wrapping modulo 3 to a slot that is not
    // negative: -1 becomes slot 2 and 4 becomes slot 1.
    EXPECT_EQ(treadmill.GetTileByIndex(-1), treadmill.terrianItems[2].get());
    EXPECT_EQ(treadmill.GetTileByIndex(4), treadmill.terrianItems[1].get());
    // Sideways treadmills follow the player's x.
    treadmill.direction = {1.0f, 0.0f, 0.0f};
    // 200 / 190 rounds to 1. distanceCount is still 20000 and would give 105, so this index can
    // only come from x.
    move->transform().setPosition({200.0f, 0.0f, 50.0f});
    EXPECT_EQ(treadmill.GetPrimaryIndex(), 1);
}

TEST_F(TreadmillTest, RowsShareOneTerrainCopyWhoseGrassTexturesSwitchByZone) {
    eng().registerTemplate("row", [](GameObject& g) {
        auto& row = g.addComponent<TerrainRow>();
        row.TerrianPrefab = "tile";
        auto data = std::make_shared<engine::TerrainData>();
        data->detailPrototypes.resize(2);
        row.terrainData = data;
        // SPRUCE has one texture for two prototypes, so the switch below also covers a definition
        // shorter than the prototype list.
        row.defaultDefintion = {engine::Texture::create("d0", 2, 2), engine::Texture::create("d1", 2, 2)};
        row.textureDefintions = {{TerrainRow::TerrainTypes::SPRUCE, {engine::Texture::create("s0", 2, 2)}}};
    });
    auto& manager = GameObject::create("terrain").addComponent<TerrianManager>();
    manager.chaseObject = move;
    manager.TerrianPrefab = "row";
    manager.direction = {1.0f, 0.0f, 0.0f};
    // The manager's items are rows, and each row is a treadmill with tiles of its own, so there
    // are two levels to fill before the checks.
    runFrames(2);
    ASSERT_EQ(manager.terrianItems.size(), 3u);
    auto* row = manager.terrianItems[0]->getComponent<TerrainRow>();
    EXPECT_EQ(row->chaseObject.get(), move);
    ASSERT_EQ(row->terrianItems.size(), 3u);
    ASSERT_TRUE(row->instancedTerrain);
    // The row works on its own copy of the terrain data. Its tiles share that copy, so one texture
    // switch changes the whole row and leaves the template's data as it was.
    EXPECT_NE(row->instancedTerrain, row->terrainData);
    for (auto& tile : row->terrianItems) {
        auto* t = tile->getComponent<engine::Terrain>();
        EXPECT_EQ(t->terrainData, row->instancedTerrain);
        EXPECT_FALSE(t->collectDetailPatches);
    }
    row->SwitchTerainTextures(TerrainRow::TerrainTypes::SPRUCE);
    EXPECT_EQ(row->instancedTerrain->detailPrototypes[0].prototypeTexture->name(), "s0");
    // A prototype without a texture in the definition is cleared and does not keep an earlier one.
    EXPECT_EQ(row->instancedTerrain->detailPrototypes[1].prototypeTexture, nullptr);
    EXPECT_EQ(row->terrainData->detailPrototypes[0].prototypeTexture, nullptr)
        << "the template data is untouched";
    row->SwitchTerainTextures(TerrainRow::TerrainTypes::CORN);  // no definition: the defaults
    EXPECT_EQ(row->instancedTerrain->detailPrototypes[1].prototypeTexture->name(), "d1");
}

TEST_F(TreadmillTest, SlowDevicesGetNoWavingGrass) {
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        Hollowfield::deviceFast = fast;
        auto& terrain = GameObject::create("t").addComponent<engine::Terrain>();
        terrain.terrainData = std::make_shared<engine::TerrainData>();
        // The terrain data has to be in place before this component runs, since the component
        // writes the grass settings into it.
        terrain.gameObject().addComponent<TerrainLowDevice>();
        runFrames(1);
        const float w = fast ? 0.6f : 0.0f;
        EXPECT_EQ(terrain.terrainData->wavingGrassSpeed, w);
        EXPECT_EQ(terrain.terrainData->wavingGrassAmount, w);
        EXPECT_EQ(terrain.terrainData->wavingGrassStrength, w);
    }
}

TEST_F(TreadmillTest, GrassPlanesAreSpacedOverTheLoopAndRecycledOneAFrameInOrder) {
    struct Case {
        const char* what;
        bool fast;
        GAME_MODE mode;
        int children, planes, spacing;
    };
    // The spacing is the loop length of 64 divided by the plane count in whole numbers: 64 / 32 =
    // 2, 64 / 8 = 8, 64 / 16 = 4. With just 10 children the count drops to 10 and the spacing to
    // 64 / 10 = 6, so those planes cover only 60.
    const Case cases[] = {
        {"fast", true, GAME_MODE::CLASSIC, 32, 32, 2},
        {"slow", false, GAME_MODE::CLASSIC, 32, 8, 8},
        {"pitch black, slow", false, GAME_MODE::PITCHBLACK, 40, 16, 4},
        {"pitch black, fast", true, GAME_MODE::PITCHBLACK, 40, 32, 2},
        {"fewer children than the rule", true, GAME_MODE::PITCHBLACK, 10, 10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own root and controller, so mode, camera position and planes do not
        // carry over.
        SetUp();
        Hollowfield::deviceFast = c.fast;
        root->SetMode(c.mode);
        GameObject& grass = GameObject::create("camGrass");
        for (int i = 0; i < c.children; ++i) {
            GameObject& plane = GameObject::create("plane");
            plane.transform().setParent(&grass.transform(), false);
            plane.addComponent<engine::Renderer>();
            // The plane and its child both carry a renderer, because switching off an unused plane
            // has to reach both.
            GameObject& mesh = GameObject::create("mesh");
            mesh.transform().setParent(&plane.transform(), false);
            mesh.addComponent<engine::Renderer>();
        }
        auto& treadmill = grass.addComponent<script_grassTreadmill>();
        treadmill.cameraObj = &move->gameObject();
        move->transform().setPosition({1.5f, 0.0f, 0.0f});
        runFrames(1);
        ASSERT_EQ(treadmill.maxPlanes, c.planes);
        EXPECT_EQ(treadmill.grassDist, c.spacing);
        for (int i = c.planes; i < c.children; ++i) {
            GameObject& unused = grass.transform().child(std::size_t(i))->gameObject();
            EXPECT_FALSE(unused.activeSelf());
            EXPECT_FALSE(unused.getComponent<engine::Renderer>()->enabled());
            EXPECT_FALSE(
                unused.transform().child(0)->gameObject().getComponent<engine::Renderer>()->enabled());
        }
        // Init lays the planes out again from the camera's x, with plane i at z = spacing * i.
        treadmill.Init();
        for (int i = 0; i < c.planes; ++i)
            EXPECT_EQ(treadmill.grassPlanes[std::size_t(i)]->transform().localPosition(),
                      Vec3(1.5f, 0.0f, float(c.spacing * i)));
        // The camera moves past the first three planes: they go 64 on, one a frame, in order.
        move->transform().setPosition({1.5f, 0.0f, float(2 * c.spacing) + 0.5f});
        // With spacing 2 the camera is at 4.5, past the planes at 0, 2 and 4. One frame moves only
        // the first of them and advances curPlane to 1.
        runFrames(1);
        EXPECT_EQ(treadmill.curPlane, 1);
        const Vec3 first = treadmill.grassPlanes[0]->transform().position();
        EXPECT_EQ(first.z, 64.0f);
        // A recycled plane gets a sideways offset of at most 1.35 from the camera's x, so x is
        // checked as a range and z exactly.
        EXPECT_LE(std::fabs(first.x - 1.5f), 1.35f);
        runFrames(5);
        // Five more frames are enough for the two planes left, and curPlane then stays at 3
        // because that plane is still ahead of the camera.
        EXPECT_EQ(treadmill.curPlane, 3);
        // The jump is 64 whatever the spacing: with spacing 6 the third plane goes from 12 to 76,
        // not to 72.
        EXPECT_EQ(treadmill.grassPlanes[2]->transform().position().z, float(2 * c.spacing) + 64.0f);
    }
}

TEST_F(TreadmillTest, HighDetailGrassLeapFrogsAtEachShiftOnlyWhereItIsUsed) {
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        SetUp();
        Hollowfield::deviceFast = fast;
        auto& grass = GameObject::create("grassTreadmill").addComponent<MoveGrass>();
        for (float z : {0.0f, 100.0f, 200.0f}) {
            GameObject& piece = GameObject::create("piece");
            piece.transform().setPosition({0.0f, 0.0f, z});
            grass.grassPool.emplace_back(&piece);
        }
        runFrames(1);
        EXPECT_EQ(grass.highGrass, fast);
        // Called directly in place of two world shifts.
        grass.MoveGrassForward();
        grass.MoveGrassForward();
        auto z = [&](int i) { return grass.grassPool[std::size_t(i)]->transform().position().z; };
        if (fast) {
            // After two moves the first two pieces stand at 0 and 100, and the third has leapt
            // from 200 to 400.
            EXPECT_EQ(z(0), -100.0f + 100.0f);
            EXPECT_EQ(z(1), 100.0f + 100.0f - 100.0f);
            EXPECT_EQ(z(2), 200.0f + 200.0f);
            EXPECT_EQ(grass.indexPosition, 2);
            EXPECT_EQ(grass.moves, 2);
        } else {
            // On a slow device the calls must do nothing: no piece moves, none is counted, and the
            // pieces are switched off.
            EXPECT_EQ(z(2), 200.0f);
            EXPECT_FALSE(grass.grassPool[0]->activeSelf());
            EXPECT_EQ(grass.moves, 0);
        }
    }
}

TEST_F(TreadmillTest, TheSkyFlowMapScrollsAndEachComponentWrapsPastTheStretch) {
    auto sky = engine::Material::create("sky");
    auto& flow = GameObject::create("skytorus").addComponent<FlowControl>();
    flow.SkyMat = sky;
    // w takes no part in the scrolling; a value that is not zero shows that it reaches the
    // material unchanged.
    flow.m_FlowMapOffset.w = 0.7f;
    runFrames(1);
    // One frame's scroll: a speed of 0.02 times a frame step of 0.02 gives 0.0004.
    const float d = 0.02f * 0.02f;
    // Started, then one frame on.
    EXPECT_EQ(sky->getVector("_FlowMapOffset"),
              engine::Vec4(0.2049213f + d, 0.05492133f + d, 0.2049213f + d, 0.7f));
    // x and z wrap first; y, 0.15 behind, wraps on its own later.
    ASSERT_TRUE(runUntil([&] { return flow.m_FlowMapOffset.x == 0.0f; }, 1000));
    // A component that passes the stretch restarts at exactly 0, without carrying the excess over,
    // which is why the wait above can compare for equality.
    EXPECT_EQ(flow.m_FlowMapOffset.z, 0.0f);
    EXPECT_GT(flow.m_FlowMapOffset.y, 0.14f);
    // y has about 0.15 left to go, which takes some 375 frames at 0.0004 each. By then x has
    // climbed about as far from 0, hence the lower bound on it.
    ASSERT_TRUE(runUntil([&] { return flow.m_FlowMapOffset.y < 0.01f; }, 1000));
    EXPECT_GT(flow.m_FlowMapOffset.x, 0.14f);
    EXPECT_EQ(sky->getVector("_FlowMapOffset"), flow.m_FlowMapOffset);

    root->SetMode(GAME_MODE::PITCHBLACK);
    // A new component is needed, as the speed is checked after a start in the new mode.
    auto& night = GameObject::create("skytorus").addComponent<FlowControl>();
    runFrames(1);
    EXPECT_EQ(night.Speed, 0.1f);
}

}  // namespace
}  // namespace hftest
