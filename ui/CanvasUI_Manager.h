#pragma once
// Canvas UI pieces of the front end: the offer button and upsell of a canvas screen, the offer
// button shown while a component is enabled, and an object hidden while a toggle is on.
#include "engine/Object.h"

class CanvasUI_Manager : public engine::Behaviour {
    HF_BEHAVIOUR(CanvasUI_Manager, engine::Behaviour)

    engine::Ref<engine::GameObject> OfferButton;
    engine::Ref<engine::GameObject> OfferUpsell;

    void ShowOfferButton(bool show) {
        if (OfferButton) OfferButton->setActive(show);
    }
    void ShowUpsell(bool show) {
        if (OfferUpsell) OfferUpsell->setActive(show);
    }
};

class EnableCanvasOfferButton : public engine::Behaviour {
    HF_BEHAVIOUR(EnableCanvasOfferButton, engine::Behaviour)
    void start() override;
    void onDisable() override;
};

class RespondToToggle : public engine::Behaviour {
    HF_BEHAVIOUR(RespondToToggle, engine::Behaviour)
    HF_METHODS(HF_METHOD(SetActiveInverseOfToggleValue))
    void SetActiveInverseOfToggleValue(bool toggleValue) { gameObject().setActive(!toggleValue); }
};
