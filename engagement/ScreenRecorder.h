#pragma once
// Screen recording for sharing a run: not available on this platform, so nothing records and no
// recording control is ever shown. The preview flag and the settings switch are kept.
#include <string>

#include "core/util/Singleton.h"
#include "engine/Object.h"

class ScreenRecorder : public Tavlin::Core::Singleton<ScreenRecorder> {
    HF_BEHAVIOUR(ScreenRecorder, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnPreviewAvailable), HF_METHOD(OnStartRecordingError),
               HF_METHOD(OnStopRecordingError), HF_METHOD(OnPreviewFinished))

    void StartRecording() {}
    void StopRecording() {}
    void DisplayRecording() {}
    void DiscardRecording() {
        if (m_recordingEnabled) PreviewAvailable = false;
    }
    void ToggleRecordingEnabled(bool enabled) { m_recordingEnabled = enabled; }
    static bool ReplayKitAvailable() { return false; }
    static bool ReplayKitEnabled() { return false; }

    void OnPreviewAvailable() { PreviewAvailable = true; }
    void OnStartRecordingError() {}
    void OnStopRecordingError() {}
    void OnPreviewFinished() {}

    bool PreviewAvailable = false;
    bool m_recordingEnabled = false;
};

// Cloud key-value changes reported by another platform: nothing listens on this one.
class IOSCloudNotificationListener : public engine::Behaviour {
    HF_BEHAVIOUR(IOSCloudNotificationListener, engine::Behaviour)
    HF_METHODS(HF_METHOD(OnKeyValueChanged))

    void OnKeyValueChanged(const std::string&) {}
};
