#pragma once
// The store screen. This first form counts its rebuilds and records the tab it was switched to,
// the item its carousel was moved to and the zombie packs it was asked to download; the screen
// joins with the store.
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "ui/popups/script_popupManager.h"

namespace hf::store {
// Grants the purchases that completed while no store screen was showing.
void ReleaseHeldPurchases();
// The restore button: the purchase manager's restore with the internet reachable, else the
// internet-connection popup.
void RestoreFromStore();
}  // namespace hf::store

class script_storeMenu : public script_popup {
    HF_BEHAVIOUR(script_storeMenu, script_popup)

    HF_NESTED_ENUM(CATEGORY, int, ALL_WEAPONS, FREE_COINS, COINS, WEAPONS, ZOMBIES, DOGS, SPECIAL_WEAPONS,
                   NUM_CATEGORIES)

    // Rebuilds the store screen, then grants the purchases held until a store screen showed.
    void Init() override {
        script_popup::Init();
        ++inits;
        hf::store::ReleaseHeldPurchases();
    }
    void SetUpTab(CATEGORY category) { tab = category; }
    void RestorePurchases() { hf::store::RestoreFromStore(); }
    // Moves the shown tab's carousel to the item with that id.
    void ResetCarouselToIndex(const std::string& itemId) { carouselItem = itemId; }
    void StartDownloadingUnlockedZombiePack(const std::string& packName) {
        tab = CATEGORY::ZOMBIES;
        zombiePackDownloads.push_back(packName);
    }

    int inits = 0;
    CATEGORY tab = CATEGORY::SPECIAL_WEAPONS;
    std::string carouselItem;
    std::vector<std::string> zombiePackDownloads;
};
