/*
 * Puts an event on the clip of each definition whose clip is found; when playback reaches it,
 * PlayAnimEvent is called by name and the index it carries picks the callbacks to run.
 */
#include "weapons/AnimationEventRegister.h"

#include "engine/Log.h"

void AnimationEventRegister::awake() {
    auto* anim = getComponent<engine::Animation>();
    for (std::size_t i = 0; i < events.size(); ++i) {
        EventDefinitions& d = events[i];
        d.registoredEvent.time = d.eventTime;
        d.registoredEvent.functionName = "PlayAnimEvent";
        // The index is fixed here, so reordering or removing entries of events after awake would
        // make clips run another definition's callbacks.
        d.registoredEvent.arg = int(i);
        engine::AnimationClip* clip = anim ? anim->getClip(d.animName) : nullptr;
        if (!clip) {
            engine::Log::warning("[AnimationEventRegister] " + gameObject().name() + " has no clip \"" +
                                 d.animName + "\"");
            continue;
        }
        clip->addEvent(d.registoredEvent);
    }
}

void AnimationEventRegister::PlayAnimEvent(int index) {
    if (index < 0 || std::size_t(index) >= events.size()) return;
    for (const auto& cb : events[std::size_t(index)].animEvent)
        if (cb) cb();
}

void AnimationEventRegister::Warmup() {
    for (std::size_t i = 0; i < events.size(); ++i) PlayAnimEvent(int(i));
}
