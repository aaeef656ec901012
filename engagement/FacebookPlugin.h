#pragma once
// The social network's SDK on the app root object. No SDK exists here: Init records the start,
// reports the SDK initialised at once and runs the completion; tests set the login and the
// initialised state.
#include <functional>
#include <string>

#include "engine/Object.h"

class FacebookPlugin : public engine::Behaviour {
    HF_BEHAVIOUR(FacebookPlugin, engine::Behaviour)

    void Init(std::function<void()> onInitComplete);
    bool IsInitialized() const { return initialized; }
    bool IsLoggedIn() const { return loggedIn; }
    // The user id of the current access token; empty while logged out.
    std::string AccessTokenUserId() const { return loggedIn ? accessTokenUserId : std::string(); }

    int initCalls = 0;
    // Left false by Init when set, so a test can hold the SDK "starting".
    bool holdInitialisation = false;
    bool initialized = false;
    bool loggedIn = false;
    std::string accessTokenUserId;
};
