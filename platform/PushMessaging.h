#pragma once
// Stand-in for the push-messaging service's SDK: a log level, a token-received event and a
// message-received event. Once someone listens for the token, the service answers with the
// device's token on the next platform phase (a Java-side answer, as on the device); tests can
// hold the answer back, change the token or deliver messages themselves.
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Event.h"

namespace hf::platform {

class PushMessaging : public engine::Service {
  public:
    enum class LogLevel { None, Error, Warning, Info, Debug };

    static PushMessaging& current();

    LogLevel logLevel = LogLevel::Warning;
    engine::Event<const std::string&> TokenReceived;
    engine::Event<const std::string&> MessageReceived;

    // The token the service issues to this device; none: it never answers.
    std::optional<std::string> token = std::string("fake-push-token-00000000000000000000");
    // False: the token waits for deliverToken().
    bool answerAtOnce = true;

    // Raises TokenReceived with the issued token (once per listener set, as the SDK does).
    void deliverToken();
    void deliverMessage(const std::string& message) { MessageReceived.invoke(message); }
    bool tokenDelivered() const { return delivered_; }

    void platformPhase() override;

  private:
    bool delivered_ = false;
};

}  // namespace hf::platform
