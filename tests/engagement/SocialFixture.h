#pragma once
// App roots for the engagement tests: one with its popup manager, and one with the social plug-in,
// the social SDK stand-in answering from its in-process host (the default friends), and shortcuts
// to start the SDK and log in.
#include <gtest/gtest.h>

#include "backend/Zentro.h"
#include "core/app/Managers.h"
#include "core/app_root/AppRootFixture.h"
#include "core/bridges/DevicePlatform.h"
#include "engagement/FacebookPlugin.h"
#include "engine/AppInfo.h"
#include "platform/SocialNetwork.h"
#include "run/input/ControllerInputManager.h"
#include "ui/Content.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {

// An app root with the device plug-ins, the UI content and its popup manager.
class PopupRootFixture : public AppRootFixture {
  protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        plugins = hf::core::installDevicePlugins();
        hf::ui::registerContent(eng());
        root = &makeRoot();
        ControllerInputManager::Init();
        popups = script_popupManager::Instance();
        runFrames(2);
    }

    hf::core::InstalledPlugins plugins;
    Hollowfield* root = nullptr;
    script_popupManager* popups = nullptr;
};

class SocialFixture : public PopupRootFixture {
  protected:
    FacebookPlugin& plugin() { return *hf::core::manager<FacebookPlugin>(*root); }
    Zentro& zentro() { return *hf::core::manager<Zentro>(*root); }
    static hf::platform::SocialNetwork& sdk() { return hf::platform::SocialNetwork::current(); }
    static void setOnline(bool on) {
        engine::AppInfo::current().internetReachability =
            on ? engine::NetworkReachability::ViaLocalArea : engine::NetworkReachability::NotReachable;
    }
    // The SDK started and, when asked, the player logged in with both friend lists read.
    void start(bool logIn) {
        plugin().Init(nullptr);
        runFrames(2);
        if (!logIn) return;
        plugin().FBLogin(nullptr, nullptr);
        ASSERT_TRUE(runUntil(
            [this] { return plugin().FriendListReady() && !plugin().InvitableFriends().empty(); }, 20));
    }
};

}  // namespace hftest
