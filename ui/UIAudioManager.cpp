/*
 * Plays interface sounds through one shared audio source and attaches them to buttons and toggles.
 * The manager is made on first request, and awake indexes its definitions by sound type. A tap or
 * state change reaches the button components, which ask for the manager and pass it a type or a
 * clip. Types pass a mute check and a short cooldown, while clips pass the mute check and are
 * dropped while the panels start up. AddButtonSounds walks a finished tree and chooses a component
 * for each silent button from its class and object name.
 */
#include "ui/UIAudioManager.h"

#include <string>
#include <string_view>

#include "core/data/SoundClips.h"
#include "core/profile/PlayerProfile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"

namespace {
// Seconds during which a repeat of the same type is dropped. With 0.02 s frames the counter goes
// 0.05, 0.03, 0.01, then below zero, so the type can sound again after the third update.
constexpr float kCooldown = 0.05f;
}

// May return null when the template's object carries no UIAudioManager, so callers test the
// result.
UIAudioManager* UIAudioManager::Instance() {
    if (!_instance) {
        engine::Engine& eng = engine::Engine::current();
        engine::GameObject* made =
            eng.hasTemplate("UIAudioManager") ? eng.instantiate("UIAudioManager") : nullptr;
        if (!made) {
            made = &engine::GameObject::create("UIAudioManager");
            made->addComponent<UIAudioManager>();
        }
        made->dontDestroyOnLoad();
        // awake registers the instance itself if it has already run by now; this covers the case
        // where it has not.
        if (!_instance) _instance = made->getComponent<UIAudioManager>();
    }
    return _instance.get();
}

void UIAudioManager::awake() {
    if (_instance && _instance.get() != this) {
        // A second manager removes its whole object and returns before touching the source or the
        // table, so the first one stays in charge.
        engine::destroy(gameObject());
        return;
    }
    _instance = this;
    if (!source) source = getComponent<engine::AudioSource>();
    if (!source) {
        auto& s = gameObject().addComponent<engine::AudioSource>();
        s.playOnAwake = false;
        source = &s;
    }
    // Keeps these sounds at their own level when the listener volume is changed.
    source->ignoreListenerVolume = true;
    audioDictionary.clear();
    for (std::size_t i = 0; i < audioDefinitions.size(); ++i) {
        const AudioDefinition& d = audioDefinitions[i];
        if (audioDictionary.count(d.type)) {
            engine::Log::error("UIAudioManager: multiple clips registored to same audio type - " +
                               engine::name(d.type));
            continue;
        }
        // The first definition of a type wins. The table stores positions, so reordering or
        // removing audioDefinitions after awake would make it point at the wrong entry.
        audioDictionary[d.type] = i;
    }
}

void UIAudioManager::onDestroy() {
    // A destroyed duplicate must not clear the reference to the surviving manager.
    if (_instance.get() == this) _instance.reset();
}

bool UIAudioManager::EffectAudioActive() {
    return PlayerProfile::GetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED) == 0;
}

bool UIAudioManager::CanPlay(AudioType type) const {
    for (const AudioCooldown& c : soundCooldowns)
        if (c.type == type) return c.cooldown <= 0.0f;
    // A type with no entry has not been played yet, so it is free to play.
    return true;
}

void UIAudioManager::StartCooldown(AudioType type) {
    for (AudioCooldown& c : soundCooldowns)
        if (c.type == type) {
            // Reusing the entry keeps at most one per type, which CanPlay relies on because it
            // stops at the first match.
            c.cooldown = kCooldown;
            return;
        }
    soundCooldowns.push_back({type, kCooldown});
}

void UIAudioManager::PlayAudio(AudioType type) {
    if (!EffectAudioActive()) return;
    auto it = audioDictionary.find(type);
    // A type without a definition leaves here, before a cooldown entry is made for it.
    if (it == audioDictionary.end() || !CanPlay(type)) return;
    StartCooldown(type);
    if (engine::AudioSource* s = source.get()) audioDefinitions[it->second].audioPicker.PlayRandomClip(*s);
}

// Clips have no cooldown. The start-up test silences state changes made while the panel manager is
// still setting up its panels.
void UIAudioManager::PlayAudio(const engine::AudioClipRef& clip) {
    if (engine::Engine::hasCurrent())
        if (engine::SpritePanelManager* panels = engine::ui::panelManager(engine::Engine::current());
            panels && panels->startingUp())
            return;
    if (!EffectAudioActive() || !clip) return;
    if (engine::AudioSource* s = source.get()) s->playOneShot(clip);
}

void UIAudioManager::update() {
    // Unscaled time lets cooldowns run out even while game time is slowed or stopped.
    const float dt = engine::Time::unscaledDeltaTime();
    for (AudioCooldown& c : soundCooldowns) c.cooldown -= dt;
}

// ---------------------------------------------------------------- button audio

namespace {
engine::UIButton* buttonOf(engine::Behaviour& self, engine::Ref<engine::UIButton>& button) {
    if (!button) button = self.getComponent<engine::UIButton>();
    return button.get();
}
bool isTap(const engine::POINTER_INFO& p) {
    return p.evt == engine::POINTER_INFO::INPUT_EVENT::TAP;
}
}  // namespace

void ButtonAudio::awake() {
    // The delegate holds a Ref and tests it, because the button may outlive this component. The
    // type is read at the tap, so it can still be set after the delegate is added.
    if (engine::UIButton* b = buttonOf(*this, button))
        b->AddInputDelegate([self = engine::Ref<ButtonAudio>(this)](engine::POINTER_INFO& p) {
            if (self && isTap(p))
                if (UIAudioManager* m = UIAudioManager::Instance()) m->PlayAudio(self->type);
        });
}

void ButtonClipAudio::awake() {
    if (engine::UIButton* b = buttonOf(*this, button))
        b->AddInputDelegate([self = engine::Ref<ButtonClipAudio>(this)](engine::POINTER_INFO& p) {
            if (self && isTap(p))
                if (UIAudioManager* m = UIAudioManager::Instance()) m->PlayAudio(self->clip);
        });
}

void ToggleStateAudio::start() {
    if (!button) button = getComponent<engine::SpriteToggle>();
    if (!button) return;
    previousState = button->StateNum();
    // Waiting until the end of the frame keeps state changes made during the rest of this frame
    // silent.
    startRoutine(registerAtEndOfFrame(), "registerAtEndOfFrame");
}

engine::Routine ToggleStateAudio::registerAtEndOfFrame() {
    co_await engine::endOfFrame();
    if (engine::SpriteToggle* t = button.get())
        t->AddValueChangedDelegate(
            [self = engine::Ref<ToggleStateAudio>(this)](engine::SpriteToggle& toggle) {
                if (self) self->changed(toggle);
            });
}

void ToggleStateAudio::changed(engine::SpriteToggle& toggle) {
    const int now = toggle.StateNum();
    // The delegate may report a state that is already current; only a real change sounds. A move
    // between two states other than 1, such as 2 to 0, plays offState.
    if (now == previousState) return;
    if (UIAudioManager* m = UIAudioManager::Instance()) m->PlayAudio(now == 1 ? onState : offState);
    previousState = now;
}

namespace hf::ui {
namespace {

bool has(const std::string& name, std::string_view word) {
    return name.find(word) != std::string::npos;
}

// Matching is case-sensitive and the first hit wins, so the order matters: "StoreBackButton" gives
// BACK, not COIN_STORE. "ModesButton" gives MISSION_SELECT through "Mode", and "SettingsButton"
// matches nothing and gives CLICK.
UIAudioManager::AudioType typeFor(const std::string& name) {
    using T = UIAudioManager::AudioType;
    if (has(name, "Back") || has(name, "Exit")) return T::BACK;
    if (has(name, "Close") || has(name, "ButtonOk") || has(name, "Cancel")) return T::POPUP_CLOSE;
    if (has(name, "Play") || has(name, "Start")) return T::PLAY_GAME;
    if (has(name, "Store") || has(name, "Coin")) return T::COIN_STORE;
    if (has(name, "Buy") || has(name, "Purchase") || has(name, "Unlock")) return T::PURCHASE;
    if (has(name, "Mission") || has(name, "Mode")) return T::MISSION_SELECT;
    if (has(name, "Next") || has(name, "Continue") || has(name, "Done")) return T::FORWARD;
    return T::CLICK;
}

}  // namespace

int AddButtonSounds(engine::GameObject& root) {
    int given = 0;
    for (engine::UIButton* b : root.getComponentsInChildren<engine::UIButton>(true)) {
        engine::GameObject& g = b->gameObject();
        // Skipping buttons that already have a sound keeps hand-picked ones and makes a second
        // call on the same tree add nothing.
        if (g.getComponent<ButtonAudio>() || g.getComponent<ButtonClipAudio>() ||
            g.getComponent<ToggleStateAudio>())
            continue;
        const std::string& name = g.name();
        // The class is tested before the name, so a toggle gets state sounds whatever it is
        // called.
        if (auto* toggle = dynamic_cast<engine::SpriteToggle*>(b)) {
            auto& a = g.addComponent<ToggleStateAudio>();
            a.button = toggle;
            a.onState = hf::core::ShippedClip("ui_toggle_on");
            a.offState = hf::core::ShippedClip("ui_toggle_off");
        } else if (has(name, "Boost") || has(name, "Video") || has(name, "FreePerks")) {
            // The rewarded videos have a sound of their own.
            auto& a = g.addComponent<ButtonClipAudio>();
            a.button = b;
            a.clip = hf::core::ShippedClip("ui_video_offer");
        } else {
            auto& a = g.addComponent<ButtonAudio>();
            a.button = b;
            a.type = typeFor(name);
        }
        ++given;
    }
    return given;
}

}  // namespace hf::ui
