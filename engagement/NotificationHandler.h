#pragma once
// Local notifications, added to the app root object at start. This first form records that it
// started; the platform handler and the re-engagement notifications join with the notifications.
#include "engine/Object.h"

class NotificationHandler : public engine::Behaviour {
    HF_BEHAVIOUR(NotificationHandler, engine::Behaviour)

    void start() override { started = true; }

    bool started = false;
};
