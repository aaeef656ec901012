#pragma once
// The cache of social-network profile pictures on the app root object. No pictures are fetched
// here yet.
#include <string>
#include <vector>

#include "engine/Object.h"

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
    std::vector<std::string> requests;
};
