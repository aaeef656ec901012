#pragma once
// Buttons that buy with coins: a weapon or a dog (or several) at its coin price, or at its
// discount price as a promotion. A press with too few coins opens the no-coins popup and spends
// nothing; a balance equal to the price is enough.
#include <string>
#include <vector>

#include "store/PurchasableProduct.h"

class CoinProduct : public PurchasableProduct {
    HF_BEHAVIOUR(CoinProduct, PurchasableProduct)

  public:
    int product_cost = 0;  // coins

    void Init(const std::string& id) override;
    void Init(const std::vector<std::string>& ids, int cost) override;
    bool OnPurchaseButtonPressed() override;
    void SetPrice(int cost) override;
    void UpdatePrice() override;

    // Pays and unlocks what the button sells, then refreshes the coin counters.
    void Unlock();
    virtual void CheckData(const std::string& id) { (void)id; }
    virtual void UnlockSinguler(const std::string& id) { (void)id; }
    virtual void UnlockMultiple() {}
};

class CoinWeaponsProduct : public CoinProduct {
    HF_BEHAVIOUR(CoinWeaponsProduct, CoinProduct)

  public:
    void CheckData(const std::string& id) override;
    void UnlockSinguler(const std::string& id) override;
    void UnlockMultiple() override;
    // Store items refresh as after a real-money purchase.
    void LaunchWeaponPurchaseDeletagte();
};

class CoinCompanionProduct : public CoinProduct {
    HF_BEHAVIOUR(CoinCompanionProduct, CoinProduct)

  public:
    void CheckData(const std::string& id) override;
    void UnlockSinguler(const std::string& id) override;
    // Charges the price once, then owns every listed dog not owned yet.
    void UnlockMultiple() override;
};
