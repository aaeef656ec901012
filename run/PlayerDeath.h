#pragma once
// The death sequence on the player: settles the run on the first DEAD frame, then plays the
// mauling and fades screen, fog and sound out, and at 0.9 of the fade hands over to the
// results flow. Fire skips the rest of the fade once a quarter of it has passed.
#include <vector>

#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Texture.h"
#include "run/script_restartable.h"

class PlayerInGameAttributes;

class script_flipbookTexture;

class PlayerDeath : public script_restartable {
    HF_BEHAVIOUR(PlayerDeath, script_restartable)

    // Not registered: the run controller's reset calls LoadDeathZombies.
    void awake() override;
    void Init() override;
    void LoadDeathZombies();
    void ProcessDeath();
    void playerDeath();
    void ProcessFadeOut();
    void LaunchResults();

    engine::Ref<PlayerInGameAttributes> attr;
    engine::MaterialRef skyMat;
    float fadeTimer = 0.0f;
    engine::Color currentFog{0, 0, 0, 0};
    float currentBlend = 0.0f;
    engine::Ref<engine::GameObject> playerKillerActual;  // the zombie model that caught the player
    engine::Ref<engine::GameObject> deathscreen;
    engine::Ref<engine::GameObject> deathSplat;
    engine::Ref<script_flipbookTexture> flipbookScript;  // the splat's, found on wake-up
    engine::Ref<engine::GameObject> deathStopDandies;
    std::vector<engine::TextureRef> bloodFrames;
    engine::Ref<engine::GameObject> deathArms;
    engine::Ref<engine::GameObject> skytorus;

  private:
    void hideDeathScreen();
    bool splatShown_ = false;
};
