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
    time_ = t;
    inclusive_ = true;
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
        existing->wrapMode = clip.wrapMode;
        existing->clip_ = std::move(clip);
        return *existing;
    }
    WrapMode wrap = clip.wrapMode;
    states_.push_back(
        std::unique_ptr<AnimationState>(new AnimationState(std::move(newName), std::move(clip))));
    states_.back()->wrapMode = wrap;
    const std::size_t at = states_.size() - 1;
    states_.back()->index_ = std::uint32_t(at);
    if (at < kFront) front_[at] = states_.back().get();
    playing_.push_back(0);
    return *states_.back();
}

void Animation::removeClip(std::string_view name) {
    AnimationState* s = findState(name);
    if (!s) return;
    halt(*s);
    std::erase_if(queue_, [&](const Queued& q) { return q.name == name; });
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
    return s ? &s->clip_ : nullptr;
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
    for (auto& s : states_) s->wrapMode = m;
}

void Animation::setPlaying(AnimationState& s, bool on) {
    s.enabled = on;
    unsigned char& p = playing_[s.index_];
    if (bool(p) != on) playingCount_ += on ? 1 : -1;
    p = on ? 1 : 0;
    if (s.index_ < 64) {
        const std::uint64_t bit = std::uint64_t(1) << s.index_;
        playingLow_ = on ? playingLow_ | bit : playingLow_ & ~bit;
    }
    if (on) wantAnimate();
}

void Animation::reindex() {
    playing_.resize(states_.size());
    playingCount_ = 0;
    playingLow_ = 0;
    for (std::size_t i = 0; i < kFront; ++i) front_[i] = i < states_.size() ? states_[i].get() : nullptr;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        states_[i]->index_ = std::uint32_t(i);
        playing_[i] = states_[i]->enabled ? 1 : 0;
        playingCount_ += playing_[i];
        if (i < 64 && playing_[i]) playingLow_ |= std::uint64_t(1) << i;
    }
}

void Animation::halt(AnimationState& s) {
    setPlaying(s, false);
    s.time_ = 0;
    s.weight = 0;
    s.inclusive_ = true;
    ++s.epoch_;
}

void Animation::startState(AnimationState& s, PlayMode mode, bool restart, float fadeLength) {
    for (auto& o : states_)
        if (o.get() != &s && o->enabled && (mode == PlayMode::StopAll || o->layer == s.layer)) halt(*o);
    if (restart || !s.enabled) {
        s.time_ = s.speed < 0 ? double(s.clip_.length) : 0.0;
        s.inclusive_ = true;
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
    wantAnimate();
    runQueue();
    return true;
}

bool Animation::blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* s = require(name);
    if (!s) return false;
    if (!s->enabled) {
        s->time_ = 0;
        s->inclusive_ = true;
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
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = findState(name)) halt(*s);
    std::erase_if(queue_, [&](const Queued& q) { return q.name == name; });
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
        if (AnimationState* s = findState(q.name)) startState(*s, q.mode, true, q.fadeLength);
    }
}

bool Animation::advance(AnimationState& s, double dt) {
    WrapMode wrap = s.wrapMode != WrapMode::Default ? s.wrapMode : wrapMode_;
    if (wrap == WrapMode::Default) wrap = WrapMode::Once;
    const double len = s.clip_.length;
    const double from = s.time_, to = from + dt;
    s.time_ = to;
    if (dt < 0) {  // played backwards: no events; a once clip ends at its start
        if (wrap == WrapMode::Once && to <= detail::kTimeSlack) halt(s);
        return false;
    }
    const bool inclusive = s.inclusive_;
    s.inclusive_ = false;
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
    if (playingCount_ == 0 && queue_.empty()) {  // nothing to do until a clip starts or is queued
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
    for (std::size_t i = 0; i < states_.size() && playingCount_ > 0; ++i) {
        if (i < 64) {
            const std::uint64_t rest = playingLow_ >> i;
            if (rest == 0) {
                i = 63;  // on to the states past the first 64, if any
                continue;
            }
            i += std::size_t(std::countr_zero(rest));
        } else if (!playing_[i]) {
            continue;
        }
        // A playing state is never a removed one (removal stops it first, and a removed state
        // cannot be found to play again).
        AnimationState& s = i < kFront ? *front_[i] : *states_[i];
        if (advance(s, dt * double(s.speed)) && !alive()) break;
    }
    advancing_ = false;
    if (anyRemoved_) {
        std::erase_if(states_, [](const std::unique_ptr<AnimationState>& p) { return p->removed_; });
        anyRemoved_ = false;
        reindex();
    }
    if (!queue_.empty() && alive()) runQueue();
}

std::uint8_t Animation::engineLists() const { return std::uint8_t(1u << Engine::kAnimatedList); }

}  // namespace engine
