/*
 * Applies device-dependent scene choices from engine hooks, each component reading a device query
 * once per call.
 */
#include "core/util/DeviceClassComponents.h"

#include <algorithm>

#include "core/Hollowfield.h"
#include "core/util/AndroidTVHelpers.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/Log.h"

void LowDevice::awake() {
    // Empty references in the chosen list are skipped.
    for (const auto& go : Hollowfield::deviceFast ? _high : _low) {
        if (go) go->setActive(true);
    }
}

void DisableOnTV::onEnable() {
    // The inequality flips the TV test when the flag is set.
    if (AndroidTVHelpers::IsAndroidTV() != m_disableNotOnTVInstead) gameObject().setActive(false);
    // Runs even when the object was just switched off.
    if (auto* animation = getComponent<engine::Animation>()) {
        animation->setWrapMode(engine::WrapMode::Loop);
        animation->play();
    }
}

void script_platformSpecific::awake() {
    if (std::find(platforms.begin(), platforms.end(), "iPod touch") != platforms.end()) return;
    engine::Log::info("Destroying object on platform " + engine::AppInfo::current().deviceModel);
    engine::destroy(gameObject());
}
