/*
 * Builds the daily challenge's popups as trees of child objects, one builder function per layout.
 * The public function picks a builder by popup kind. Each builder creates its popup under the
 * given root, adds labels, pictures and buttons, and stores pointers to them in the popup's
 * fields, so that the popup's own code has something to fill. Buttons receive the popup and the
 * name of their handler as a string, so a renamed handler must be renamed here too.
 */
#include "progression/dailychallenge/DailyChallengeContent.h"

#include <string>

#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/dailychallenge/DailyChallengePopups.h"
#include "progression/dailychallenge/DayChallengePanels.h"
#include "progression/modes/ModeSelectContent.h"
#include "ui/popups/PopupBuilders.h"
#include "ui/script_ImageLoader.h"

namespace hf::progression {
namespace {
using engine::GameObject;
using POPUPS = script_popupManager::POPUPS;

using hf::ui::button;
using hf::ui::label;
using hf::ui::picture;
using hf::ui::popupObject;

// Kills and distance each get a base object with the value label beneath it, so either line can be
// handled as a unit. The three coin fields are lists, and each receives one label here.
script_popup& buildCollect(GameObject& root) {
    auto& p = popupObject<DailyChallengeCollectPopup>(root, "DailyChallengeCollect");
    GameObject& go = p.gameObject();
    GameObject& body = engine::createChild(go, "body");
    p.kills.baseObject = &engine::createChild(body, "kills");
    p.kills.textObject = &label(*p.kills.baseObject, "value_kills");
    p.distance.baseObject = &engine::createChild(body, "distance");
    p.distance.textObject = &label(*p.distance.baseObject, "value_distance");
    p.nextTrial = &label(body, "value_nextTrial");
    p.coinText.push_back(&label(body, "value_reward"));
    p.totalCoinsPreReward.push_back(&label(body, "value_coinsBefore"));
    p.totalCoins.push_back(&label(body, "value_coinsAfter"));
    button(go, "ButtonCollect", p, "OnPurchaseButtonPressed");
    return p;
}

// The caption of the OK button is a child of the button itself, so it follows the button when that
// is moved or hidden.
script_popup& buildUpsell(GameObject& root) {
    auto& p = popupObject<DailyChallengeUpsellPopup>(root, "DailyChallengeUpsell");
    GameObject& go = p.gameObject();
    p.LimitedOfferText = &label(go, "value_limitedOffer");
    p.weaponOfferString = &label(go, "value_weaponOffer");
    p.dogOfferString = &label(go, "value_dogOffer");
    p.originalPriceText = &label(go, "value_originalPrice");
    p.salePriceText = &label(go, "value_salePrice");
    p.contentImage = &picture(go, "picture");
    p.ButtonCancel = &button(go, "ButtonCancel", p, "MissOut");
    p.ButtonOk = &button(go, "ButtonOk", p, "GetItNow");
    p.ButtonOkText = &label(p.ButtonOk->gameObject(), "value_ok");
    return p;
}

script_popup& buildProgress(GameObject& root) {
    auto& p = popupObject<DailyChallengeProgressPopup>(root, "DailyChallengeProgress");
    GameObject& go = p.gameObject();
    p.progress = &label(go, "value_progress");
    p.coinText = &label(go, "value_reward");
    // Full red, 0.8 green and no blue at full opacity make the reward text golden yellow.
    p.coinText->setColor(engine::Color{1.0f, 0.8f, 0.0f, 1.0f});
    p.nextTrial = &label(go, "value_nextTrial");
    p.totalCoins = &label(go, "value_coins");
    // The two slots keep the picture's object, not the picture, unlike the image fields of the
    // other popups.
    p.weaponSlot = &picture(go, "weaponSlot").gameObject();
    p.dogSlot = &picture(go, "dogSlot").gameObject();
    p.slider = &engine::createChild(go, "progress").addComponent<engine::SpriteSlider>();
    button(go, "ButtonNext", p, "OnNextButtonPressed");
    return p;
}

script_popup& buildInfo(GameObject& root) {
    auto& p = popupObject<DayChallengeInfoPopup>(root, "DayChallengeInfo");
    GameObject& go = p.gameObject();
    p.textContainer = &label(go, "value_message");
    p.dogUnlockText = &label(go, "value_dogUnlock");
    p.imageDisplay = &picture(go, "picture");
    GameObject& digits = engine::createChild(go, "counter");
    // The nodes are pushed in the order digit0, digit1, so a position in numberNode matches the
    // number in the node's name. Each entry pairs the node with the label that shows its digit.
    for (int i = 0; i < 2; ++i) {
        GameObject& node = engine::createChild(digits, "digit" + std::to_string(i));
        p.dayCounter.DayCounter.numberNode.push_back({&node, &label(node, "value_digit")});
    }
    engine::UIButton& ok = button(go, "ButtonOk", p, "Dismiss");
    p.okButton = &ok;
    p.okText = &label(ok.gameObject(), "txt_ok");
    return p;
}

// The single button calls OnClick here, where the info popup's button calls Dismiss.
script_popup& buildDogWon(GameObject& root) {
    auto& p = popupObject<DayChallengeCompletePopup>(root, "DayChallengeComplete");
    GameObject& go = p.gameObject();
    // Its own texts say what was won: no generic message line, which nothing would fill.
    p.completedText = &label(go, "value_completed");
    p.UnlockText = &label(go, "value_unlocked");
    p.imageDisplay = &picture(go, "picture");
    engine::UIButton& ok = button(go, "ButtonOk", p, "OnClick");
    p.okButton = &ok;
    p.okText = &label(ok.gameObject(), "txt_ok");
    return p;
}
}  // namespace

// The builders return references, so each listed kind gives a non-null pointer. A new popup kind
// needs a case here, or it falls through to null.
script_popup* buildDailyChallengePopup(GameObject& root, POPUPS kind) {
    switch (kind) {
        case POPUPS::DC_COIN_REWARD_POPUP:
            return &buildCollect(root);
        case POPUPS::DC_UPSELL:
            return &buildUpsell(root);
        case POPUPS::DC_PROGRESS_POPUP:
            return &buildProgress(root);
        case POPUPS::DAY_CHALLENGE_INFO:
            return &buildInfo(root);
        case POPUPS::DAY_CHALLENGE_COMPLETE:
            return &buildDogWon(root);
        // This popup's builder belongs to the mode selection code; it is only routed through here.
        case POPUPS::MODE_INFO_POPUP:
            return &buildModeInfoPopup(root);
        default:
            return nullptr;
    }
}
}  // namespace hf::progression
