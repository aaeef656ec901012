#pragma once
// The sponsored-campaign component. No campaign is available here; the end of a game is counted.
#include "engine/Object.h"

class BrandIntegrationManager : public engine::Behaviour {
    HF_BEHAVIOUR(BrandIntegrationManager, engine::Behaviour)

    static BrandIntegrationManager* Instance() { return s_instance.get(); }

    void awake() override { s_instance = this; }
    void onDestroy() override {
        if (s_instance.get() == this) s_instance.reset();
    }

    // Raises the campaign's event when a campaign may be shown; none exists yet.
    void OnGameComplete() { ++gamesCompleted; }

    int gamesCompleted = 0;

  private:
    static inline engine::Ref<BrandIntegrationManager> s_instance;
};
