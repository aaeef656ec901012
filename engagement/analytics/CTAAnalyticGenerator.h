#pragma once
// Call-to-action tracking: how often a named call to action is seen and used. Lifetime totals
// live in the cloud profile; each impression or conversion sends one event with the counts
// before it and the context of the moment.
#include <map>
#include <string>

#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/ui/UIButton.h"

class CTAHistory {
  public:
    explicit CTAHistory(std::string _eventName);

    void IncrementViews();
    void IncrementConversions();

    // The raw cloud-profile keys of the totals.
    std::string ImpressionProfileID() const { return "cta_impression_" + eventName; }
    std::string ConversionProfileID() const { return "cta_conversion_" + eventName; }

    std::string eventName;
    int numImpressionsThisSession = 0;
    int totalImpressions = 0;
    int totalConversions = 0;
    float lastImpressionTime = 0.0f;  // seconds since start-up
};

class CTAAnalyticGenerator {
  public:
    HF_NESTED_ENUM(CTACategory, int, IVI, VistCurrencyStore, VisitContentStore, OfferWall, Social, IAP,
                   RateGame, EnableNotifications, Brand, CurrencyConsumption, FeatureConsumption, Other,
                   PopUp)
    HF_NESTED_ENUM(CountType, int, Impression, Conversion)
    HF_NESTED_ENUM(FlowPlacement, int, PostGame, PreGame, InGame)

    // The record of that name, made (with its totals read from the profile) on first use.
    static CTAHistory& GetHistory(const std::string& name);
    static void GenerateCTAAnalyticEvent(const std::string& name, CountType type, CTACategory category,
                                         const std::string& subcategory);
    static FlowPlacement GetFlowPlacement();
    // The current menu panel's object name; empty when there is none.
    static std::string GetRecentScreen();
    static std::string GetCurrentMode();

    // One record per name for the application run.
    static std::map<std::string, CTAHistory>& history();
};

// Reports impressions when its object becomes visible and conversions when its button is tapped.
class CTAEventButton : public engine::Behaviour {
    HF_BEHAVIOUR(CTAEventButton, engine::Behaviour)

    // With recordConversions, finds the button on its object and listens to its taps.
    void awake() override;
    void onDestroy() override;
    void onBecameVisible() override;
    void LaunchAnalyticEvent(CTAAnalyticGenerator::CountType type);

    std::string eventName;
    CTAAnalyticGenerator::CTACategory category = CTAAnalyticGenerator::CTACategory::Other;
    std::string subCategory;
    bool recordImpressions = true;
    bool recordConversions = true;
    engine::Ref<engine::UIButton> button;

  private:
    engine::EventToken tapToken_ = 0;
};

// Switches a screen between a plain button and its call-to-action version.
class CTAStateButton : public engine::Behaviour {
    HF_BEHAVIOUR(CTAStateButton, engine::Behaviour)

    void awake() override { SetCallToAction(false); }
    void SetCallToAction(bool cta);
    engine::UIButton* ActiveBtn() const { return GetButton(isCTa); }
    engine::UIButton* GetButton(bool CTA) const { return CTA ? CTABtn.get() : RegularBtn.get(); }

    engine::Ref<engine::UIButton> RegularBtn;
    engine::Ref<engine::UIButton> CTABtn;
    bool isCTa = false;
};
