#pragma once
// Clip-list animation (recorded state): declared clips with a length, a wrap mode and events,
// per-clip playing state and time. Nothing is posed or blended; weights are recorded only.
// Events call methods by name on the behaviours of the animated object when the clip's time
// passes their mark.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enum.h"
#include "engine/Methods.h"

namespace engine {

HF_ENUM(WrapMode, int, Default = 0, Once = 1, Loop = 2, ClampForever = 8)
HF_ENUM(PlayMode, int, StopSameLayer = 0, StopAll = 4)
HF_ENUM(QueueMode, int, CompleteOthers = 0, PlayNow = 2)

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string functionName;
    MethodArg arg;  // none, text, int or float
};

class AnimationClip {
  public:
    AnimationClip() = default;
    AnimationClip(std::string name, float length, WrapMode wrap = WrapMode::Default,
                  std::vector<AnimationEvent> events = {});

    // What a frame's advance reads comes first, the name last.
    float length = 1.0f;  // seconds
    WrapMode wrapMode = WrapMode::Default;

    // Kept in time order; events at the same time fire in the order they were added.
    void addEvent(AnimationEvent e);
    const std::vector<AnimationEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

  private:
    std::vector<AnimationEvent> events_;

  public:
    std::string name;
};

class AnimationState {
  private:
    friend class Animation;
    // What a frame's advance of a playing state reads and writes. The animation keeps these for
    // its first states inside itself, so a frame's pass does not touch the state objects.
    struct Hot {
        double time = 0;
        float speed = 1.0f;
        float length = 1.0f;  // the clip's, while the clip has not been handed out for change
        WrapMode wrap = WrapMode::Default;
        bool inclusive = true;  // events at exactly time have not fired yet
        bool plain = true;      // no events and the clip not handed out: length above is the clip's
    };
    Hot own_;
    Hot* hot_ = &own_;         // own_, or the animation's slot for this state's index
    std::uint64_t epoch_ = 0;  // changes whenever code restarts, stops or moves the state
    bool removed_ = false;
    bool clipHandedOut_ = false;  // its clip may change behind the animation's back
    std::uint32_t index_ = 0;     // in its animation's list
    AnimationClip clip_;
    std::string name_;

  public:
    const std::string& name() const { return name_; }
    // A clip handed out for change is read from the state on every frame from then on.
    AnimationClip& clip() {
        clipHandedOut_ = true;
        hot_->plain = false;
        return clip_;
    }
    const AnimationClip& clip() const { return clip_; }
    float length() const { return clip_.length; }

    float speed() const { return hot_->speed; }
    void setSpeed(float s) { hot_->speed = s; }
    WrapMode wrapMode() const { return hot_->wrap; }
    void setWrapMode(WrapMode m) { hot_->wrap = m; }

    bool enabled = false;  // playing; set through play, cross-fades, blends and stops
    int layer = 0;
    float weight = 0.0f;
    float fadeLength = 0.0f;  // of the latest cross-fade or blend (recorded)
    int starts = 0;           // times it was started from the beginning (recorded)

    // Seconds; keeps growing past the length for looping and clamped clips.
    float time() const { return float(hot_->time); }
    // Setting the time skips the events in between; events at the new time fire.
    void setTime(float t);
    float normalizedTime() const {
        return clip_.length > 0 ? float(hot_->time / double(clip_.length)) : 0.0f;
    }
    void setNormalizedTime(float n) { setTime(n * clip_.length); }

    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

  private:
    AnimationState(std::string name, AnimationClip clip) : clip_(std::move(clip)), name_(std::move(name)) {}
    // The hot values that follow from the clip.
    void clipChanged() {
        hot_->length = clip_.length;
        hot_->plain = !clipHandedOut_ && clip_.events().empty();
    }
};

class Animation : public Behaviour {
    HF_COMPONENT(Animation, Behaviour)
    Animation();

    // A state for the clip, under the clip's name or newName (replacing one of that name).
    AnimationState& addClip(AnimationClip clip);
    AnimationState& addClip(AnimationClip clip, std::string newName);
    void removeClip(std::string_view name);
    AnimationClip* getClip(std::string_view name);
    bool hasClip(std::string_view name) const { return findState(name) != nullptr; }
    int clipCount() const;
    AnimationState* state(std::string_view name) { return findState(name); }
    const AnimationState* state(std::string_view name) const { return findState(name); }
    AnimationState* operator[](std::string_view name) { return findState(name); }
    std::vector<AnimationState*> states() const;

    WrapMode wrapMode() const { return wrapMode_; }
    // Sets the wrap mode of every state and the default for clips that name none.
    void setWrapMode(WrapMode m);

    // Play a clip at once, stopping the others of its layer (or all). A clip already
    // playing goes on from where it is. False (and a warning) when there is no such clip.
    bool play(PlayMode mode = PlayMode::StopSameLayer);
    bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    bool crossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    // PlayNow starts the clip from its beginning at once; CompleteOthers waits until no
    // clip is playing.
    bool crossFadeQueued(std::string_view name, float fadeLength = 0.3f,
                         QueueMode queue = QueueMode::CompleteOthers,
                         PlayMode mode = PlayMode::StopSameLayer);
    bool playQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers,
                    PlayMode mode = PlayMode::StopSameLayer) {
        return crossFadeQueued(name, 0.0f, queue, mode);
    }
    // Plays the clip at the weight without stopping others.
    bool blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = 0.3f);
    // Stopping rewinds; it also drops the queue (or that clip's queued entries).
    void stop();
    void stop(std::string_view name);
    void rewind();
    void rewind(std::string_view name);
    // Poses the object at the current times (recorded).
    void sample() { ++sampleCount_; }
    int sampleCount() const { return sampleCount_; }

    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    std::size_t queuedCount() const { return queue_.size(); }

    void onEnable() override;
    std::uint8_t engineLists() const override;
    void engineAnimate(float scaledDt, float unscaledDt) override;

  private:
    struct Queued {
        std::string name;
        float fadeLength;
        PlayMode mode;
    };
    AnimationState* findState(std::string_view name) const;
    AnimationState* require(std::string_view name);
    void startState(AnimationState& s, PlayMode mode, bool restart, float fadeLength);
    void halt(AnimationState& s);
    void setPlaying(AnimationState& s, bool on);
    void place(AnimationState& s, std::size_t index);
    void reindex();
    // The state at index i, with its hot values h. True when an event fired (its handler may
    // have changed anything).
    bool advance(std::size_t i, AnimationState::Hot& h, double dt);
    void runQueue();
    bool alive() const { return !destroyPending() && isActiveAndEnabled(); }
    void wantAnimate();

    // What a frame's pass reads sits first, next to the behaviour's own fields.
    std::uint64_t playingLow_ = 0;  // playing_ of the first 64 states as bits
    int playingCount_ = 0;          // how many of playing_ are set
    int playingHigh_ = 0;           // how many of them are past the first 64
    WrapMode wrapMode_ = WrapMode::Default;
    bool walked_ = false;  // in the frame's animation pass
    bool advancing_ = false;
    bool anyRemoved_ = false;
    bool queued_ = false;  // queue_ is not empty

  public:
    bool useUnscaledTime = false;  // default: scaled time, so time scale 0 freezes it

  private:
    // The hot values of the first states, by index.
    static constexpr std::size_t kHotStates = 8;
    AnimationState::Hot hot_[kHotStates];
    std::vector<Queued> queue_;
    std::vector<std::unique_ptr<AnimationState>> states_;
    // states_[i]->enabled side by side, so a frame finds the playing states without visiting
    // every state.
    std::vector<unsigned char> playing_;
    int sampleCount_ = 0;

  public:
    std::string defaultClip;  // played by play() and when enabled (playAutomatically)
    bool playAutomatically = true;
};

namespace detail {
// Frame deltas summed in floating point fall a hair short of the exact sum, so marks and
// ends count as reached this close.
inline constexpr double kTimeSlack = 1e-5;

// Calls fire(event) for each event whose mark the time passes going from `from` to `to`
// (to >= from) in a clip of that length; looping clips repeat their events every cycle, and
// marks at 0 fire again at each wrap. Marks equal to `from` count when fromInclusive. fire
// returns false to stop. Events are read by index, so fire may add events safely.
template <typename Fire>
void passEvents(const std::vector<AnimationEvent>& events, double length, bool looping, double from,
                double to, bool fromInclusive, Fire&& fire) {
    constexpr double s = kTimeSlack;
    if (events.empty() || to < from) return;
    auto span = [&](double a, double b, bool inclusive) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const double m = events[i].time;
            if (m > b + s) break;
            if (inclusive ? m + s < a : m <= a + s) continue;
            AnimationEvent e = events[i];
            if (!fire(e)) return false;
        }
        return true;
    };
    if (!looping) {
        span(from, std::min(to, length), fromInclusive);
        return;
    }
    if (length <= 0) return;
    // The cycle is found with the slack too, so a time a hair short of a wrap counts as wrapped.
    double a = from - std::floor((from + s) / length) * length;
    double remaining = to - from;
    bool inclusive = fromInclusive;
    for (int cycles = 0; cycles < 1000; ++cycles) {
        double b = a + remaining;
        if (b + s < length) {
            span(a, b, inclusive);
            return;
        }
        if (!span(a, length, inclusive)) return;
        remaining -= length - a;
        a = 0;
        inclusive = true;
    }
}
}  // namespace detail

}  // namespace engine
