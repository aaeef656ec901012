#pragma once
// A fresh engine with the app root and the run scene "fenmarch_dynamic" loaded and first
// activated, plus shortcuts to its parts.
#include <gtest/gtest.h>

#include <sstream>

#include "core/Hollowfield.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Engine.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/ResultsManager.h"
#include "progression/results/ResultsPlayback.h"
#include "progression/unlocks/script_unlockManager.h"
#include "run/Content.h"
#include "run/HeadlessRun.h"
#include "run/PlayerInGameAttributes.h"
#include "run/RunStarter.h"
#include "run/input/TouchControls2.h"
#include "run/script_moveAction.h"
#include "run/script_restarter.h"
#include "run/script_trackables.h"
#include "run/world/script_worldEverything.h"
#include "support/EngineFixture.h"

namespace hftest {

class RunFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hf::run::registerContent(eng());
        root = &hf::run::ensureAppRoot();
    }

    // Loads the run scene and runs its first frame (the components join the registry).
    void loadRunScene(Hollowfield::GAME_MODE mode = Hollowfield::GAME_MODE::CLASSIC) {
        root->SetMode(mode);
        eng().loadSceneNow("fenmarch_dynamic");
        runFrames(1);
        move = script_moveAction::Instance();
        ASSERT_NE(move, nullptr);
        attr = move->attr.get();
        world = engine::GameObject::find("worldEverything")->getComponent<script_worldEverything>();
        stats = script_trackables::GetInstance();
    }

    // A player who completed a first run and has seen the intro since the app started.
    void makeReturningPlayer(bool introSeen = true) {
        root->playthroughs = 1;
        PlayerProfile::SetInt(PlayerProfile::CloudId::PLAYTHROUGHS, 1);
        root->unlockManager->weaponUnlockData[1].weaponUnlocked = true;
        root->introShown = introSeen;
    }

    // The run scene with a returning player, started straight into GAME; no zombies placed.
    void startPlaying(Hollowfield::GAME_MODE mode = Hollowfield::GAME_MODE::CLASSIC) {
        makeReturningPlayer();
        loadRunScene(mode);
        world->zombiePool.reset();  // nothing in the way unless a test puts it there
        ASSERT_TRUE(RunStarter::StartRun());
        ASSERT_EQ(move->currentState, script_moveAction::GameState::GAME);
    }

    // Plays the results flow of the run that ended as the player would, continuing each screen.
    void finishResults() {
        std::ostringstream steps;
        ASSERT_TRUE(ResultsSelector::IsResultsActive());
        ASSERT_TRUE(hf::progression::playResults(eng(), steps)) << steps.str();
    }

    script_perkManager& perks() { return *root->perkManager; }
    TouchControls2& controls() { return *TouchControls2::GetInstance(); }
    script_restarter& registry() { return *root->restartManager; }
    static std::vector<std::string> eventNames() { return Tavlin::Analytics::Analytics::SentNames(); }

    Hollowfield* root = nullptr;
    script_moveAction* move = nullptr;
    PlayerInGameAttributes* attr = nullptr;
    script_worldEverything* world = nullptr;
    script_trackables* stats = nullptr;
};

}  // namespace hftest
