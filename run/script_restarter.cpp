/*
 * Holds the list of run components and re-initialises them: a component enters itself through
 * AddToRestartList, which looks up the app root's registry, and Restart later walks that list in
 * order of entry.
 */
#include "run/script_restarter.h"

#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "engine/Log.h"
#include "run/script_restartable.h"

script_restarter* script_restarter::AppRegistry() {
    Hollowfield* root = Hollowfield::Instance();
    if (!root) return nullptr;
    return hf::core::manager<script_restarter>(*root);
}

void script_restarter::AddObject(script_restartable& obj) {
    objects.emplace_back(&obj);
}

void script_restarter::Restart() {
    // Index walk: an entry's Init may not register, but it may destroy, so read refs fresh.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        script_restartable* r = objects[i].get();
        if (!r) {
            engine::Log::warning("[script_restarter] skipped an entry whose component is gone");
            continue;
        }
        r->Restart();
    }
}

void script_restartable::AddToRestartList() {
    script_restarter* registry = script_restarter::AppRegistry();
    // Without a registry the component is logged and left out, so Restart will not reach it and
    // its Init does not run with the others.
    if (!registry) {
        engine::Log::error(std::string("[script_restartable] no restart registry for ") +
                           std::string(typeName()));
        return;
    }
    registry->AddObject(*this);
}
