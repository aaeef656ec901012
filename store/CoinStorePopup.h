#pragma once
// The coin store popup: coin packs for real money, a rewarded video for free coins and the
// offer wall. Opening it grants the purchases held until a store screen showed.
#include <string>
#include <vector>

#include "store/PriceInfo.h"
#include "store/script_storeMenu.h"

class CashProduct;
class PrefabLoader;

namespace engine {
class SpriteText;
}

class CoinStorePopup : public script_popup {
    HF_BEHAVIOUR(CoinStorePopup, script_popup)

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

    // Set by the coin-store sale reader; never reset while the game runs.
    static inline bool IsOnSpecial = false;

    void Init() override {
        script_popup::Init();
        ++inits;
        hf::store::ReleaseHeldPurchases();
    }

    std::vector<CoinItemDefinition> coinItemDefinitions;
    int inits = 0;
};
