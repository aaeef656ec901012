#pragma once
// The cache of social-network profile pictures on the app root object. No pictures are fetched
// here yet: requests are recorded (and a sprite renderer shows the picture's name).
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SpriteRenderer.h"

namespace engine {
class Renderer;
}

class FacebookPhotos : public engine::Behaviour {
    HF_BEHAVIOUR(FacebookPhotos, engine::Behaviour)

    // Asks for the user's picture on the renderer, shown once loaded; nothing loads here, so
    // the requests are recorded.
    void LoadPicture(const std::string& userId, engine::Renderer& target) {
        (void)target;
        requests.push_back(userId);
    }
    // Puts the profile picture of that social id on the renderer (null: recorded only).
    void GetPhotoIntoRenderer(const std::string& socialId, engine::SpriteRenderer* renderer) {
        requests.push_back(socialId);
        if (renderer) renderer->sprite = "profile:" + socialId;
    }
    std::vector<std::string> requests;
};

namespace hf::engagement {
// The profile-picture cache of the app root object, added when it has none; null without a root.
FacebookPhotos* facebookPhotos();
}  // namespace hf::engagement
