/*
 * Runs panel transitions and keeps track of which panel is current. The manager changes its
 * current panel first and then calls StartTransition, which updates the showing flag at once and
 * plays the transition as a routine on a host behaviour. When the routine ends, finish may
 * deactivate the panel's object, and the completion callback then leads back to the manager, which
 * runs its one-time delegates or ends its starting-up phase.
 */
#include "engine/ui/SpritePanel.h"

#include "engine/Log.h"
#include "engine/ui/SpritePanelManager.h"

namespace engine {

void SpritePanel::StartTransition(TRANSITIONS mode, bool withTransition, std::function<void()> done,
                                  Behaviour* host) {
    const bool bringIn = mode == TRANSITIONS::BRING_IN_FORWARD || mode == TRANSITIONS::BRING_IN_BACK;
    // Each start takes a new number, which finish compares with the latest. If a dismissal takes 1
    // and a bring-in takes 2 before it ends, the dismissal's finish(false, 1) returns early and
    // the panel stays active.
    const std::uint64_t gen = ++generation_;
    showing_ = bringIn;
    // This comes before the host checks below, because a panel that is still inactive could not
    // run its own routine.
    if (bringIn) gameObject().setActive(true);
    const SpriteTransition& tr = transitions[std::size_t(mode)];
    if (!host || !host->isActiveAndEnabled()) host = this;
    const bool canRun = host->isActiveAndEnabled() && host->gameObject().activeInHierarchy();
    if (!withTransition || !canRun) {
        // The end state at once; the completion still waits for the routine phase when it can.
        tr.applyEnd(gameObject());
        // This may deactivate the panel, which may itself be the host. The host is therefore
        // tested again below, and done is called directly when no routine can run.
        finish(bringIn, gen);
        if (!canRun || !host->isActiveAndEnabled()) {
            if (done) done();
            return;
        }
        if (done)
            host->startRoutine(transition::play(nullptr, SpriteTransition{}, std::move(done)), "panel done");
        return;
    }
    // A count rather than a flag, because a superseded transition goes on running beside the newer
    // one.
    ++running_;
    // The routine may run on another object and outlive the panel, so the panel is looked up again
    // at the end. The callback runs even if the panel is gone.
    Ref<SpritePanel> self(this);
    host->startRoutine(transition::play(Ref<GameObject>(gameObject()), tr,
                                        [self, bringIn, gen, done = std::move(done)] {
                                            if (SpritePanel* p = self.get()) {
                                                --p->running_;
                                                p->finish(bringIn, gen);
                                            }
                                            if (done) done();
                                        }),
                       "panel transition");
}

void SpritePanel::finish(bool bringIn, std::uint64_t generation) {
    if (generation != generation_) return;
    if (!bringIn && deactivateAllOnDismiss) gameObject().setActive(false);
}

// ---------------------------------------------------------------- manager

void SpritePanelManager::awake() {
    // Panels below this manager and not below a nested one.
    for (SpritePanel* p : gameObject().getComponentsInChildren<SpritePanel>(true)) {
        // The search starts at the parent, so a panel on the same object as a manager belongs to
        // the next manager above.
        const SpritePanelManager* nearest = nullptr;
        for (Transform* t = p->transform().parent(); t && !nearest; t = t->parent())
            nearest = t->gameObject().getComponent<SpritePanelManager>();
        if (nearest == this) AddPanel(*p);
    }
    startingUp_ = true;
    SpritePanel* initial = initialPanel.get();
    // With an initial panel the others start hidden; without one each keeps what the scene set.
    for (const Ref<SpritePanel>& p : panels_) {
        if (!initial) {
            p->showing_ = p->gameObject().activeSelf();
            continue;
        }
        // A panel made current through setCurrentPanel before waking is left active here too.
        if (p.get() != initial && p->gameObject().activeSelf() && p.get() != current_.get())
            p->gameObject().setActive(false);
    }
    if (initial) {
        setCurrent(initial);
        initial->StartTransition(
            SpritePanel::TRANSITIONS::BRING_IN_FORWARD, initialWithTransition,
            [self = Ref<SpritePanelManager>(this)] {
                if (self) self->startingUp_ = false;
            },
            this);
    }
}

void SpritePanelManager::start() {
    // Without an initial panel no transition clears the flag, so starting up lasts from awake
    // until here.
    if (!initialPanel) startingUp_ = false;
}

void SpritePanelManager::AddPanel(SpritePanel& panel) {
    for (const Ref<SpritePanel>& p : panels_)
        if (p.get() == &panel) return;
    panels_.emplace_back(&panel);
}

SpritePanel* SpritePanelManager::FindPanel(std::string_view name) const {
    for (const Ref<SpritePanel>& p : panels_)
        if (p && p->gameObject().name() == name) return p.get();
    return nullptr;
}

void SpritePanelManager::setCurrent(SpritePanel* p) {
    // Setting the same panel again raises no event.
    if (current_.get() == p) return;
    current_ = p;
    panelChanged.invoke(p);
}

void SpritePanelManager::BringIn(SpritePanel& panel, bool forward, bool withTransition) {
    AddPanel(panel);
    SpritePanel* old = current_.get();
    // The outgoing panel gets no callback and no host, so it runs on itself, and the one-time
    // delegates wait for the incoming panel alone. Bringing in the current panel again skips the
    // dismissal and just replays its bring-in.
    if (old && old != &panel && old->isShowing()) old->Dismiss(forward, withTransition, {});
    setCurrent(&panel);
    panel.StartTransition(
        forward ? SpritePanel::TRANSITIONS::BRING_IN_FORWARD : SpritePanel::TRANSITIONS::BRING_IN_BACK,
        withTransition,
        [self = Ref<SpritePanelManager>(this)] {
            if (self) self->transitionEnded();
        },
        this);
}

bool SpritePanelManager::BringIn(std::string_view panelName, bool forward, bool withTransition) {
    SpritePanel* p = FindPanel(panelName);
    if (!p) {
        Log::error("SpritePanelManager " + gameObject().name() + ": no panel named " +
                   std::string(panelName));
        return false;
    }
    BringIn(*p, forward, withTransition);
    return true;
}

void SpritePanelManager::Dismiss(bool forward, bool withTransition) {
    SpritePanel* old = current_.get();
    if (!old) return;
    // Cleared before the transition starts, so panelChanged listeners get null while the old panel
    // is still on its way out.
    setCurrent(nullptr);
    old->StartTransition(
        forward ? SpritePanel::TRANSITIONS::DISMISS_FORWARD : SpritePanel::TRANSITIONS::DISMISS_BACK,
        withTransition,
        [self = Ref<SpritePanelManager>(this)] {
            if (self) self->transitionEnded();
        },
        this);
}

void SpritePanelManager::DismissOthers(std::string_view keepName) {
    // These dismissals carry no callback, so their endings do not run the one-time delegates.
    for (const Ref<SpritePanel>& p : panels_)
        if (p && p.get() != current_.get() && p->isShowing() && p->gameObject().name() != keepName)
            p->StartTransition(SpritePanel::TRANSITIONS::DISMISS_FORWARD, true, {}, this);
}

void SpritePanelManager::AddTempTransitionDelegate(std::function<void()> fn) {
    if (fn) tempDelegates_.push_back(std::move(fn));
}

void SpritePanelManager::transitionEnded() {
    // The list is moved out before the calls, so a delegate may add another one without disturbing
    // this loop. The new one waits for the next transition to end.
    auto fns = std::move(tempDelegates_);
    tempDelegates_.clear();
    for (auto& fn : fns) fn();
}

}  // namespace engine
