#pragma once
// The cache of social-network profile pictures on the app root object. No pictures are fetched
// here yet.
#include "engine/Object.h"

class FacebookPhotos : public engine::Behaviour {
    HF_BEHAVIOUR(FacebookPhotos, engine::Behaviour)
};
