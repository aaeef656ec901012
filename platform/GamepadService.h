#pragma once
// The pad vendor's gamepad service for one pad family: connection state, model version and the
// binding of the engine's joystick buttons and named axes to the service's key and axis codes.
// The vendor's package is not on this machine: the default service never connects, and the
// fake lets tests drive a pad.
#include <map>
#include <memory>
#include <string>

#include "engine/Input.h"

namespace hf::platform {

class GamepadService {
  public:
    // Connection states as the service reports them.
    static constexpr int kDisconnected = 0;
    static constexpr int kConnected = 1;
    static constexpr int kConnecting = 2;
    // The model version of the full-size pad.
    static constexpr int kVersionPro = 1;

    virtual ~GamepadService() = default;
    virtual int connectionState() const = 0;
    virtual int supportedVersion() const = 0;
    // The engine's key reads the pad's key with that code.
    virtual void registerKey(engine::KeyCode key, int serviceKeyCode) = 0;
    // The engine's named axis reads the pad's axis with that code.
    virtual void registerAxis(const std::string& axisName, int serviceAxisCode) = 0;
};

// The service of a device without the vendor's package: always disconnected.
class NoGamepadService : public GamepadService {
  public:
    int connectionState() const override { return kDisconnected; }
    int supportedVersion() const override { return 0; }
    void registerKey(engine::KeyCode, int) override {}
    void registerAxis(const std::string&, int) override {}
};

// A scripted pad: tests set the state and version and read back the bindings.
class FakeGamepadService : public GamepadService {
  public:
    int connectionState() const override { return state; }
    int supportedVersion() const override { return version; }
    void registerKey(engine::KeyCode key, int code) override { keys[key] = code; }
    void registerAxis(const std::string& axis, int code) override { axes[axis] = code; }

    int state = kDisconnected;
    int version = 0;
    std::map<engine::KeyCode, int> keys;
    std::map<std::string, int> axes;
};

}  // namespace hf::platform
