#pragma once
// The device screen: size and density from the engine config, orientation flags, the sleep
// time-out, and resolution requests (recorded; there is no display).
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"

namespace engine {

HF_ENUM(ScreenOrientation, int, Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight,
        AutoRotation)

namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

struct ResolutionRequest {
    int width = 0;
    int height = 0;
    bool fullScreen = true;
};

class ScreenState : public Service {
  public:
    ScreenState();

    int width() const { return width_; }
    int height() const { return height_; }
    float dpi() const { return dpi_; }
    // Tests: a different device or a rotation.
    void setSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    void setDpi(float d) { dpi_ = d; }

    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool autorotateToPortrait = false;
    bool autorotateToPortraitUpsideDown = false;
    bool autorotateToLandscapeLeft = true;
    bool autorotateToLandscapeRight = true;
    int sleepTimeout = SleepTimeout::SystemSetting;  // seconds, or a SleepTimeout value
    bool fullScreen = true;

    // Applies the size at once and keeps the request.
    void setResolution(int w, int h, bool full);
    const std::vector<ResolutionRequest>& resolutionRequests() const { return requests_; }

  private:
    int width_;
    int height_;
    float dpi_;
    std::vector<ResolutionRequest> requests_;
};

// Engine-style facade over the current engine's screen.
namespace Screen {
ScreenState& state();
int width();
int height();
float dpi();
ScreenOrientation orientation();
void setOrientation(ScreenOrientation o);
int sleepTimeout();
void setSleepTimeout(int t);
void setResolution(int w, int h, bool fullScreen);
}  // namespace Screen

}  // namespace engine
