/*
 * Models playback as a clock: a playing AudioSource adds unscaled frame time to its position, and
 * play() and playOneShot() report to the shared AudioListener, which logs them and counts them by
 * clip name. setPlaying() keeps the flag and the engine's animated list in step, so playing_
 * should change only through it.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {
namespace {
// Frame deltas summed in floating point fall a hair short of the exact sum.
constexpr double kEndSlack = 1e-5;
}  // namespace

AudioListener& AudioListener::current() {
    return Engine::current().service<AudioListener>();
}

// Returned views point into names_, so entries must stay there while events or totals use them.
std::string_view AudioListener::intern(std::string_view name) {
    auto it = names_.find(name);
    if (it == names_.end()) it = names_.emplace(name).first;
    return *it;
}

// The clip must not be null; both callers check this first. clipRef keeps the clip alive for the
// event.
void AudioListener::record(std::string_view source, const std::shared_ptr<const AudioClip>& clip, float volume,
                           float pitch, bool oneShot, std::int64_t frame) {
    AudioEvent& e = events_.push();
    e.source = intern(source);
    e.clipRef = clip;
    e.clip = clip->name;
    e.volume = volume;
    e.pitch = pitch;
    e.oneShot = oneShot;
    e.frame = frame;
    ++totals_[intern(clip->name)];
}

std::size_t AudioListener::count(std::string_view clip) const {
    return std::size_t(
        std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) { return e.clip == clip; }));
}

AudioSource::AudioSource() : listener_(&AudioListener::current()) {}

// Only a playing source is walked by the frame's animation pass.
void AudioSource::setPlaying(bool on) {
    playing_ = on;
    // Without a current engine only the flag changes.
    if (!Engine::hasCurrent()) return;
    if (on)
        Engine::current().track(*this, Engine::kAnimatedList);
    else
        Engine::current().untrack(*this, Engine::kAnimatedList);
}

void AudioSource::setClip(AudioClipRef c) {
    // Setting the same clip again does not interrupt it; a different one stops playback and
    // rewinds.
    if (c == clip_) return;
    stop();
    clip_ = std::move(c);
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
}
void AudioSource::setPitch(float p) {
    pitch_ = std::clamp(p, -3.0f, 3.0f);
}
void AudioSource::setPanStereo(float p) {
    pan_ = std::clamp(p, -1.0f, 1.0f);
}

// Without a clip the position is 0. With a 2 s clip, 3 becomes 2.
void AudioSource::setTime(float t) {
    float len = clip_ ? clip_->length : 0.0f;
    time_ = std::clamp(t, 0.0f, std::max(0.0f, len));
}

bool AudioSource::canPlay() const {
    if (isActiveAndEnabled() && !destroyPending()) return true;
    Log::warning("Can not play a disabled audio source (" + gameObject().name() + ")");
    return false;
}

// Starts from the beginning even when already playing, and each successful call is counted and
// recorded.
void AudioSource::play() {
    if (!clip_ || !canPlay()) return;
    setPlaying(true);
    pausedSelf_ = false;
    time_ = 0;
    ++playCount_;
    listener_->record(gameObject().name(), clip_, volume_, pitch_, false, Engine::current().time().frameCount);
}

void AudioSource::stop() {
    if (playing_) setPlaying(false);
    pausedSelf_ = false;
    time_ = 0;
}

// Keeps time_, so unPause() resumes from there. play() and stop() clear pausedSelf_, after which
// unPause() does nothing.
void AudioSource::pause() {
    if (!playing_) return;
    setPlaying(false);
    pausedSelf_ = true;
}

void AudioSource::unPause() {
    if (!pausedSelf_) return;
    pausedSelf_ = false;
    setPlaying(true);
}

void AudioSource::playOneShot(AudioClipRef c, float volumeScale) {
    if (!c || !canPlay()) return;
    oneShots_.push() = {c, volumeScale};
    listener_->record(gameObject().name(), c, volumeScale, pitch_, true, Engine::current().time().frameCount);
}

// The name is kept before the first sound, so that a sound in a busy frame makes no copy.
void AudioSource::awake() {
    listener_->intern(gameObject().name());
}

void AudioSource::onEnable() {
    // Runs on each enable, not just the first.
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::engineAnimate(float, float unscaledDt) {
    if (!playing_ || (listener_->paused && !ignoreListenerPause)) return;
    time_ += double(unscaledDt);
    const double len = clip_ ? double(clip_->length) : 0.0;
    // The slack lets a 1 s clip end at 0.999995 instead of a frame late.
    if (time_ + kEndSlack < len) return;
    if (loop) {
        time_ = len > 0 ? std::fmod(time_, len) : 0.0;
        // Ending just short of the length makes fmod return nearly the whole clip, so that rest is
        // taken as the start. A real overshoot is kept: 1.25 in a 1 s clip gives 0.25.
        if (len - time_ <= kEndSlack) time_ = 0;
    } else {
        setPlaying(false);
        time_ = 0;
    }
}

std::uint8_t AudioSource::engineLists() const { return std::uint8_t(1u << Engine::kAnimatedList); }

}  // namespace engine
