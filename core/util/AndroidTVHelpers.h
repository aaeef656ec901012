#pragma once
// Whether the device runs as a television.

class AndroidTVHelpers {
  public:
    // True in a debug build when the app root's AndroidTVDebugOverride is set. Otherwise, on
    // Android, asks the OS each time (not cached): the current activity's UI-mode service, whose
    // current mode type is compared with the television type. Without the Java player class in
    // the bridge (the plain stand-in), the device's TV flag answers. False on other platforms.
    static bool IsAndroidTV();
    // The Java player class is the one the platform layer registers (hf::platform::kPlayerClass);
    // every Java object obtained is released.
};
