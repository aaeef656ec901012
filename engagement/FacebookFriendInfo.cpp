/*
 * Gives each friend record a grey-tinted material of its own that starts on one shared default
 * avatar, and later tells from the shown texture's name whether another picture has replaced it.
 */
#include "engagement/FacebookFriendInfo.h"

#include "core/loading/script_asyncLoading.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

engine::TextureRef FriendInfo::_defaultAvatar;

engine::TextureRef FriendInfo::DefaultAvatar() {
    if (_defaultAvatar) return _defaultAvatar;
    // A record made before any engine (a static's reset) or a build without the picture gets a
    // placeholder of the same name and size.
    static const engine::TextureRef placeholder = engine::Texture::create(kDefaultAvatar, 64, 64);
    // This return leaves _defaultAvatar unset, so a later call made with an engine present still
    // tries to load the real picture.
    if (!engine::Engine::hasCurrent()) return placeholder;
    _defaultAvatar = engine::Resources::texture(kDefaultAvatar);
    if (!_defaultAvatar) _defaultAvatar = placeholder;
    return _defaultAvatar;
}

FriendInfo::FriendInfo()
    : ProfilePic(engine::Material::create("FriendPicture", engine::Shader::find("Sprite/Vertex Colored"))) {
    ProfilePic->setColor(engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    ProfilePic->setMainTexture(DefaultAvatar());
}

bool FriendInfo::HasProfilePic() const {
    const engine::TextureRef shown = ProfilePic ? ProfilePic->mainTexture() : nullptr;
    // Names are compared, not pointers, so the copy that FacebookPhotos puts up for a silhouette
    // still counts as no picture.
    return shown && shown->name() != kDefaultAvatar;
}

bool FriendInfo::DoesItemFitFilter(std::string_view nameFilter) const {
    if (nameFilter.empty()) return true;
    return script_asyncLoading::UpperText(Name).find(script_asyncLoading::UpperText(nameFilter)) !=
           std::string::npos;
}
