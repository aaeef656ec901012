#pragma once
// The not-enough-coins popup: the message, a way to the coin store and a rewarded video.
#include <string>

#include "ui/popups/script_popupManager.h"

namespace engine {
class SpriteText;
class UIButton;
}  // namespace engine

class PerkTokensPopup : public script_popup {
    HF_BEHAVIOUR(PerkTokensPopup, script_popup)
    HF_METHODS(HF_METHOD(GetCoins), HF_METHOD(WatchVideo), HF_METHOD(Cancel))

  public:
    static constexpr std::string_view kPulseClip = "anim_watch_video_pulse";

    engine::Ref<engine::SpriteText> textContainer;
    engine::Ref<engine::UIButton> tokenButtonTransform;
    engine::Ref<engine::UIButton> watchVideoButtonTransform;
    engine::Ref<engine::UIButton> cancelBtn;

    void Init() override;
    void Init(const std::string& text) override;
    void ShowPulseAnimation(bool show);
    void GetCoins();
    void WatchVideo();
    void Cancel() override;
};
