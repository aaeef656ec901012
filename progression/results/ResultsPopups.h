#pragma once
// The popups of the results: the new best score, and a rival's score offered for posting to the
// social network.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "ui/popups/script_popupManager.h"

class NumberCounterAnimator;
namespace engine {
class SpriteText;
class SpriteToggle;
}  // namespace engine

class NewHighScorePopup : public script_popup {
    HF_BEHAVIOUR(NewHighScorePopup, script_popup)

    // The mode pictures' state names, by game mode.
    static constexpr std::array<std::string_view, 4> ModeTypes{"CLASSIC", "HARDCORE", "MASSACRE",
                                                               "FLASHLIGHT"};

    // Shows the mode and counts up to the run's distance (kills in massacre).
    void Populate();
    // Plays the clips of that name once on the popup's audio source, unless the sound is off.
    void PlaySoundEffect(const std::string& soundEffectName);
    void update() override;

    std::vector<engine::AudioClipRef> clips;
    engine::Ref<engine::SpriteToggle> modeImage;
    engine::Ref<NumberCounterAnimator> distanceAnimator, distanceGlowAnimator;
    engine::Ref<NumberCounterAnimator> killsAnimator, killsGlowAnimator;
};

class BeatScorePopup : public script_popup {
    HF_BEHAVIOUR(BeatScorePopup, script_popup)
    HF_METHODS(HF_METHOD(PostToFacebook), HF_METHOD(Cancel), HF_METHOD(Dismiss))

    // Shows the rival's picture (once loaded), alias and the score to beat.
    void Init(int userScore, const std::string& id, const std::string& alias);
    using script_popup::Init;
    // Posts the score to the social network and closes.
    void PostToFacebook();
    void Cancel() override { Dismiss(); }

    engine::Ref<engine::GameObject> profilePic;
    engine::Ref<engine::SpriteText> scoreString, targetName;
    std::string targetID;
    std::string targetAlias;
    int score = 0;
};

namespace hf::progression {
// The results popups of the popup manager's template; null for other kinds.
script_popup* buildResultsPopup(engine::GameObject& root, script_popupManager::POPUPS kind);
}  // namespace hf::progression
