// RecordingAudio: an Audio back end that makes no sound. It records every call in order and
// models the music state (which track, paused, suspended, how often started) exactly as the
// real back end behaves, so tests can assert what was played and headless runs stay silent.
// Given a resolver, it also reports missing files (one warning each) and plays nothing for
// them, as SdlAudio does; without one, every path counts as present. A long-running headless
// program asks for EventLog::Off: the music state is kept, the call log is not, so memory stays
// flat however many sounds a session plays.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace eng {

class RecordingAudio final : public Audio {
public:
    enum class Kind {
        PreloadMusic,
        PlayMusic,
        PauseMusic,
        ResumeMusic,
        StopMusic,
        PreloadEffect,
        PlayEffect,
        StopEffect,
        PauseAll,
        ResumeAll,
        SetMuted,
        SetMusicGain,
    };
    // One call. Fields a kind does not use keep their defaults.
    struct Event {
        Kind kind = Kind::PlayEffect;
        std::string path;    // music and effect calls
        bool loop = false;   // PlayMusic, PlayEffect
        float pitch = 1.0f;  // PlayEffect, as given
        float pan = 0.0f;
        float gain = 1.0f;   // PlayEffect, SetMusicGain
        int id = -1;         // PlayEffect: the id returned; StopEffect: the id given
        bool muted = false;  // SetMuted
        bool operator==(const Event&) const = default;
    };

    enum class EventLog { On, Off };

    explicit RecordingAudio(AssetResolver resolver = {}, EventLog log = EventLog::On);

    void preloadMusic(std::string_view path) override;
    void playMusic(std::string_view path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicPlaying() const override;
    void preloadEffect(std::string_view path) override;
    int playEffect(std::string_view path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int id) override;
    void pauseAll() override;
    void resumeAll() override;
    void setMusicGain(float gain) override;
    void setMuted(bool muted) override;

    // Empty when made with EventLog::Off.
    const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    // The paths of the effects that were played (calls that returned an id), in order.
    std::vector<std::string> playedEffects() const;

    // The started track ("" when none), whether it loops, and its own pause flag.
    const std::string& musicPath() const { return musicPath_; }
    bool musicLoops() const { return musicLoops_; }
    bool isMusicPaused() const { return musicPaused_; }
    bool isSuspended() const { return suspended_; }
    bool isMuted() const { return muted_; }
    float musicGain() const { return musicGain_; }
    // Tracks started by playMusic so far (a resume is not a start).
    int musicStartCount() const { return musicStarts_; }
    // The current track reaches its end (what a track that does not loop does by itself).
    void finishMusic();

private:
    Event& record(Kind kind, std::string_view path = {});
    bool exists(std::string_view path);

    AssetResolver resolver_;
    bool keepsEvents_ = true;
    std::vector<Event> events_;
    Event scratch_;  // what record() fills when no log is kept
    // Paths looked up once: asking the resolver again for every coin's sound would touch the
    // file system and the heap each time.
    std::vector<std::string> knownPresent_;
    std::vector<std::string> reportedMissing_;
    std::string musicPath_;
    bool musicLoops_ = false;
    bool musicPaused_ = false;
    bool suspended_ = false;
    bool muted_ = false;
    float musicGain_ = 1.0f;
    int musicStarts_ = 0;
    int nextEffectId_ = 1;
};

}  // namespace eng
