#include "platform/PushMessaging.h"

namespace hf::platform {

PushMessaging& PushMessaging::current() {
    return engine::Engine::current().service<PushMessaging>();
}

void PushMessaging::deliverToken() {
    if (!token) return;
    delivered_ = true;
    const std::string issued = *token;
    TokenReceived.invoke(issued);
}

void PushMessaging::platformPhase() {
    // A listener that left takes the answer with it: a new one is answered again.
    if (TokenReceived.empty()) {
        delivered_ = false;
        return;
    }
    if (answerAtOnce && !delivered_) deliverToken();
}

}  // namespace hf::platform
