#include "ui/Content.h"

#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "ui/UIAudioManager.h"

namespace hf::ui {

void registerContent(engine::Engine& e) {
    e.registerTemplate("UIAudioManager", [](engine::GameObject& root) {
        auto& source = root.addComponent<engine::AudioSource>();
        source.playOnAwake = false;
        auto& manager = root.addComponent<UIAudioManager>();
        manager.source = &source;
        for (UIAudioManager::AudioType type : engine::members<UIAudioManager::AudioType>()) {
            if (type == UIAudioManager::AudioType::NONE) continue;
            UIAudioManager::AudioDefinition d;
            d.type = type;
            RandomAudioPicker::AudioDefinition clip;
            clip.audioClip = engine::AudioClip::make("ui_" + engine::name(type), 0.25f);
            clip.oneShot = true;
            d.audioPicker.AudioDefinitions.push_back(clip);
            manager.audioDefinitions.push_back(std::move(d));
        }
    });
}

}  // namespace hf::ui
