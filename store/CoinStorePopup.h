#pragma once
// The coin store popup. This first form has a title and a close button; opening it grants the
// purchases held until a store screen showed.
#include "engine/Texture.h"
#include "engine/ui/SpriteImage.h"
#include "store/script_storeMenu.h"

class CoinStorePopup : public script_popup {
    HF_BEHAVIOUR(CoinStorePopup, script_popup)

    void Init() override {
        script_popup::Init();
        ++inits;
        hf::store::ReleaseHeldPurchases();
        SetupSalesImage();
    }
    // The sale banner: hidden without a downloaded banner, else shown exactly during a sale.
    void SetupSalesImage() {
        engine::Transform* slot = transform().find(kSalesImageSlot);
        auto* image = slot ? slot->gameObject().getComponent<engine::SpriteImage>() : nullptr;
        if (!image) return;
        const bool shown = saleTexture && IsOnSpecial;
        slot->gameObject().setActive(shown);
        if (shown) image->SetTexture(saleTexture->name());
    }
    static constexpr const char* kSalesImageSlot = "SaleBanner";

    int inits = 0;

    // A coin-store sale from the inbox: the packs sell at their promotional ids, with the sale
    // banner once it is downloaded. Set for the rest of the run, never cleared.
    static inline bool IsOnSpecial = false;
    static inline engine::TextureRef saleTexture;
};
