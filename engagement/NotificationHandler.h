#pragma once
// Local notifications, added to the app root object at start. This first form records that it
// started and the daily-challenge notifications it was asked to queue; the platform handler and
// the re-engagement notifications join with the notifications.
#include <vector>

#include "engine/Object.h"

class NotificationHandler : public engine::Behaviour {
    HF_BEHAVIOUR(NotificationHandler, engine::Behaviour)

    void start() override { started = true; }
    // The next daily challenge's notification, with the number of challenges completed.
    void QueueToTVNotification(int challengesCompleted) {
        queuedTVNotifications.push_back(challengesCompleted);
    }

    bool started = false;
    std::vector<int> queuedTVNotifications;
};
