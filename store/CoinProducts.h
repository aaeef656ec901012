#pragma once
// Coin products of the store: a weapon or a dog bought with coins, at its fast-unlock price or,
// as a promotion, at its discount price. Pressing buys when the wallet holds the price and
// reports whether it did; with too few coins the no-coins popup shows.
#include <string>

#include "engine/Object.h"

class CoinWeaponsProduct : public engine::Behaviour {
    HF_BEHAVIOUR(CoinWeaponsProduct, engine::Behaviour)

    void Init(const std::string& weaponId) { itemId = weaponId; }
    // True when the weapon was paid and unlocked.
    bool OnPurchaseButtonPressed();

    std::string itemId;
    bool isPromotion = false;
};

class CoinCompanionProduct : public engine::Behaviour {
    HF_BEHAVIOUR(CoinCompanionProduct, engine::Behaviour)

    void Init(const std::string& dogId) { itemId = dogId; }
    // True when the dog was paid and is owned.
    bool OnPurchaseButtonPressed();

    std::string itemId;
    bool isPromotion = false;
};
