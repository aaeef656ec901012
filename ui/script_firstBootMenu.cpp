/*
 * Holds the boot scene until a minimum number of frames has passed and a wanted content pack has
 * reported completion, then loads the next scene once. PrepGame, called from awake, decides
 * whether to wait; the completion event clears waitingOnDLC, and update polls that flag together
 * with the frame count.
 */
#include "ui/script_firstBootMenu.h"

#include "core/Hollowfield.h"
#include "engagement/AdManager.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engagement/script_orvekExtras.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "weapons/WeaponDLCManager.h"

namespace {
WeaponDLCManager* contentSource() {
    Hollowfield* root = Hollowfield::Instance();
    return root ? root->weaponDLCManager.get() : nullptr;
}
bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}
}  // namespace

void script_firstBootMenu::awake() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root || !root->HasCompleteFirstGameRun())
        FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 0);
    PrepGame();
}

void script_firstBootMenu::PrepGame() {
    Hollowfield* root = Hollowfield::Instance();
    WeaponDLCManager* dlc = contentSource();
    const bool packActive = downloadWeapons && dlc && dlc->DLCActive;
    // Online, the pack is waited for even when already downloaded. Offline, the wait is set up
    // only for a downloaded pack, as nothing could fetch a missing one and the boot would hang on
    // it.
    if (online()) {
        if (root && root->facebookPlugin) root->facebookPlugin->Init([] {});
        if (packActive) {
            waitingOnDLC = true;
            if (!dlc->IsDownloaded()) dlc->DownloadWeaponPack();
            subscribe();
        }
    } else if (packActive && dlc->IsDownloaded()) {
        waitingOnDLC = true;
        subscribe();
    }
    if (root && root->orvekExtras) root->orvekExtras->PrepCrossPromo();
}

void script_firstBootMenu::subscribe() {
    // A token of 0 means not subscribed, so a repeated call adds no second handler.
    if (WeaponDLCManager* dlc = contentSource(); dlc && !dlcToken_)
        dlcToken_ = dlc->DLCCompleteEvent.add([self = engine::Ref<script_firstBootMenu>(this)] {
            if (self) self->WeaponDLCFinished();
        });
}

void script_firstBootMenu::unsubscribe() {
    if (!dlcToken_) return;
    if (WeaponDLCManager* dlc = contentSource()) dlc->DLCCompleteEvent.remove(dlcToken_);
    dlcToken_ = 0;
}

void script_firstBootMenu::WeaponDLCFinished() {
    waitingOnDLC = false;
    unsubscribe();
    FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 2);
}

void script_firstBootMenu::onDestroy() {
    unsubscribe();
}

void script_firstBootMenu::update() {
    // The count rises after this test: with minFrames at 1 the first update sees 0 and stays, the
    // second sees 1 and leaves. left_ stops later updates from loading again.
    if (!left_ && frames >= minFrames && !waitingOnDLC) {
        left_ = true;
        engine::Screen::setOrientation(engine::ScreenOrientation::AutoRotation);
        Hollowfield* root = Hollowfield::Instance();
        // Without a root object the player counts as new and goes to the run scene.
        if (root && root->HasCompleteFirstGameRun()) {
            engine::Input::setMultiTouchEnabled(false);
            engine::Engine::current().loadScene(kFrontEndScene);
        } else {
            AdManager::StopPreloadingAds();
            engine::Input::setMultiTouchEnabled(true);
            engine::Log::info("Launching first boot flow");
            engine::Engine::current().loadScene(kRunScene);
        }
    }
    ++frames;
}
