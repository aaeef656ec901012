/*
 * Copies the platform and debug flag from the current engine's config at construction, answers
 * platform questions from that copy, and hands quit requests to the engine.
 */
#include "engine/AppInfo.h"

namespace engine {

// Needs a current engine. Later setter calls change only this copy.
AppInfo::AppInfo()
    : platform_(Engine::current().config().platform), debugBuild_(Engine::current().config().debugBuild) {}

AppInfo& AppInfo::current() {
    return Engine::current().service<AppInfo>();
}

bool AppInfo::isMobilePlatform() const {
    return platform_ == RuntimePlatform::Android || platform_ == RuntimePlatform::IPhonePlayer;
}

bool AppInfo::isEditor() const {
    return platform_ == RuntimePlatform::WindowsEditor || platform_ == RuntimePlatform::OSXEditor;
}

void AppInfo::quit() {
    Engine::current().requestQuit();
}
bool AppInfo::quitRequested() const {
    return Engine::current().quitRequested();
}

}  // namespace engine
