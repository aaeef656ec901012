#pragma once
// Social-network profile pictures on renderers and materials: the friends' faces on the boards,
// the beat-score popup, the social upsell and the friends selector. Pictures fetched by user id
// are kept as <persistent data>/fb<id>.png and used without a download for `refreshDays` days; a
// user without a picture of their own gets a copy of "default_avatar", never saved. Reads are
// plain GETs through the social stand-in's loader (no token); ids are checked before they reach
// a path or an address, and picture addresses from replies must be https (or loopback when the
// backend settings allow it).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"

class FriendInfo;

class FacebookPhotos : public engine::Behaviour {
    HF_BEHAVIOUR(FacebookPhotos, engine::Behaviour)

    std::string TEXPATH = "/fb";
    int refreshDays = 7;

    // From the cache when fresh, else downloaded and cached. A sprite renderer shows the
    // picture by the texture's name ("profile:<id>", or "default_avatar").
    void GetPhotoIntoRenderer(const std::string& id, engine::Renderer* renderer);
    void GetPhotoIntoRenderer(const std::string& id, engine::SpriteRenderer* renderer);
    // Always downloads, then refreshes the cache file.
    void GetPhotoIntoMaterial(const std::string& id, const engine::MaterialRef& material);
    // The friend's reported picture onto the friend's material; nothing cached.
    void GetPhotoIntoMaterial(FriendInfo& info);

    // Empty for an id that is not a plain graph id.
    std::string GetFileName(const std::string& id) const;
    bool DateCheck(const std::string& file) const;
    void SaveTexture(const std::string& id, const engine::Texture& texture);
    // The picture query of a user id.
    static std::string PictureQuery(const std::string& id);

    // Ids asked for, in order.
    std::vector<std::string> requests;

  private:
    // What a picture goes onto; gone when its renderer or material is.
    struct Target {
        engine::Ref<engine::Renderer> renderer;
        engine::Ref<engine::SpriteRenderer> sprite;
        std::weak_ptr<engine::Material> material;
        bool isRenderer = false, isSprite = false, isMaterial = false;
        bool alive() const;
        void enable() const;
        void put(const engine::TextureRef& texture) const;
    };
    void fromCacheOrDownload(const std::string& id, Target target);
    engine::Routine GetTexture(std::string id, Target target);
    engine::Routine GetTextureFromDisc(std::string id, Target target);
    engine::Routine SetTextureFromFriend(std::string url, std::weak_ptr<engine::Material> material);
};

namespace hf::engagement {
// The profile-picture cache of the app root object, added when it has none; null without a root.
FacebookPhotos* facebookPhotos();
}  // namespace hf::engagement
