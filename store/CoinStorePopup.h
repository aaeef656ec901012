#pragma once
// The coin store popup: coin packs for real money, a rewarded video for free coins and the
// offer wall. Opening it grants the purchases held until a store screen showed. The menu
// button with the coin count that opens it is CoinStoreButton.
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "store/PriceInfo.h"
#include "store/script_storeMenu.h"

class CashProduct;
class CTAEventButton;
class PrefabLoader;

namespace engine {
class Animator;
class AudioSource;
class SpriteText;
class UIButton;
}  // namespace engine

class CoinStorePopup : public script_popup {
    HF_BEHAVIOUR(CoinStorePopup, script_popup)
    HF_METHODS(HF_METHOD(Cancel), HF_METHOD(WatchVideo), HF_METHOD(LaunchTapjoy))

  public:
    // One coin pack row, set with the popup's template.
    struct CoinItemDefinition {
        engine::Ref<CashProduct> coin_pack;
        std::string coin_packs_id;  // the pack's "coin_store_data" id
        engine::Ref<engine::SpriteText> coinValue;
        PriceInfo priceDisplay;
        engine::Ref<PrefabLoader> salesImageSlot;
        bool PrimaryBtn = false;
    };

    std::vector<CoinItemDefinition> coinItemDefinitions;
    engine::Ref<engine::SpriteText> TotalCoinsText;
    engine::Ref<engine::SpriteText> watchVideoRewardText;
    engine::Ref<engine::UIButton> escapeButton, watchVideoButton, freeDealsButton;
    engine::Ref<CTAEventButton> watchVideoAnalytics;
    engine::Ref<engine::Animator> m_animator;
    static inline engine::Ref<engine::AudioSource> clickAudio;
    // The sale banner and the sale itself, set by the coin-store sale reader; never reset while
    // the game runs.
    static inline engine::TextureRef saleTexture;
    static inline bool IsOnSpecial = false;

    void start() override;
    void update() override;
    void onDestroy() override;

    void MoveDownATier(bool startAtEndOfTier, int specificTier, int specificButton,
                       bool usePrevTierButton) override;
    void Init() override;
    void OnNodeReactivated() override;
    void OnNodeDeactivated() override;
    void Cancel() override;

    void InitialiseCoinPacks();
    void UpdateCoinAmount();
    void RefreshPrices();
    void InitialiseInput();
    void UpdateWatchVideoRewardValue();
    void SetupSalesImage(CoinItemDefinition& definition);
    // The first definition with PrimaryBtn, or -1.
    int PrimaryCoinIndex() const;

    static void FreeDealOnClick();
    void LaunchTapjoy() { FreeDealOnClick(); }
    void WatchVideo();

    int inits = 0;

  private:
    static void PlayClick();
    void Trigger(const char* name);
    engine::Routine HighlightPrimary(engine::Ref<engine::UIButton> button);
    engine::EventToken purchaseCompleteToken_ = 0;
};

class CoinStoreButton : public engine::Behaviour {
    HF_BEHAVIOUR(CoinStoreButton, engine::Behaviour)
    HF_METHODS(HF_METHOD(CoinStore))

  public:
    std::string menuName;  // the analytics source
    engine::Ref<engine::GameObject> notification;
    engine::Ref<engine::SpriteText> tokenCount;
    engine::Ref<engine::UIButton> button;

    void start() override;
    void onEnable() override;
    void onDestroy() override;

    void CheckSeen();
    void UpdateTokenCount();
    void SetButtonActive(bool active);
    void CoinStore();

  private:
    bool started_ = false;
    engine::EventToken tokensToken_ = 0, purchaseToken_ = 0;
};
