#pragma once
// Translates the canvas UI text on its object by the object's name, once, when first active.
#include <string>
#include <string_view>

#include "engine/Object.h"

class TranslateCanvasText : public engine::Behaviour {
    HF_BEHAVIOUR(TranslateCanvasText, engine::Behaviour)

    void start() override;

    // The translation with its first sprite-text colour tag ("[#ff0000]") removed; a "]" before
    // the "[" leaves the text as it is.
    static std::string StripColourTag(std::string text);
};
