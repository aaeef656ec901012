#pragma once
// Small store widgets on menu screens: the armoury button or offer banner that advertises the
// current rare weapon set or donation campaign with its icon and countdown, the buttons that
// open the game's page in an app store, a link button whose address names the store, and the
// progress popup of a zombie-pack download.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "store/LiveOffer.h"
#include "ui/popups/script_popupManager.h"

class script_cacheManager;

namespace engine {
class SpriteText;
class UIButton;
class UILinkButton;
}  // namespace engine

class StoreButtonPopulator : public engine::Behaviour {
    HF_BEHAVIOUR(StoreButtonPopulator, engine::Behaviour)

  public:
    using TimeSpan = LiveOfferData::TimeSpan;
    static constexpr std::string_view kPulseClip = "anim_timer_pulser";

    std::vector<engine::Ref<engine::SpriteText>> translate_text;
    engine::Ref<engine::SpriteText> countdownTimer;
    engine::Ref<engine::SpriteText> OfferEnds;
    std::string rareSetPrefabPath = "weapon_menu/Weapons/";
    engine::Ref<engine::GameObject> iconParent;
    engine::Ref<engine::GameObject> newIcon;
    engine::Ref<engine::GameObject> ArmouryTimer;
    bool DonationOverride = false;

    void start() override;
    void update() override;
    void onDestroy() override;

    void Translate();
    void OnActiveSetChanged(RareSetData* set);
    void OnActiveDonationChanged(DonationData* campaign);
    // Once a live donation campaign was seen, the widget shows donations for its whole life.
    void CheckDonationMode();
    void SetupIcon();
    void SetupText(bool armory);
    void SetupNormalInfo();
    void SetupArmoryInfo();
    void SetIcon(const std::string& iconName, TimeSpan timeLeft);

  private:
    TimeSpan TimeLeft() const;
    engine::GameObject* CountdownGroup() const;
    engine::EventToken setToken_ = 0, donationToken_ = 0;
    std::int64_t shownSecond_ = -1;  // of the countdown's text
    bool shownDonation_ = false;
};

class StoreBadges : public engine::Behaviour {
    HF_BEHAVIOUR(StoreBadges, engine::Behaviour)
    HF_METHODS(HF_METHOD(OpenStoreIOS), HF_METHOD(OpenStoreGoogle), HF_METHOD(OpenStoreWindowsPhone),
               HF_METHOD(OpenStoreWindows), HF_METHOD(OpenAmazonStore))

  public:
    HF_NESTED_ENUM(StoreType, int, IOS, Google, Windows, WindowsPhone, Amazon)

    engine::Ref<engine::UIButton> m_btnIOSStore, m_btnGoogleStore, m_btnWindowsPhoneStore, m_btnWindowsStore,
        m_btnAmazonStore;

    void awake() override;
    void OpenStoreIOS() { OpenStore(StoreType::IOS); }
    void OpenStoreGoogle() { OpenStore(StoreType::Google); }
    void OpenStoreWindowsPhone() { OpenStore(StoreType::WindowsPhone); }
    void OpenStoreWindows() { OpenStore(StoreType::Windows); }
    void OpenAmazonStore() { OpenStore(StoreType::Amazon); }
    // The game's page on that store, from the store settings; nothing without one.
    void OpenStore(StoreType type);
};

class UIStoreButtonLink : public engine::Behaviour {
    HF_BEHAVIOUR(UIStoreButtonLink, engine::Behaviour)

  public:
    std::string m_link;  // may hold "{store}"
    std::string m_campaignId;

    void start() override;
    // The link with every "{store}" named, and the campaign when there is one.
    static std::string LinkFor(std::string link, const std::string& campaignId);
};

class ZombiePackPopup : public script_popup {
    HF_BEHAVIOUR(ZombiePackPopup, script_popup)

  public:
    engine::Ref<engine::SpriteText> textContainer;
    engine::Ref<script_cacheManager> cacheManager;
    float rotation = 0.0f;
    engine::Ref<engine::GameObject> spinner;
    float spinRate = 8.0f;   // spinner steps per second
    float segments = 12.0f;  // steps per full turn
    bool dismissed = false;
    std::string downloadText;

    void start() override;
    void Init() override;
    void update() override;
    void SetText(const std::string& text);
};
