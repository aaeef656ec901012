#pragma once
// The touch screen's pressure source. This platform measures no pressure: the default source
// reports no support and no touches. The fake lets tests drive pressure touches.
#include <vector>

#include "engine/Math.h"

namespace hf::platform {

struct PressureSample {
    engine::Vec2 position{0.0f};  // fractions 0..1 of the screen width and height
    float force = 0.0f;
    float maxForce = 0.0f;  // the largest pressure the device reports
};

class PressureTouchSource {
  public:
    virtual ~PressureTouchSource() = default;
    virtual bool supported() const = 0;
    // The pressure touches down now.
    virtual std::vector<PressureSample> touches() const = 0;
    virtual void registerForTouches() = 0;
    virtual void clearAllTouches() = 0;
};

class NoPressureTouchSource : public PressureTouchSource {
  public:
    bool supported() const override { return false; }
    std::vector<PressureSample> touches() const override { return {}; }
    void registerForTouches() override {}
    void clearAllTouches() override {}
};

class FakePressureTouchSource : public PressureTouchSource {
  public:
    bool supported() const override { return support; }
    std::vector<PressureSample> touches() const override { return down; }
    void registerForTouches() override { ++registrations; }
    void clearAllTouches() override { down.clear(); }

    bool support = true;
    std::vector<PressureSample> down;
    int registrations = 0;
};

}  // namespace hf::platform
