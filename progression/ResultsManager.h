#pragma once
// The post-run results flow. This first form switches controller input to the menus, pays
// the run's pending coins (the score screen's step) and takes the first mission-ladder step,
// then counts the flow as played.
#include "engine/Object.h"

class ResultsManager : public engine::Behaviour {
    HF_BEHAVIOUR(ResultsManager, engine::Behaviour)

    void StartResultsFlow();

    int flowsStarted = 0;
    bool slotShowing = false;  // the results screen shows a result slot
};

class ResultsSelector {
  public:
    // The results flow of the run that just ended, created on first use in the loaded scene.
    static ResultsManager* Results();
    // True while the results screen shows a result slot; never creates the flow.
    static bool IsResultsActive();
};
