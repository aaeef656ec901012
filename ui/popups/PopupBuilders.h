#pragma once
// Small builders the screen and popup templates share: a child object, a picture child, a text
// child, a button under the popup's "buttons" child, and the popup object itself with the popups'
// input delay.
#include <string>
#include <utility>

#include "engine/Object.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"
#include "ui/script_ImageLoader.h"

namespace hf::ui {

inline constexpr float kPopupInputDelay = 0.5f;

inline engine::GameObject& child(engine::GameObject& parent, std::string name, bool active = true) {
    engine::GameObject& g = engine::createChild(parent, std::move(name));
    g.setActive(active);
    return g;
}

inline script_ImageLoader& picture(engine::GameObject& parent, std::string name) {
    return engine::createChild(parent, std::move(name)).addComponent<script_ImageLoader>();
}

inline engine::SpriteText& label(engine::GameObject& parent, std::string name) {
    return engine::createChild(parent, std::move(name)).addComponent<engine::SpriteText>();
}

// A button under the popup's "buttons" child that calls the method on the behaviour.
inline engine::UIButton& button(engine::GameObject& popup, std::string name, engine::Behaviour& target,
                                std::string method) {
    engine::Transform* group = popup.transform().find("buttons");
    engine::GameObject& parent = group ? group->gameObject() : engine::createChild(popup, "buttons");
    auto& b = engine::createChild(parent, std::move(name)).addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = &target;
    b.methodToInvoke = std::move(method);
    return b;
}

template <typename P>
P& popupObject(engine::GameObject& root, std::string name) {
    auto& p = engine::createChild(root, "Popup_" + std::move(name)).addComponent<P>();
    p.inputDelay = kPopupInputDelay;
    return p;
}

}  // namespace hf::ui
