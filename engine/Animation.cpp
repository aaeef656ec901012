#include "engine/Animation.h"

#include <algorithm>
#include <bit>

#include "engine/Log.h"

namespace engine {

AnimationClip::AnimationClip(std::string n, float len, WrapMode wrap, std::vector<AnimationEvent> evs)
    : length(len), wrapMode(wrap), name(std::move(n)) {
    for (auto& e : evs) addEvent(std::move(e));
}

void AnimationClip::addEvent(AnimationEvent e) {
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, std::move(e));
}

void AnimationState::setTime(float t) {
    hot_->time = t;
    hot_->inclusive = true;
    ++epoch_;
}

// ---------------------------------------------------------------- Animation

// The frame's animation pass walks an animation only while it has a clip playing or queued; one
// that has neither leaves the walk after its next visit (which would do nothing) and comes back
// when a clip starts or is queued.
Animation::Animation() {
    queue_.reserve(2);  // a queued cross-fade in a frame allocates nothing
}

void Animation::wantAnimate() {
    if (!walked_) {
        walked_ = true;
        Engine::current().track(*this, Engine::kAnimatedList);
    }
}

AnimationState& Animation::addClip(AnimationClip clip) {
    std::string n = clip.name;
    return addClip(std::move(clip), std::move(n));
}

AnimationState& Animation::addClip(AnimationClip clip, std::string newName) {
    if (AnimationState* existing = findState(newName)) {
        halt(*existing);
        existing->hot_->wrap = clip.wrapMode;
        existing->clip_ = std::move(clip);
        existing->clipChanged();
        return *existing;
    }
    WrapMode wrap = clip.wrapMode;
    states_.push_back(
        std::unique_ptr<AnimationState>(new AnimationState(std::move(newName), std::move(clip))));
    AnimationState& s = *states_.back();
    s.own_.wrap = wrap;
    place(s, states_.size() - 1);
    s.clipChanged();
    playing_.push_back(0);
    return s;
}

void Animation::removeClip(std::string_view name) {
    AnimationState* s = findState(name);
    if (!s) return;
    halt(*s);
    std::erase_if(queue_, [&](const Queued& q) { return q.name == name; });
    queued_ = !queue_.empty();
    if (advancing_) {
        s->removed_ = true;  // erased once the advance is over
        anyRemoved_ = true;
        return;
    }
    std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& p) { return p.get() == s; });
    reindex();
}

AnimationClip* Animation::getClip(std::string_view name) {
    AnimationState* s = findState(name);
    return s ? &s->clip() : nullptr;
}

int Animation::clipCount() const {
    return int(std::count_if(states_.begin(), states_.end(), [](const auto& s) { return !s->removed_; }));
}

std::vector<AnimationState*> Animation::states() const {
    std::vector<AnimationState*> out;
    for (const auto& s : states_)
        if (!s->removed_) out.push_back(s.get());
    return out;
}

AnimationState* Animation::findState(std::string_view name) const {
    for (const auto& s : states_)
        if (!s->removed_ && s->name_ == name) return s.get();
    return nullptr;
}

AnimationState* Animation::require(std::string_view name) {
    AnimationState* s = findState(name);
    if (!s)
        Log::warning("The animation state " + std::string(name) +
                     " could not be played because it couldn't be found! (" + gameObject().name() + ")");
    return s;
}

void Animation::setWrapMode(WrapMode m) {
    wrapMode_ = m;
    for (auto& s : states_) s->hot_->wrap = m;
}

void Animation::setPlaying(AnimationState& s, bool on) {
    s.enabled = on;
    unsigned char& p = playing_[s.index_];
    if (bool(p) != on) {
        playingCount_ += on ? 1 : -1;
        if (s.index_ >= 64) playingHigh_ += on ? 1 : -1;
    }
    p = on ? 1 : 0;
    if (s.index_ < 64) {
        const std::uint64_t bit = std::uint64_t(1) << s.index_;
        playingLow_ = on ? playingLow_ | bit : playingLow_ & ~bit;
    }
    if (on) wantAnimate();
}

// The state's hot values move to the slot of its index (or into the state past the slots).
void Animation::place(AnimationState& s, std::size_t index) {
    AnimationState::Hot* slot = index < kHotStates ? &hot_[index] : &s.own_;
    if (slot != s.hot_) {
        *slot = *s.hot_;
        s.hot_ = slot;
    }
    s.index_ = std::uint32_t(index);
}

void Animation::reindex() {
    playing_.resize(states_.size());
    playingCount_ = 0;
    playingHigh_ = 0;
    playingLow_ = 0;
    // States only move to lower indices, so a slot is read before another state takes it.
    for (std::size_t i = 0; i < states_.size(); ++i) place(*states_[i], i);
    for (std::size_t i = 0; i < states_.size(); ++i) {
        playing_[i] = states_[i]->enabled ? 1 : 0;
        playingCount_ += playing_[i];
        if (i < 64 && playing_[i]) playingLow_ |= std::uint64_t(1) << i;
        if (i >= 64) playingHigh_ += playing_[i];
    }
}

void Animation::halt(AnimationState& s) {
    setPlaying(s, false);
    s.hot_->time = 0;
    s.weight = 0;
    s.hot_->inclusive = true;
    ++s.epoch_;
}

void Animation::startState(AnimationState& s, PlayMode mode, bool restart, float fadeLength) {
    for (auto& o : states_)
        if (o.get() != &s && o->enabled && (mode == PlayMode::StopAll || o->layer == s.layer)) halt(*o);
    if (restart || !s.enabled) {
        s.hot_->time = s.hot_->speed < 0 ? double(s.clip_.length) : 0.0;
        s.hot_->inclusive = true;
        ++s.epoch_;
        ++s.starts;
    }
    setPlaying(s, true);
    s.weight = 1.0f;
    s.fadeLength = fadeLength;
}

bool Animation::play(PlayMode mode) {
    if (defaultClip.empty()) {
        Log::warning("Animation on " + gameObject().name() + " has no default clip to play");
        return false;
    }
    return play(defaultClip, mode);
}

bool Animation::play(std::string_view name, PlayMode mode) {
    AnimationState* s = require(name);
    if (!s) return false;
    startState(*s, mode, false, 0.0f);
    return true;
}

bool Animation::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
    AnimationState* s = require(name);
    if (!s) return false;
    startState(*s, mode, false, fadeLength);
    return true;
}

bool Animation::crossFadeQueued(std::string_view name, float fadeLength, QueueMode queue, PlayMode mode) {
    AnimationState* s = require(name);
    if (!s) return false;
    if (queue == QueueMode::PlayNow) {
        startState(*s, mode, true, fadeLength);
        return true;
    }
    queue_.push_back({std::string(name), fadeLength, mode});
    queued_ = true;
    wantAnimate();
    runQueue();
    return true;
}

bool Animation::blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* s = require(name);
    if (!s) return false;
    if (!s->enabled) {
        s->hot_->time = 0;
        s->hot_->inclusive = true;
        ++s->epoch_;
    }
    setPlaying(*s, true);
    s->weight = targetWeight;
    s->fadeLength = fadeLength;
    return true;
}

void Animation::stop() {
    for (auto& s : states_) halt(*s);
    queue_.clear();
    queued_ = false;
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = findState(name)) halt(*s);
    std::erase_if(queue_, [&](const Queued& q) { return q.name == name; });
    queued_ = !queue_.empty();
}

void Animation::rewind() {
    for (auto& s : states_) s->setTime(0);
}

void Animation::rewind(std::string_view name) {
    if (AnimationState* s = findState(name)) s->setTime(0);
}

bool Animation::isPlaying() const {
    if (playingCount_ == 0) return false;
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (playing_[i] && !states_[i]->removed_) return true;
    return false;
}

bool Animation::isPlaying(std::string_view name) const {
    const AnimationState* s = findState(name);
    return s && s->enabled;
}

void Animation::onEnable() {
    if (playAutomatically && !defaultClip.empty() && hasClip(defaultClip)) play();
}

void Animation::runQueue() {
    while (!queue_.empty() && !isPlaying()) {
        Queued q = std::move(queue_.front());
        queue_.erase(queue_.begin());
        queued_ = !queue_.empty();
        if (AnimationState* s = findState(q.name)) startState(*s, q.mode, true, q.fadeLength);
    }
}

bool Animation::advance(std::size_t i, AnimationState::Hot& h, double dt) {
    WrapMode wrap = h.wrap != WrapMode::Default ? h.wrap : wrapMode_;
    if (wrap == WrapMode::Default) wrap = WrapMode::Once;
    const double from = h.time, to = from + dt;
    h.time = to;
    if (dt < 0) {  // played backwards: no events; a once clip ends at its start
        if (wrap == WrapMode::Once && to <= detail::kTimeSlack) halt(*states_[i]);
        return false;
    }
    const bool inclusive = h.inclusive;
    h.inclusive = false;
    if (h.plain) {  // no events to pass: the state itself is touched only when the clip ends
        if (wrap == WrapMode::Once && to + detail::kTimeSlack >= double(h.length)) halt(*states_[i]);
        return false;
    }
    AnimationState& s = *states_[i];
    const double len = s.clip_.length;
    const std::uint64_t epoch = s.epoch_;
    const bool ends = wrap == WrapMode::Once && to + detail::kTimeSlack >= len;
    bool fired = false;
    detail::passEvents(s.clip_.events(), len, wrap == WrapMode::Loop, from, to, inclusive,
                       [&](const AnimationEvent& e) {
                           fired = true;
                           gameObject().sendMessage(e.functionName, e.arg);
                           // An event that moved this clip, or switched the object off, ends the pass.
                           return s.epoch_ == epoch && !s.removed_ && alive();
                       });
    if (ends && s.epoch_ == epoch && !s.removed_) halt(s);
    return fired;
}

void Animation::engineAnimate(float scaledDt, float unscaledDt) {
    if (playingCount_ == 0 && !queued_) {  // nothing to do until a clip starts or is queued
        walked_ = false;
        Engine::current().untrack(*this, Engine::kAnimatedList);
        return;
    }
    // The pass visits only components of active objects that are not being destroyed, and only
    // an event can switch the object off or destroy something.
    if (!enabled()) return;
    const double dt = useUnscaledTime ? unscaledDt : scaledDt;
    if (dt <= 0) return;
    advancing_ = true;
    // In state order; a state started by an event is advanced in this pass when it comes later.
    // A playing state is never a removed one (removal stops it first, and a removed state cannot
    // be found to play again). The first 64 are found by their bits, read again after each
    // advance; the rest, if any play, by their flags.
    bool on = true;
    for (std::size_t i = 0; i < 64 && playingCount_ > 0; ++i) {
        const std::uint64_t rest = playingLow_ >> i;
        if (rest == 0) break;
        i += std::size_t(std::countr_zero(rest));
        AnimationState::Hot& h = i < kHotStates ? hot_[i] : *states_[i]->hot_;
        if (advance(i, h, dt * double(h.speed)) && !alive()) {
            on = false;
            break;
        }
    }
    if (on && playingHigh_ > 0)
        for (std::size_t i = 64; i < states_.size() && playingCount_ > 0; ++i)
            if (playing_[i] && advance(i, *states_[i]->hot_, dt * double(states_[i]->hot_->speed)) &&
                !alive())
                break;
    advancing_ = false;
    if (anyRemoved_) {
        std::erase_if(states_, [](const std::unique_ptr<AnimationState>& p) { return p->removed_; });
        anyRemoved_ = false;
        reindex();
    }
    if (queued_ && alive()) runQueue();
}

std::uint8_t Animation::engineLists() const {
    return std::uint8_t(1u << Engine::kAnimatedList);
}

}  // namespace engine
