/*
 * Builds the templates of two results popups and fills them with a run's numbers.
 * buildResultsPopup picks the builder by kind; the builder creates the child objects and stores
 * references to them in the popup's fields. Populate and Init later write through those references
 * and skip the ones that are null, so a template lacking a part still works. Animation and
 * AudioSource are not stored but looked up on the popup's own object, so they have to sit there
 * and not on a child. Both popups close through the base popup's Dismiss.
 */
#include "progression/results/ResultsPopups.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/data/SoundClips.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/script_orvekExtras.h"
#include "engine/Animation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "progression/NumberCounterAnimator.h"
#include "run/script_trackables.h"
#include "ui/popups/PopupBuilders.h"

namespace {
// True only in the frame the key goes down, and only while the app root allows going back. With no
// root the key alone decides.
bool backPressed() {
    Hollowfield* root = Hollowfield::Instance();
    return engine::Input::getKeyDown(engine::KeyCode::Escape) && (!root || root->CanHitBack());
}
}  // namespace

// ---- new best score

void NewHighScorePopup::Populate() {
    // The mode doubles as the index into ModeTypes, so that array has to keep the order of
    // GAME_MODE. A mode outside the four names, a negative one included once cast to size_t,
    // leaves the picture as it was.
    const Hollowfield::GAME_MODE mode = Hollowfield::CurrentMode();
    if (modeImage && std::size_t(mode) < ModeTypes.size())
        modeImage->SetToggleState(ModeTypes[std::size_t(mode)]);
    const script_trackables* stats = script_trackables::GetInstance();
    auto* anim = getComponent<engine::Animation>();
    // Hands the animator its end value; a counter the template lacks is passed over.
    const auto count = [](NumberCounterAnimator* a, int value) {
        if (a) a->maxValue = value;
    };
    // Massacre is the one mode scored by kills; every other mode takes the distance branch. The
    // plain counter and its glow copy get the same target so that they show the same number.
    // Without run statistics both count to 0.
    if (mode != Hollowfield::GAME_MODE::MASSACRE) {
        const int distance = stats ? stats->currentDistance : 0;
        count(distanceAnimator.get(), distance);
        count(distanceGlowAnimator.get(), distance);
        if (anim) anim->play("anim_new_high_score_distance");
    } else {
        const int kills = stats ? stats->currentKills : 0;
        count(killsAnimator.get(), kills);
        count(killsGlowAnimator.get(), kills);
        if (anim) anim->play("anim_new_high_score_kills");
    }
}

void NewHighScorePopup::PlaySoundEffect(const std::string& soundEffectName) {
    if (PlayerProfile::GetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED) == 1) return;
    auto* source = getComponent<engine::AudioSource>();
    if (!source) return;
    source->ignoreListenerVolume = true;
    // The loop does not stop at the first match, so two entries of the same name would sound
    // together. A name that matches no clip plays nothing.
    for (const engine::AudioClipRef& clip : clips)
        if (clip && clip->name == soundEffectName) source->playOneShot(clip);
}

void NewHighScorePopup::update() {
    script_popup::update();
    if (backPressed()) Cancel();
}

// ---- a rival's score

void BeatScorePopup::Init(int userScore, const std::string& id, const std::string& alias) {
    // Kept in the popup because PostToFacebook needs the score after Init has returned.
    score = userScore;
    targetID = id;
    targetAlias = alias;
    engine::Renderer* picture = profilePic ? profilePic->getComponent<engine::Renderer>() : nullptr;
    // Hidden first, so the template's blank picture does not show while the photo is on its way.
    // If there is no photo component, nothing here turns the renderer back on and the popup stays
    // without a picture.
    if (picture) picture->setEnabled(false);
    Hollowfield* root = Hollowfield::Instance();
    // The photo loader is looked up on the app root's own object, not on the popup.
    FacebookPhotos* photos = root ? root->gameObject().getComponent<FacebookPhotos>() : nullptr;
    if (!photos)
        engine::Log::info("No facebook photos object found");
    else if (picture)
        photos->GetPhotoIntoRenderer(targetID, picture);
    const StringTable* strings = root ? root->strings.get() : nullptr;
    // Without a string table the bare number stands in for the translated sentence.
    if (scoreString)
        scoreString->setText(strings ? strings->TranslateWithParameter("TXT_BEATTARGET", score)
                                     : std::to_string(score));
    if (targetName) targetName->setText(targetAlias);
}

// Closes even when the social manager is absent; the post is then skipped.
void BeatScorePopup::PostToFacebook() {
    if (script_orvekExtras* extras = hf::core::manager<script_orvekExtras>())
        extras->PostScoreToFacebook(score);
    Dismiss();
}

// ---- templates

namespace hf::progression {
namespace {
using engine::GameObject;
using hf::ui::button;
using hf::ui::label;
using hf::ui::popupObject;

// Puts the label and its number animator on one new child and links them, so the animator has a
// text to write to.
NumberCounterAnimator& counter(GameObject& parent, std::string name) {
    engine::SpriteText& text = label(parent, std::move(name));
    auto& c = text.gameObject().addComponent<NumberCounterAnimator>();
    c.text = &text;
    return c;
}

script_popup& buildNewHighScore(GameObject& root) {
    auto& p = popupObject<NewHighScorePopup>(root, "NewHighScore");
    GameObject& go = p.gameObject();
    auto& modes = engine::createChild(go, "modeImage").addComponent<engine::SpriteToggle>();
    // The toggle gets its state names from the same array Populate indexes, so the two cannot
    // drift apart.
    modes.states.assign(NewHighScorePopup::ModeTypes.begin(), NewHighScorePopup::ModeTypes.end());
    p.modeImage = &modes;
    GameObject& distance = engine::createChild(go, "distance");
    p.distanceAnimator = &counter(distance, "value_distance");
    p.distanceGlowAnimator = &counter(distance, "value_distanceGlow");
    GameObject& kills = engine::createChild(go, "kills");
    p.killsAnimator = &counter(kills, "value_kills");
    p.killsGlowAnimator = &counter(kills, "value_killsGlow");
    // Only the distance pair is switched to the distance format; the kill counters keep the
    // animator's default.
    for (NumberCounterAnimator* c : {p.distanceAnimator.get(), p.distanceGlowAnimator.get()})
        c->textFormat = NumberCounterAnimator::Format::DISTANCE;
    auto& anim = go.addComponent<engine::Animation>();
    // Neither clip may start by itself, because the right one is known only when Populate has read
    // the mode.
    anim.playAutomatically = false;
    // The fanfare as the score lands, on either clip.
    const std::vector<engine::AnimationEvent> fanfare = {
        {0.25f, "PlaySoundEffect", std::string("sfx_new_high_score")}};
    // Populate plays these clips by name, so a renamed clip must be renamed there too. Both last
    // 1.5 seconds and share the event at 0.25 seconds.
    anim.addClip({"anim_new_high_score_distance", 1.5f, engine::WrapMode::Default, fanfare});
    anim.addClip({"anim_new_high_score_kills", 1.5f, engine::WrapMode::Default, fanfare});
    auto& source = go.addComponent<engine::AudioSource>();
    source.playOnAwake = false;
    // When the clip is not found the list stays empty, and PlaySoundEffect then has nothing to
    // match.
    if (engine::AudioClipRef clip = hf::core::ShippedClip("sfx_new_high_score"))
        p.clips.push_back(std::move(clip));
    button(go, "ButtonOk", p, "Dismiss");
    return p;
}

script_popup& buildBeatScore(GameObject& root) {
    auto& p = popupObject<BeatScorePopup>(root, "BeatScore");
    GameObject& go = p.gameObject();
    GameObject& pic = engine::createChild(go, "profilePic");
    // Init fetches this renderer from the profilePic object to show the photo; without it the
    // picture step is skipped.
    pic.addComponent<engine::Renderer>();
    p.profilePic = &pic;
    p.scoreString = &label(go, "value_score");
    p.targetName = &label(go, "value_name");
    button(go, "ButtonPost", p, "PostToFacebook");
    button(go, "ButtonCancel", p, "Cancel");
    return p;
}
}  // namespace

// The returned popup belongs to an object created under root, so the caller gets a pointer to use
// and not one to delete.
script_popup* buildResultsPopup(GameObject& root, script_popupManager::POPUPS kind) {
    switch (kind) {
        case script_popupManager::POPUPS::NEW_HIGH_SCORE:
            return &buildNewHighScore(root);
        case script_popupManager::POPUPS::BEAT_SCORE:
            return &buildBeatScore(root);
        default:
            return nullptr;
    }
}
}  // namespace hf::progression
