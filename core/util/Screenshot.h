#pragma once
// A capture of part of the screen into an RGB image, one frame after it is asked for.
#include <functional>

#include "core/util/Singleton.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

namespace Tavlin::Core {

class Screenshot : public Singleton<Screenshot> {
    HF_BEHAVIOUR(Screenshot, Singleton<Screenshot>)

    // Takes the captured RGB image (8 bits per channel); null when the area could not be captured.
    using Callback = std::function<void(engine::TextureRef image)>;

    // Starts the capture on the single instance; false when there is no instance. `area` is in
    // screen proportions (0 to 1, origin bottom left); `constrainAspectRatio` is width over
    // height, 0 or less for none.
    static bool GetScreenShot(engine::Rect area, float constrainAspectRatio, Callback callback);

    // The capture routine: waits for the end of the frame, then copies the area into a new image.
    engine::Routine CaptureScreenShot(engine::Rect area, float constrainAspectRatio, Callback callback);

    // The largest side, in pixels, a capture may have.
    static constexpr int kMaxSide = 1 << 14;
};

}  // namespace Tavlin::Core
