#include "engagement/FacebookFriendInfo.h"

#include "core/loading/script_asyncLoading.h"
#include "engine/Resources.h"

engine::TextureRef FriendInfo::_defaultAvatar;

engine::TextureRef FriendInfo::DefaultAvatar() {
    if (!_defaultAvatar) {
        _defaultAvatar = engine::Resources::texture("default_avatar");
        // A build without the picture still gets a recognisable placeholder.
        if (!_defaultAvatar) _defaultAvatar = engine::Texture::create("default_avatar", 64, 64);
    }
    return _defaultAvatar;
}

FriendInfo::FriendInfo()
    : ProfilePic(engine::Material::create("FriendPicture", engine::Shader::find("Sprite/Vertex Colored"))) {
    ProfilePic->setColor(engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    ProfilePic->setMainTexture(DefaultAvatar());
}

bool FriendInfo::HasProfilePic() const {
    return ProfilePic && ProfilePic->mainTexture() && ProfilePic->mainTexture() != DefaultAvatar();
}

bool FriendInfo::DoesItemFitFilter(std::string_view nameFilter) const {
    if (nameFilter.empty()) return true;
    return script_asyncLoading::UpperText(Name).find(script_asyncLoading::UpperText(nameFilter)) !=
           std::string::npos;
}
