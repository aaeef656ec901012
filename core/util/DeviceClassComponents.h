#pragma once
// Components that switch their scene objects on or off by device class.
#include <string>
#include <vector>

#include "engine/Object.h"

// On first activation turns on the `_high` objects on a fast device, otherwise the `_low` ones.
// It turns nothing off.
class LowDevice : public engine::Behaviour {
    HF_BEHAVIOUR(LowDevice, engine::Behaviour)

    std::vector<engine::Ref<engine::GameObject>> _high;
    std::vector<engine::Ref<engine::GameObject>> _low;

    void awake() override;
};

// On every activation turns its object off on a TV (or, with m_disableNotOnTVInstead, on any
// device that is not a TV), then loops and plays the object's animation when it has one.
class DisableOnTV : public engine::Behaviour {
    HF_BEHAVIOUR(DisableOnTV, engine::Behaviour)

    bool m_disableNotOnTVInstead = false;

    void onEnable() override;
};

// A marker for platforms other than Android; it does nothing here.
class HideOniOS : public engine::Behaviour {
    HF_BEHAVIOUR(HideOniOS, engine::Behaviour)
};

// When created, keeps its object only when `platforms` holds "iPod touch"; otherwise logs the
// device model and destroys the object.
class script_platformSpecific : public engine::Behaviour {
    HF_BEHAVIOUR(script_platformSpecific, engine::Behaviour)

    std::vector<std::string> platforms;

    void awake() override;
};
