/*
 * Checks that an error given to QXAssertError::LogErrorPopup is logged, and that it also comes up
 * on screen in a debug build whose manager has a generic popup. The fixture removes the popup hook
 * and registers the UI content first, and the hook goes back afterwards. Each test then reads the
 * outcome from the log, the manager's current popup and the popup's text.
 */
#include <gtest/gtest.h>

#include "core/util/QXAssertError.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"
#include "ui/Content.h"
#include "ui/popups/script_popupManager.h"

namespace {

class ErrorPopupTest : public hftest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The hook outlives a single test, so the previous one is kept for TearDown() to put back.
        previous_ = QXAssertError::SetPopupHook(nullptr);
        hf::ui::registerContent(eng());
    }
    void TearDown() override {
        QXAssertError::SetPopupHook(previous_);
        EngineFixture::TearDown();
    }
    GenericPopup& addGenericPopup() {
        auto& popup = engine::GameObject::create("GenericPopup").addComponent<GenericPopup>();
        // Starts inactive, so finding it active later shows that the error launched it.
        popup.gameObject().setActive(false);
        auto& manager = *script_popupManager::Instance();
        const auto kind = std::size_t(script_popupManager::POPUPS::GENERIC);
        // Grows the list only when the slot is past its end, since indexing there would be out of
        // bounds.
        if (manager.popups.size() <= kind) manager.popups.resize(kind + 1);
        manager.popups[kind] = &popup;
        return popup;
    }
    QXAssertError::PopupHook previous_;
};

TEST_F(ErrorPopupTest, DebugBuildsShowTheErrorInTheGenericPopup) {
    engine::AppInfo::current().setDebugBuild(true);
    GenericPopup& popup = addGenericPopup();
    QXAssertError::LogErrorPopup("tile table broken");
    EXPECT_TRUE(logContains("tile table broken"));
    EXPECT_EQ(script_popupManager::Instance()->currentPopup.get(), &popup);
    EXPECT_TRUE(popup.gameObject().activeSelf());
    // The popup shows its text in capitals, while the log keeps the spelling it was given.
    EXPECT_EQ(popup.message(), "TILE TABLE BROKEN");
}

TEST_F(ErrorPopupTest, ReleaseBuildsAndMissingPopupsKeepOnlyTheLogEntry) {
    GenericPopup& popup = addGenericPopup();
    QXAssertError::LogErrorPopup("release error");
    EXPECT_TRUE(logContains("release error"));
    EXPECT_FALSE(script_popupManager::Instance()->currentPopup);
    EXPECT_EQ(popup.message(), "");

    engine::AppInfo::current().setDebugBuild(true);
    // With no slots left the error is still logged, and the failed lookup must add no message of
    // its own.
    script_popupManager::Instance()->popups.clear();
    QXAssertError::LogErrorPopup("no popup");
    EXPECT_TRUE(logContains("no popup"));
    EXPECT_FALSE(logContains("Popup NOT found"));
    EXPECT_FALSE(script_popupManager::Instance()->currentPopup);
}

}  // namespace
