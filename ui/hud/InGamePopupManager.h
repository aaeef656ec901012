#pragma once
// The HUD's in-run notifications (a friend's grave weapon, a mission goal, the sponsored armour,
// the daily challenge): a base for each and a first-in-first-out queue that shows one at a time
// over the running game and starts the next once the current one reports that it has finished.
#include <deque>
#include <vector>

#include "engine/Enum.h"
#include "engine/Event.h"
#include "engine/Object.h"

class InGamePopup : public engine::Behaviour {
    HF_BEHAVIOUR(InGamePopup, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnPopupFinished), HF_METHOD(Finish))

    // Shows the notification; run by the queue when it is this one's turn.
    virtual void LaunchPopup() {}
    // Tells the queue that this notification has finished.
    void OnPopupFinished();
    // The end of a notification's clip: it goes away and reports that it has finished.
    void Finish();

  protected:
    // Plays the object's clip from its start (the one its animation plays by default).
    void PlayClip();
};

// A notification that is only its clip: shown, played, gone when the clip's end calls Finish.
class InGameNotification : public InGamePopup {
    HF_BEHAVIOUR(InGameNotification, InGamePopup)

    void LaunchPopup() override;
};

class InGamePopupManager : public engine::Behaviour {
    HF_BEHAVIOUR(InGamePopupManager, engine::Behaviour)

    HF_NESTED_ENUM(InGamePopupType, int, SOCIAL_UPSELL_GRAVE, MICRO_GOAL, BRAND_INTEGRATION, DC_COMPLETE)

    struct InGamePopupPair {
        InGamePopupType popupType = InGamePopupType::SOCIAL_UPSELL_GRAVE;
        engine::Ref<InGamePopup> popup;
    };

    // Raised by a notification when it has finished.
    static engine::Event<>& popupFinished();

    void awake() override;
    void update() override;
    void onDestroy() override;

    // Idle with an empty queue; every notification object off.
    void Init();
    // Appends the notification of the first pair of that kind and returns it, for the caller
    // to fill before it shows; null when no pair has the kind. Before the first Init it is
    // returned but not queued.
    InGamePopup* QueueUpPopups(InGamePopupType type);
    // Every notification object off. A notification cut off here never reports its end, so the
    // queue stops waiting for it; queued ones still come.
    void DeactivateAllPopups();
    void OnPopupFinished() { isPopupPlaying = false; }

    std::vector<InGamePopupPair> popups;
    std::deque<engine::Ref<InGamePopup>> queuedUpPopup;
    bool isPopupPlaying = false;

  private:
    bool queueMade_ = false;
    engine::EventToken finishedToken_ = 0;
};
