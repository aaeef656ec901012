#pragma once
// Recorded audio: clips with a length, sources that "play" them on the engine's real time,
// the global listener (volume, pause) and a log of every sound started, for tests.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Ring.h"

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds

    static std::shared_ptr<const AudioClip> make(std::string name, float length) {
        return std::make_shared<const AudioClip>(AudioClip{std::move(name), length});
    }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// One sound started: a source's play() or a one-shot. The names are kept once by the listener.
struct AudioEvent {
    std::string_view source;  // the source's object name
    std::string_view clip;    // the name held by clipRef
    AudioClipRef clipRef;
    float volume = 1;  // the source's volume, or the one-shot's volume scale
    float pitch = 1;
    bool oneShot = false;
    std::int64_t frame = 0;
};

class AudioListener : public Service {
  public:
    static AudioListener& current();

    float volume = 1.0f;  // global, 0..1
    // While paused, sources keep their state but their playback time stands still.
    bool paused = false;

    // The most recent sounds (older ones are dropped past kMaxEvents).
    static constexpr std::size_t kMaxEvents = 4096;
    using Events = Ring<AudioEvent, kMaxEvents>;
    void record(std::string_view source, const std::shared_ptr<const AudioClip>& clip, float volume, float pitch,
                bool oneShot, std::int64_t frame);
    // The listener's own copy of a name, made once.
    std::string_view intern(std::string_view name);
    const Events& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    // Sounds of that clip in the log.
    std::size_t count(std::string_view clip) const;
    // Every sound started since the last clearTotals, by clip name (not bounded by the log).
    const std::map<std::string_view, std::size_t>& totals() const { return totals_; }
    void clearTotals() { totals_.clear(); }
    const AudioEvent* last() const { return events_.empty() ? nullptr : &events_.back(); }

  private:
    Events events_;
    std::set<std::string, std::less<>> names_;
    std::map<std::string_view, std::size_t> totals_;  // keys are names_ entries
};

class AudioSource : public Behaviour {
    HF_COMPONENT(AudioSource, Behaviour)
    AudioSource();

    const AudioClipRef& clip() const { return clip_; }
    // A new clip stops what was playing.
    void setClip(AudioClipRef c);
    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void setPitch(float p);  // clamped to -3..3; recorded only, playback speed is unchanged
    float panStereo() const { return pan_; }
    void setPanStereo(float p);  // clamped to -1..1

    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;  // plays its clip whenever it becomes enabled
    bool ignoreListenerVolume = false;
    bool ignoreListenerPause = false;

    // From the start of the clip. A disabled source (or one on an inactive object) logs a
    // warning and stays silent, as does a source without a clip.
    void play();
    void stop();
    // Keeps the position; unPause() goes on from there.
    void pause();
    void unPause();
    void playOneShot(AudioClipRef c, float volumeScale = 1.0f);

    // Playing until stopped or, when not looping, until the clip's length has passed.
    bool isPlaying() const { return playing_; }
    float time() const { return float(time_); }
    void setTime(float t);
    int playCount() const { return playCount_; }

    struct OneShot {
        AudioClipRef clip;
        float volume;
    };
    static constexpr std::size_t kMaxOneShots = 256;
    const Ring<OneShot, kMaxOneShots>& oneShots() const { return oneShots_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    std::uint8_t engineLists() const override;
    void engineAnimate(float scaledDt, float unscaledDt) override;

  private:
    bool canPlay() const;
    void setPlaying(bool on);

    AudioListener* listener_;
    AudioClipRef clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    float pan_ = 0.0f;
    bool playing_ = false;
    bool pausedSelf_ = false;
    double time_ = 0;
    int playCount_ = 0;
    Ring<OneShot, kMaxOneShots> oneShots_;
};

}  // namespace engine
