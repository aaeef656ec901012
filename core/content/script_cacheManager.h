#pragma once
// The zombie pack loader, on the app root object. Every pack is one of the application's own
// templates, so every pack is available without a download. Pack names are only compared with
// the known names ("DEFAULT", "FOOTBALL", "WW2", ignoring letter case), never used as paths.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"

class script_storeMenu;

class script_cacheManager : public engine::Behaviour {
    HF_BEHAVIOUR(script_cacheManager, engine::Behaviour)

    static constexpr std::string_view IntroTemplate = "intro_sequence";

    // Resource paths of the pack templates.
    std::string defaultBundlePath;
    std::string footballBundlePath;
    std::string WW2BundlePath;

    // A running pack download; never one here, since every pack is local.
    struct BundleDownload {
        float progress = 0.0f;  // 0..1
    };

    // The store popup to tell about downloads (the store sets itself here when it opens).
    engine::Ref<script_storeMenu> storeMenu;
    bool downloadFinished = false;
    std::shared_ptr<BundleDownload> www;
    bool downloadPopupShowing = false;
    bool errorPopupLaunched = false;

    // Entered straight into the run scene (build index 2): the default pack is made at once.
    void awake() override;

    // One instance of the named pack: the default pack for "DEFAULT", or whenever the app root
    // counts no play-through yet; the football and war-time packs for "FOOTBALL" and "WW2". Any
    // other name makes nothing (null).
    engine::GameObject* LoadAssetBundle(std::string_view name);
    engine::GameObject* LoadDefaultBundle();
    engine::GameObject* LoadFootballBundle();
    engine::GameObject* LoadWW2Bundle();
    // Every pack is local.
    bool IsBundleCached(std::string_view name) const {
        (void)name;
        return true;
    }
    // The run intro's set, while the intro is still to be shown this application run; null
    // otherwise or when its template is missing (logged).
    engine::GameObject* LoadIntroScene();

  private:
    engine::GameObject* LoadBundle(const std::string& path);
};
