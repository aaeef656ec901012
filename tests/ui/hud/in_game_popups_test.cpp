// The in-run notification queue: one at a time in queue order, each until it reports its end,
// and a pause that cuts one off does not stop the ones after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Animation.h"
#include "support/EngineFixture.h"
#include "ui/hud/InGamePopupManager.h"

namespace hftest {
namespace {

using Type = InGamePopupManager::InGamePopupType;

// Records its launches; finishes when told.
class RecordingNotification : public InGamePopup {
    HF_BEHAVIOUR(RecordingNotification, InGamePopup)
    void LaunchPopup() override { ++launches; }
    // Nothing resets this count, so the checks compare totals over the whole test: a notification
    // cut off once and shown again reads 2.
    int launches = 0;
};

// Gives each test an initialised manager holding three kinds, every one backed by a recording
// notification that ends only when the test calls Finish().
class InGamePopupsTest : public EngineFixture {
  protected:
    // The pairs go in before Init(), because Init() puts away the notifications it finds in the
    // list and a manager that has not run it queues nothing.
    void SetUp() override {
        EngineFixture::SetUp();
        manager = &engine::GameObject::create("HUD").addComponent<InGamePopupManager>();
        // BRAND_INTEGRATION is left out on purpose: one test needs a kind without a pair, and
        // another adds its own pair for it.
        for (Type t : {Type::SOCIAL_UPSELL_GRAVE, Type::MICRO_GOAL, Type::DC_COMPLETE}) {
            auto& p = engine::createChild(manager->gameObject(), engine::name(t))
                          .addComponent<RecordingNotification>();
            manager->popups.push_back({t, &p});
            popup[t] = &p;
        }
        manager->Init();
    }
    // Which notification objects are active, by kind name.
    std::vector<std::string> onScreen() const {
        // The walk follows the order of the pairs, not of the queue. Comparing the result with a
        // one-entry list therefore also proves that no other notification is active.
        std::vector<std::string> out;
        for (const auto& pair : manager->popups)
            if (pair.popup->gameObject().activeSelf()) out.push_back(engine::name(pair.popupType));
        return out;
    }

    InGamePopupManager* manager = nullptr;
    std::map<Type, RecordingNotification*> popup;
};

TEST_F(InGamePopupsTest, NotificationsQueuedInOneFrameShowOneAfterTheOtherInQueueOrder) {
    EXPECT_TRUE(onScreen().empty()) << "Init puts every notification away";
    manager->QueueUpPopups(Type::DC_COMPLETE);
    manager->QueueUpPopups(Type::SOCIAL_UPSELL_GRAVE);
    runFrames(1);
    EXPECT_EQ(onScreen(), std::vector<std::string>{"DC_COMPLETE"});
    EXPECT_EQ(popup[Type::DC_COMPLETE]->launches, 1);
    // Five more frames pass without a Finish(), so the second entry is held back by the missing
    // end report and not by a frame count.
    runFrames(5);
    EXPECT_EQ(popup[Type::SOCIAL_UPSELL_GRAVE]->launches, 0) << "waits for the one on screen";

    // Finish() puts the notification away within the call, but the next entry comes up with the
    // following frame. That is why the screen is empty between the two checks.
    popup[Type::DC_COMPLETE]->Finish();
    EXPECT_TRUE(onScreen().empty());
    runFrames(1);
    EXPECT_EQ(onScreen(), std::vector<std::string>{"SOCIAL_UPSELL_GRAVE"});
    popup[Type::SOCIAL_UPSELL_GRAVE]->Finish();
    // With the queue empty the playing flag must drop, and the first notification still counts one
    // launch, so a finished entry is not played again.
    runFrames(3);
    EXPECT_FALSE(manager->isPopupPlaying);
    EXPECT_EQ(popup[Type::DC_COMPLETE]->launches, 1);
}

TEST_F(InGamePopupsTest, APauseThatCutsANotificationOffDoesNotBlockTheOnesQueuedAfterIt) {
    manager->QueueUpPopups(Type::MICRO_GOAL);
    manager->QueueUpPopups(Type::DC_COMPLETE);
    runFrames(1);
    ASSERT_EQ(onScreen(), std::vector<std::string>{"MICRO_GOAL"});
    // MICRO_GOAL never reports its end here. DC_COMPLETE can appear a frame later only if putting
    // the popups away also ends the wait for that report.
    manager->DeactivateAllPopups();  // the pause menu closed
    EXPECT_TRUE(onScreen().empty());
    runFrames(1);
    EXPECT_EQ(onScreen(), std::vector<std::string>{"DC_COMPLETE"});

    // With nothing on screen, putting them away leaves the queue waiting as it was.
    popup[Type::DC_COMPLETE]->Finish();
    manager->QueueUpPopups(Type::MICRO_GOAL);
    manager->DeactivateAllPopups();
    runFrames(1);
    // One launch came before the cut-off and one from the second queueing, which makes 2. A queue
    // emptied by DeactivateAllPopups() would leave it at 1.
    EXPECT_EQ(popup[Type::MICRO_GOAL]->launches, 2);
}

TEST_F(InGamePopupsTest, QueueingNeedsAPairOfTheKindAndAnInitialisedQueue) {
    EXPECT_EQ(manager->QueueUpPopups(Type::BRAND_INTEGRATION), nullptr);
    EXPECT_TRUE(manager->queuedUpPopup.empty());
    // The same object may wait twice.
    manager->QueueUpPopups(Type::MICRO_GOAL);
    // No frame runs between the two calls, so neither entry has been taken up yet and both are
    // still counted.
    manager->QueueUpPopups(Type::MICRO_GOAL);
    EXPECT_EQ(manager->queuedUpPopup.size(), 2u);

    // This manager never gets its Init(). A caller receives the notification object all the same,
    // so a non-null result does not mean that it was queued.
    auto& fresh = engine::GameObject::create("other").addComponent<InGamePopupManager>();
    auto& p = engine::createChild(fresh.gameObject(), "goal").addComponent<RecordingNotification>();
    fresh.popups.push_back({Type::MICRO_GOAL, &p});
    EXPECT_EQ(fresh.QueueUpPopups(Type::MICRO_GOAL), &p) << "handed out to be filled";
    EXPECT_TRUE(fresh.queuedUpPopup.empty()) << "but not queued before Init";
}

TEST_F(InGamePopupsTest, AClipNotificationEndsWhenItsClipDoes) {
    auto& note = engine::createChild(manager->gameObject(), "note").addComponent<InGameNotification>();
    auto& anim = note.gameObject().addComponent<engine::Animation>();
    // Switched off so that activating the object does not by itself start the clip.
    anim.playAutomatically = false;
    engine::AnimationClip clip{"anim_inGamePopup", 0.5f, engine::WrapMode::Once};
    // The event sits at 0.5 s, the very end of the clip, and calls Finish() by name. This is what
    // ends the notification without help from the test.
    clip.addEvent({0.5f, "Finish", {}});
    anim.addClip(clip);
    anim.defaultClip = clip.name;
    manager->popups.push_back({Type::BRAND_INTEGRATION, &note});
    // SetUp() ran Init() before this pair existed, so it is run again to take in the new
    // notification.
    manager->Init();
    manager->QueueUpPopups(Type::BRAND_INTEGRATION);
    runFrames(1);
    EXPECT_TRUE(note.gameObject().activeSelf());
    runSeconds(0.6);
    EXPECT_FALSE(note.gameObject().activeSelf());
    EXPECT_FALSE(manager->isPopupPlaying);
    manager->QueueUpPopups(Type::BRAND_INTEGRATION);
    runFrames(1);
    EXPECT_TRUE(note.gameObject().activeSelf()) << "queued again, shown again";
    // One frame after the launch the time must be near 0. A clip picked up where it ended would
    // read about 0.5.
    EXPECT_LT(anim.state("anim_inGamePopup")->time(), 0.1f) << "from the start";
    runSeconds(0.6);
    EXPECT_FALSE(manager->isPopupPlaying);
}

}  // namespace
}  // namespace hftest
