#pragma once
// One-call menu sounds for controls and animation events: a sound by kind, or a given clip,
// through the menu sound manager.
//
// The menu sound manager belongs to the menus subsystem; it attaches itself as the sink. Until
// one is attached the calls are dropped (with a warning).
#include "engine/Audio.h"

class AudioTrigger : public engine::Behaviour {
    HF_BEHAVIOUR(AudioTrigger, engine::Behaviour)
    HF_METHODS(HF_METHOD(PlayAudio))

    class Sink {
      public:
        virtual ~Sink() = default;
        // type: a menu sound kind number (NONE 0, BACK 1, ... POPUP_CLOSE 11).
        virtual void PlayAudio(int type) = 0;
        virtual void PlayAudio(const engine::AudioClipRef& clip) = 0;
    };
    // Not owned; attach null before the sink goes away.
    static void SetSink(Sink* sink);

    void PlayAudio(int type);
    void PlayAudioClip(engine::AudioClipRef clip);
};
