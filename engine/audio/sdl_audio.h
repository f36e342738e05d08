// SdlAudio: the Audio back end on SDL_mixer. Decodes ogg, mp3 and wav; one music stream plus
// a fixed set of effect channels (when all are busy, the oldest sound is cut for the new one),
// mixed in float and limited at the end, so that the output never clips.
//
// Promises beyond Audio's:
//  - Never fails to construct: when no audio device opens, it falls back to SDL's silent
//    "dummy" driver with one warning line (the sound library's own complaints held back), and
//    everything else works the same (tests and headless runs use that driver on purpose with
//    SDL_AUDIODRIVER=dummy).
//  - The final mix stays at or under limiterCeiling: a peak limiter (instant attack, smooth
//    release) turns down whatever would pass it; quieter mixes pass through untouched.
//  - Files are decoded once and kept until destruction: music per path, effects per path and
//    pitch (pitch is made by resampling the decoded sound once, SDL_mixer having no playback
//    rate control).
// Owns SDL's audio subsystem and SDL_mixer's global state: one instance at a time per process.
// Main thread only.
#pragma once

#include <memory>

#include "engine/audio/audio.h"

namespace eng {

struct SdlAudioOptions {
    int effectChannels = 16;
    int frequency = 44100;                // Hz, asked of the device
    int bufferFrames = 1024;              // device buffer; smaller is quicker to react, costlier
    float limiterCeiling = 0.891f;        // of full scale (-1 dBFS)
    float limiterReleaseSeconds = 0.15f;  // the limiter's return to unity gain
    // preloadEffect only notes the file, and loadDeferredEffect() decodes the noted files one
    // at a time: for a start that must show its first picture before anything else (a page).
    // An effect played before its turn is decoded on the spot, as without a preload.
    bool deferEffectPreloads = false;
};

class SdlAudio final : public Audio {
public:
    explicit SdlAudio(AssetResolver resolver, SdlAudioOptions options = {});
    ~SdlAudio() override;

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

    // Decodes the oldest effect noted under deferEffectPreloads that is not decoded yet; false
    // when there was none left (nothing done).
    bool loadDeferredEffect();

    // Whether the effect with this id is still sounding (or paused by pauseAll).
    bool isEffectPlaying(int id) const;
    // The SDL audio driver in use ("dummy" after a fallback), or "" when none opened at all.
    const char* driverName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
