/*
 * Captures part of the screen into a texture and hands it to a callback. The static entry starts a
 * routine on the instance, which waits for the end of the frame, turns the area into pixels, trims
 * it to the wanted aspect ratio and reads it back.
 */
#include "core/util/Screenshot.h"

#include <cmath>
#include <span>
#include <string>
#include <utility>

#include "core/util/Format.h"
#include "engine/Log.h"
#include "engine/Screen.h"

namespace Tavlin::Core {
namespace {

void logFormatted(std::string_view format, float a, float b, float c, float d) {
    engine::Log::info(hf::formatComposite(format, a, b, c, d).text);
}

// Rejects NaN and infinity as well, so the later conversion to int is well defined and gives at
// least 1.
bool usableSide(float side) {
    return std::isfinite(side) && side >= 1.0f && side <= float(Screenshot::kMaxSide);
}

}  // namespace

bool Screenshot::GetScreenShot(engine::Rect area, float constrainAspectRatio, Callback callback) {
    Screenshot* shot = Instance();
    // Without an instance the callback is not called; true means only that the routine was
    // started.
    if (!shot) return false;
    shot->startRoutine(shot->CaptureScreenShot(area, constrainAspectRatio, std::move(callback)),
                       "CaptureScreenShot");
    return true;
}

// The parameters are taken by value so that they live in the coroutine across the wait.
engine::Routine Screenshot::CaptureScreenShot(engine::Rect area, float constrainAspectRatio,
                                              Callback callback) {
    co_await engine::endOfFrame();

    const float screenWidth = float(engine::Screen::width());
    const float screenHeight = float(engine::Screen::height());
    // The area is given in fractions of the screen, so x = 0.5 on a 1000-pixel-wide screen starts
    // at 500.
    float left = area.x * screenWidth;
    float bottom = area.y * screenHeight;
    const float right = (area.x + area.width) * screenWidth;
    const float top = (area.y + area.height) * screenHeight;
    float width = right - left;
    float height = top - bottom;

    if (constrainAspectRatio > 0.0f) {
        const float areaRatio = width / height;
        // Wanted ratio wider than the area: the width stays and the height shrinks around its
        // centre. A 1000 by 1000 area at ratio 2 becomes 500 high and its bottom rises by 250.
        if (constrainAspectRatio > areaRatio) {
            const float newHeight = width / constrainAspectRatio;
            logFormatted("Constrain ratio from {0} to {1} : height {2} to {3}", areaRatio,
                         constrainAspectRatio, height, newHeight);
            bottom += (height - newHeight) * 0.5f;
            height = newHeight;
        } else if (constrainAspectRatio < areaRatio) {
            const float newWidth = height * constrainAspectRatio;
            logFormatted("Constrain ratio from {0} to {1} : width {2} to {3}", areaRatio,
                         constrainAspectRatio, width, newWidth);
            // Uses the old width, so it has to come before the assignment below.
            left += (width - newWidth) * 0.5f;
            width = newWidth;
        }
    }

    const hf::FormatArg args[] = {left, left + width, bottom, bottom + height, width, height};
    engine::Log::info(
        hf::formatComposite(
            "DoScreenShot captures pixels... x: {0} to {1}, y: {2} to {3}\n -> Texture size is {4} by {5}",
            std::span<const hf::FormatArg>(args))
            .text);

    engine::TextureRef image;
    if (usableSide(width) && usableSide(height)) {
        // Fractions are cut off, and the read rectangle uses the same whole sizes so that it
        // matches the texture.
        const int pixelWidth = int(width);
        const int pixelHeight = int(height);
        image = engine::Texture::create("Screenshot", pixelWidth, pixelHeight, engine::TextureFormat::RGB24);
        image->readPixels(engine::Rect{left, bottom, float(pixelWidth), float(pixelHeight)}, 0, 0);
        image->apply();
    } else {
        engine::Log::error("Screenshot: the area of " + std::to_string(width) + " by " +
                           std::to_string(height) + " pixels cannot be captured");
    }
    // Runs after a refused size too, then with the image still default-constructed, so receivers
    // must check it.
    if (callback) callback(std::move(image));
}

}  // namespace Tavlin::Core
