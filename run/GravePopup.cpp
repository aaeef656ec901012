/*
 * Fills and shows the popup for a weapon taken at a friend's grave. SetupData takes the image
 * names from the weapon table and the name and picture from the social manager's current friend;
 * LaunchPopup then turns the object on, starts its clip and animator trigger and plays the sound.
 * SetupData has to come first, or the popup shows what it held before.
 */
#include "run/GravePopup.h"

#include "core/Hollowfield.h"
#include "core/loading/script_asyncLoading.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/SocialUpsellManager.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Rendering.h"
#include "weapons/tables/WeaponData.h"

void GravePopup::SetupData(const std::string& weaponName) {
    // An unknown weapon id leaves the previous image names in place.
    if (const WeaponData::Data* row = WeaponData::Instance().GetByWeaponID(weaponName)) {
        itemImagePrefabName = row->MenuData.ImageType;
        itemImageState = row->MenuData.ImageStateName;
    }
    const FriendInfo& friendInfo = SocialUpsellManager::Instance().m_currentSocialFriend;
    if (nameLabel) {
        const Hollowfield* root = Hollowfield::Instance();
        std::string text = root && root->strings
                               ? root->strings->TranslateWithParameter("TXT_GRAVEITEM", friendInfo.Name)
                               : friendInfo.Name;
        nameLabel->text = script_asyncLoading::UpperText(text);
    }
    // The popup draws with its own copy, leaving the friend's material unshared.
    if (imgFriend && friendInfo.ProfilePic) imgFriend->setMaterial(friendInfo.ProfilePic->clone());
}

void GravePopup::LaunchPopup() {
    gameObject().setActive(true);
    PlayClip();
    if (auto* animator = getComponent<engine::Animator>()) animator->setTrigger("popup");
    const bool soundOn = PlayerProfile::GetLocalInt(PlayerProfile::LocalId::SOUND_ENABLED) != 1;
    if (engine::GameObject* sound = engine::GameObject::find("UIAudio/UIAudioGoalCompletePopup");
        sound && soundOn)
        if (auto* source = sound->getComponent<engine::AudioSource>()) source->play();
}
