#pragma once
// The single player of UI sound effects: by sound type (a weighted pick per type, with a short
// per-type cooldown on real time) or by clip; silent while the player has switched sound off.
// The button audio components attach it to sprite UI kit buttons.
#include <map>
#include <vector>

#include "engine/Audio.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "run/effects/RandomAudioPicker.h"

namespace engine {
class UIButton;
class SpriteToggle;
}  // namespace engine

class UIAudioManager : public engine::Behaviour {
    HF_BEHAVIOUR(UIAudioManager, engine::Behaviour)

    HF_NESTED_ENUM(AudioType, int, NONE, BACK, DONE, FORWARD, MISSION_SELECT, PLAY_GAME, COIN_REWARD,
                   PURCHASE, SWIPE, CLICK, COIN_STORE, POPUP_CLOSE)

    struct AudioDefinition {
        AudioType type = AudioType::NONE;
        RandomAudioPicker audioPicker;
    };
    struct AudioCooldown {
        AudioType type = AudioType::NONE;
        float cooldown = 0.0f;
    };

    static inline engine::Ref<UIAudioManager> _instance;
    // The manager; made from the template "UIAudioManager" on first use and kept across scenes.
    static UIAudioManager* Instance();

    engine::Ref<engine::AudioSource> source;
    std::vector<AudioDefinition> audioDefinitions;
    std::map<AudioType, std::size_t> audioDictionary;  // index into audioDefinitions
    std::vector<AudioCooldown> soundCooldowns;

    void PlayAudio(AudioType type);
    void PlayAudio(const engine::AudioClipRef& clip);
    // The player has not switched sound off (device key SOUND_ENABLED is 0 or absent).
    static bool EffectAudioActive();
    bool CanPlay(AudioType type) const;
    void StartCooldown(AudioType type);

    void awake() override;
    void update() override;
    void onDestroy() override;
};

// Plays a sound type when its button is tapped.
class ButtonAudio : public engine::Behaviour {
    HF_BEHAVIOUR(ButtonAudio, engine::Behaviour)
    engine::Ref<engine::UIButton> button;  // the one on this object when unset
    UIAudioManager::AudioType type = UIAudioManager::AudioType::CLICK;
    void awake() override;
};

// Plays a clip when its button is tapped.
class ButtonClipAudio : public engine::Behaviour {
    HF_BEHAVIOUR(ButtonClipAudio, engine::Behaviour)
    engine::Ref<engine::UIButton> button;
    engine::AudioClipRef clip;
    void awake() override;
};

// Plays one clip when its toggle enters state 1 and another for any other state.
class ToggleStateAudio : public engine::Behaviour {
    HF_BEHAVIOUR(ToggleStateAudio, engine::Behaviour)
    engine::Ref<engine::SpriteToggle> button;
    engine::AudioClipRef onState;
    engine::AudioClipRef offState;
    int previousState = 0;
    void start() override;
    engine::Routine registerAtEndOfFrame();

  private:
    void changed(engine::SpriteToggle& toggle);
};

namespace hf::ui {

// Gives every sprite button under root (inactive ones included) that has no sound of its own the
// one its name calls for: back and close keys, play, store, purchase, mission and video buttons,
// a click otherwise; state toggles click on and off. Returns how many were given one.
int AddButtonSounds(engine::GameObject& root);

}  // namespace hf::ui
