/*
 * Forwards sound requests from every trigger to one shared sink, which must be attached before
 * sounds can play.
 */
#include "run/effects/AudioTrigger.h"

#include "engine/Log.h"
#include "engine/StaticRegistry.h"

namespace {
AudioTrigger::Sink* g_sink = nullptr;
}  // namespace

HF_STATIC_RESET(audioTriggerSink) {
    // Drops the pointer on a static reset, so no sink from earlier stays attached.
    g_sink = nullptr;
}

void AudioTrigger::SetSink(Sink* sink) {
    g_sink = sink;
}

void AudioTrigger::PlayAudio(int type) {
    if (!g_sink) {
        engine::Log::warning("[AudioTrigger] no menu sound manager for sound kind " + std::to_string(type));
        return;
    }
    g_sink->PlayAudio(type);
}

void AudioTrigger::PlayAudioClip(engine::AudioClipRef clip) {
    if (!g_sink) {
        engine::Log::warning("[AudioTrigger] no menu sound manager for a clip");
        return;
    }
    // A null clip is ignored without a warning.
    if (clip) g_sink->PlayAudio(clip);
}
