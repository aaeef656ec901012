#pragma once
// The cache of social-network profile pictures on the app root object. No pictures are fetched
// here yet: a request names the picture's sprite on the renderer and is recorded.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SpriteRenderer.h"

class FacebookPhotos : public engine::Behaviour {
    HF_BEHAVIOUR(FacebookPhotos, engine::Behaviour)

    // Puts the profile picture of that social id on the renderer (null: recorded only).
    void GetPhotoIntoRenderer(const std::string& socialId, engine::SpriteRenderer* renderer) {
        requests.push_back(socialId);
        if (renderer) renderer->sprite = "profile:" + socialId;
    }
    std::vector<std::string> requests;
};
