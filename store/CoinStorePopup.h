#pragma once
// The coin store popup. This first form has a title and a close button; opening it grants the
// purchases held until a store screen showed.
#include "engine/Texture.h"
#include "store/script_storeMenu.h"

class CoinStorePopup : public script_popup {
    HF_BEHAVIOUR(CoinStorePopup, script_popup)

    void Init() override {
        script_popup::Init();
        ++inits;
        hf::store::ReleaseHeldPurchases();
    }

    int inits = 0;

    // A coin-store sale from the inbox: the packs sell at their promotional ids, with the sale
    // banner once it is downloaded. Set for the rest of the run, never cleared.
    static inline bool IsOnSpecial = false;
    static inline engine::TextureRef saleTexture;
};
