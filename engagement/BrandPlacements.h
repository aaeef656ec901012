#pragma once
// Where a brand campaign shows: pictures in the menus and on the run's screen (each shown only
// while the campaign is available and has a picture for that place), the results flow's brand
// popup, the in-run popup after the branded armour is picked up, and the spawner that places
// that armour once a brand surface has shown. Links open only as http or https addresses.
#include <string>

#include "engagement/BrandIntegrationManager.h"
#include "engine/Animator.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "run/world/script_propsSpawner.h"
#include "ui/hud/InGamePopupManager.h"
#include "ui/popups/script_popupManager.h"

namespace engine {
class SpriteImage;
class UIButton;
}  // namespace engine

class BrandMenuItem : public engine::Behaviour {
    HF_BEHAVIOUR(BrandMenuItem, engine::Behaviour)
    HF_METHODS(HF_METHOD(LaunchBrandLink))

  public:
    using Config = BrandIntegrationManager::Config;

    engine::Ref<engine::SpriteImage> brandImage;
    std::string urlLink;

    // The first time the item's object comes on it decides at once whether it shows, so the menu
    // that holds it sees the answer in the same frame.
    void onEnable() override;
    // A shown item arms the armour again once the whole scene is awake: a spawner woken after it
    // missed the first call.
    void start() override;
    void onDestroy() override;

    // Shows or hides the item's object; a shown item arms the armour and sets up its nodes.
    virtual void Init(const Config& config);
    virtual void SetUpBrandNodes(const Config& config);
    virtual bool ShouldShow();
    virtual void LaunchBrandLink();
    // Puts the picture on the brand image; none keeps the image's own.
    void SetTexture(const engine::TextureRef& texture);
    // Opens the address when the internet is reachable and it is an http(s) address; offline
    // the connection popup shows instead. True when it was opened.
    static bool LaunchLink(const std::string& urlLink);

  private:
    engine::Ref<BrandIntegrationManager> subscribed_;
    engine::EventToken token_ = 0;
    bool initialised_ = false;
};

class BrandMainMenuBanner : public BrandMenuItem {
    HF_BEHAVIOUR(BrandMainMenuBanner, BrandMenuItem)

    bool ShouldShow() override;
    void SetUpBrandNodes(const Config& config) override;
    void LaunchBrandLink() override;
};

class BrandArmouryBanner : public BrandMenuItem {
    HF_BEHAVIOUR(BrandArmouryBanner, BrandMenuItem)

    bool ShouldShow() override;
    void SetUpBrandNodes(const Config& config) override;
};

class BrandInGameNotification : public BrandMenuItem {
    HF_BEHAVIOUR(BrandInGameNotification, BrandMenuItem)

    bool ShouldShow() override;
    void SetUpBrandNodes(const Config& config) override;
};

class BrandResultsPopup : public script_popup {
    HF_BEHAVIOUR(BrandResultsPopup, script_popup)
    HF_METHODS(HF_METHOD(LaunchLink), HF_METHOD(OnNextButtonPressed))

  public:
    engine::Ref<engine::SpriteImage> brandBackgroundImage;
    engine::Ref<engine::SpriteImage> armorImage;
    engine::Ref<engine::UIButton> buttonCancel;
    engine::Ref<engine::UIButton> buttonLaunchLink;
    std::string urlLink;

    void Init() override;
    void SetUpBrandNodes();
    void LaunchLink();
    void OnNextButtonPressed();
    // The back key dismisses through the per-frame check, never through Cancel.
    void Cancel() override {}
    void update() override;
};

class BrandIntegrationInGamePopup : public InGamePopup {
    HF_BEHAVIOUR(BrandIntegrationInGamePopup, InGamePopup)

  public:
    engine::Ref<engine::Animator> animator;

    void LaunchPopup() override;
    // Shown (the impression sent) or skipped, per launch.
    int shown = 0;
    int skipped = 0;
};

class BrandIntegrationArmorSpawner : public script_propsSpawner {
    HF_BEHAVIOUR(BrandIntegrationArmorSpawner, script_propsSpawner)

  public:
    void onEnable() override;
    void onDisable() override;

    // Armed by a brand surface that shows; it stays armed.
    void ShowArmor();
    bool CheckSpawnChance(const PropInfo& prop) override;
    void ResetScripts(engine::GameObject& prop, const engine::Vec3& pos) override;

  private:
    engine::EventToken token_ = 0;
    bool subscribed_ = false;
};

namespace hf::engagement {
// The brand popup of the results flow, for the popup manager's template; null for other kinds.
script_popup* buildBrandPopup(engine::GameObject& root, script_popupManager::POPUPS kind);
}  // namespace hf::engagement
