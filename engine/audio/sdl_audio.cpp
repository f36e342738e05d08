#include "engine/audio/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/detail/peak_limiter.h"
#include "engine/audio/detail/resample.h"
#include "engine/audio/detail/stderr_capture.h"
#include "engine/core/log.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "Audio";
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.0f;
// Cache key of the sound as decoded. Other keys are derived from this entry, so 150 means one and
// a half times the original pitch.
constexpr int kUnchangedPitch = 100;  // pitches are cached in steps of 1/100

struct MusicFree {
    void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
};
struct ChunkFree {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicFree>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// A decoded effect at one pitch. A resampled chunk points into `samples`, so the chunk is
// declared after them and goes first.
struct Effect {
    std::vector<float> samples;
    ChunkPtr chunk;  // null: the file could not be loaded (already reported)
};

float sanitize(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

int mixerVolume(float gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); }

// What a failed open printed, less the sound library's own chatter about missing cards.
std::string withoutAlsaNoise(std::string_view text) {
    std::string kept;
    while (!text.empty()) {
        const std::size_t eol = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, eol);
        if (!line.starts_with("ALSA lib ")) kept.append(line).append("\n");
        text.remove_prefix(std::min(eol + 1, text.size()));
    }
    return kept;
}

}  // namespace

struct SdlAudio::Impl {
    AssetResolver resolver;
    SdlAudioOptions options;
    // Kept apart from `open` because the subsystem can start while the mixer fails; the destructor
    // must still give this reference back.
    bool subsystem = false;  // holds a reference on SDL's audio subsystem
    bool open = false;       // the mixer has a device
    // The format and channel count the mixer really got, read back in tryOpenMixer. loadEffect
    // needs them to interpret decoded samples.
    Uint16 format = 0;
    int deviceChannels = 0;
    bool pitchWarned = false;

    std::map<std::string, MusicPtr, std::less<>> music;
    std::map<std::string, std::map<int, Effect>, std::less<>> effects;  // path -> pitch -> sound
    std::deque<std::string> deferred;  // effects noted for loadDeferredEffect, oldest first

    Mix_Music* current = nullptr;
    bool musicPaused = false;
    bool suspended = false;
    bool muted = false;
    float musicGain = 1;
    // Runs on the audio thread, on the mixed buffer; set up before the hook is installed.
    detail::PeakLimiter limiter;
    std::vector<int> channelIds;              // effect id per channel, 0 when none
    std::vector<std::uint64_t> channelStart;  // order in which channels were started
    std::uint64_t starts = 0;
    int nextId = 1;

    void openDevice();
    bool tryOpenMixer();
    std::optional<std::filesystem::path> resolve(std::string_view path) const;
    Mix_Music* loadMusic(std::string_view path);
    const Effect* loadEffect(std::string_view path, int pitchKey);
    bool decoded(std::string_view path) const;
    int pickChannel() const;
    void applyVolumes() const;
    static void limitMix(void* self, Uint8* stream, int bytes);
};

SdlAudio::SdlAudio(AssetResolver resolver, SdlAudioOptions options)
    : impl_(std::make_unique<Impl>()) {
    impl_->resolver = std::move(resolver);
    impl_->options = options;
    impl_->openDevice();
}

SdlAudio::~SdlAudio() {
    Impl& a = *impl_;
    if (a.open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_SetPostMix(nullptr, nullptr);
    }
    a.effects.clear();  // every Mix_ object goes before the device closes
    a.music.clear();
    if (a.open) Mix_CloseAudio();
    Mix_Quit();
    if (a.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Mixing happens in float, so a sum of loud sounds keeps its shape past full scale until the
// limiter brings it back under; in 16 bits every channel added would clip on the spot. SDL
// converts to what the device takes after the post-mix hook.
bool SdlAudio::Impl::tryOpenMixer() {
    if (Mix_OpenAudio(options.frequency, AUDIO_F32SYS, 2, options.bufferFrames) != 0) return false;
    int freq = 0;
    Mix_QuerySpec(&freq, &format, &deviceChannels);
    if (format == AUDIO_F32SYS) {
        detail::PeakLimiterOptions lo;
        lo.ceiling = options.limiterCeiling;
        lo.releaseSeconds = options.limiterReleaseSeconds;
        lo.sampleRate = freq;
        lo.channels = deviceChannels;
        limiter = detail::PeakLimiter(lo);
        Mix_SetPostMix(&Impl::limitMix, this);
    }
    const auto n = static_cast<size_t>(Mix_AllocateChannels(std::max(1, options.effectChannels)));
    channelIds.assign(n, 0);
    channelStart.assign(n, 0);
    return true;
}

void SdlAudio::Impl::openDevice() {
    const int decoders = MIX_INIT_OGG | MIX_INIT_MP3;
    if ((Mix_Init(decoders) & decoders) != decoders) {
        log::warn(kTag, std::string("ogg or mp3 decoding unavailable: ") + Mix_GetError());
    }
    // Without a sound card the ALSA library prints a screenful on its way to failing; held
    // back, and shown only if a device opens after all.
    detail::StderrCapture chatter;
    subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    open = subsystem && tryOpenMixer();
    if (open) {
        const std::string said = chatter.finish();
        std::fputs(said.c_str(), stderr);
        log::debug(kTag, std::string("driver ") + SDL_GetCurrentAudioDriver());
        return;
    }
    const std::string why = SDL_GetError();
    std::fputs(withoutAlsaNoise(chatter.finish()).c_str(), stderr);
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Overrides SDL_AUDIODRIVER for this one start, then lets the environment rule again.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    const char* driver = subsystem ? SDL_GetCurrentAudioDriver() : nullptr;
    // Someone else holding the subsystem keeps its driver alive; switch it outright.
    if (subsystem && (driver == nullptr || std::strcmp(driver, "dummy") != 0))
        SDL_AudioInit("dummy");
    open = subsystem && tryOpenMixer();
    if (open) {
        log::warn(kTag, "no sound device (" + why + "): the game is silent");
    } else {
        log::warn(kTag, "no audio device (" + why + "), not even the dummy driver (" +
                            SDL_GetError() + "); sounds are skipped");
    }
}

// Without a resolver the path is used as it stands. An empty result means the asset was not found.
std::optional<std::filesystem::path> SdlAudio::Impl::resolve(std::string_view path) const {
    if (!resolver) return std::filesystem::path(path);
    return resolver(path);
}

Mix_Music* SdlAudio::Impl::loadMusic(std::string_view path) {
    if (!open) return nullptr;
    if (auto it = music.find(path); it != music.end()) return it->second.get();
    MusicPtr m;
    if (auto file = resolve(path)) {
        m.reset(Mix_LoadMUS(file->c_str()));
        if (!m)
            log::warn(kTag, std::string(path) + ": cannot decode music (" + Mix_GetError() + ")");
    } else {
        log::warn(kTag, std::string(path) + ": not found");
    }
    return music.emplace(std::string(path), std::move(m)).first->second.get();
}

const Effect* SdlAudio::Impl::loadEffect(std::string_view path, int pitchKey) {
    if (!open) return nullptr;
    auto byPath = effects.find(path);
    if (byPath == effects.end())
        byPath = effects.emplace(std::string(path), std::map<int, Effect>{}).first;
    std::map<int, Effect>& byPitch = byPath->second;
    if (auto it = byPitch.find(pitchKey); it != byPitch.end()) return &it->second;

    Effect e;
    if (pitchKey == kUnchangedPitch) {
        if (auto file = resolve(path)) {
            e.chunk.reset(Mix_LoadWAV(file->c_str()));
            if (!e.chunk)
                log::warn(kTag,
                          std::string(path) + ": cannot decode sound (" + Mix_GetError() + ")");
        } else {
            log::warn(kTag, std::string(path) + ": not found");
        }
    } else {
        const Effect* base = loadEffect(path, kUnchangedPitch);
        if (base == nullptr || !base->chunk) return base;
        if (format != AUDIO_F32SYS) {
            // Only float output is resampled; other devices play every pitch unchanged.
            if (!pitchWarned)
                log::warn(kTag, "pitch changes need float output; effects keep their pitch");
            pitchWarned = true;
            return base;
        }
        std::vector<float> decoded(base->chunk->alen / sizeof(float));
        std::memcpy(decoded.data(), base->chunk->abuf, decoded.size() * sizeof(float));
        e.samples = detail::resamplePitch(decoded, deviceChannels, pitchKey / 100.0);
        if (!e.samples.empty()) {
            e.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(e.samples.data()),
                                            static_cast<Uint32>(e.samples.size() * sizeof(float))));
        }
    }
    return &byPitch.emplace(pitchKey, std::move(e)).first->second;
}

bool SdlAudio::Impl::decoded(std::string_view path) const {
    auto byPath = effects.find(path);
    return byPath != effects.end() && byPath->second.contains(kUnchangedPitch);
}

// A free channel, else the one that started longest ago (its sound is cut). Mix_GroupOldest
// cannot tell apart sounds started in the same millisecond, so the order is kept here.
int SdlAudio::Impl::pickChannel() const {
    int oldest = 0;
    for (int ch = 0; ch < static_cast<int>(channelIds.size()); ++ch) {
        if (Mix_Playing(ch) == 0) return ch;
        if (channelStart[static_cast<size_t>(ch)] < channelStart[static_cast<size_t>(oldest)])
            oldest = ch;
    }
    return oldest;
}

void SdlAudio::Impl::applyVolumes() const {
    Mix_VolumeMusic(muted ? 0 : mixerVolume(musicGain));
    Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

void SdlAudio::Impl::limitMix(void* self, Uint8* stream, int bytes) {
    auto* samples = reinterpret_cast<float*>(stream);
    static_cast<Impl*>(self)->limiter.process(
        std::span<float>(samples, static_cast<std::size_t>(bytes) / sizeof(float)));
}

void SdlAudio::preloadMusic(std::string_view path) { impl_->loadMusic(path); }

void SdlAudio::playMusic(std::string_view path, bool loop) {
    Impl& a = *impl_;
    // A new track cancels an earlier pauseMusic, even if loading it then fails.
    a.musicPaused = false;
    Mix_Music* m = a.loadMusic(path);
    if (m == nullptr) {
        if (a.open) Mix_HaltMusic();
        a.current = nullptr;
        return;
    }
    if (Mix_PlayMusic(m, loop ? -1 : 0) != 0) {
        log::warn(kTag, std::string(path) + ": cannot play music (" + Mix_GetError() + ")");
        a.current = nullptr;
        return;
    }
    a.current = m;
    // Music requested during a suspension is started and held at once. resumeAll lets it go,
    // because musicPaused was cleared above.
    if (a.suspended) Mix_PauseMusic();
}

void SdlAudio::pauseMusic() {
    impl_->musicPaused = true;
    if (impl_->open) Mix_PauseMusic();
}

void SdlAudio::resumeMusic() {
    impl_->musicPaused = false;
    // During a suspension only the flag changes, and resumeAll then restarts the music.
    if (impl_->open && !impl_->suspended) Mix_ResumeMusic();
}

void SdlAudio::stopMusic() {
    impl_->musicPaused = false;
    impl_->current = nullptr;
    if (impl_->open) Mix_HaltMusic();
}

bool SdlAudio::isMusicPlaying() const {
    // Mix_PlayingMusic stays true while paused, hence both questions.
    return impl_->open && impl_->current != nullptr && Mix_PlayingMusic() != 0 &&
           Mix_PausedMusic() == 0;
}

void SdlAudio::preloadEffect(std::string_view path) {
    if (impl_->options.deferEffectPreloads)
        impl_->deferred.emplace_back(path);
    else
        impl_->loadEffect(path, kUnchangedPitch);
}

bool SdlAudio::loadDeferredEffect() {
    Impl& a = *impl_;
    while (!a.deferred.empty()) {
        const std::string path = std::move(a.deferred.front());
        a.deferred.pop_front();
        if (a.decoded(path)) continue;  // played, or noted twice
        a.loadEffect(path, kUnchangedPitch);
        return true;
    }
    return false;
}

int SdlAudio::playEffect(std::string_view path, bool loop, float pitch, float pan, float gain) {
    Impl& a = *impl_;
    if (!a.open || a.suspended) return -1;
    pitch = sanitize(pitch, kMinPitch, kMaxPitch, 1.0f);
    pan = sanitize(pan, -1.0f, 1.0f, 0.0f);
    gain = sanitize(gain, 0.0f, 1.0f, 1.0f);
    const Effect* e = a.loadEffect(path, static_cast<int>(std::lround(pitch * 100.0f)));
    if (e == nullptr || !e->chunk) return -1;

    const int ch = a.pickChannel();
    Mix_HaltChannel(ch);  // a halted channel drops its panning, so set it up afresh
    Mix_Volume(ch, mixerVolume(gain));
    const auto left = static_cast<Uint8>(std::lround(255.0f * (pan > 0 ? 1.0f - pan : 1.0f)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * (pan < 0 ? 1.0f + pan : 1.0f)));
    Mix_SetPanning(ch, left, right);
    if (Mix_PlayChannel(ch, e->chunk.get(), loop ? -1 : 0) < 0) {
        log::warn(kTag, std::string(path) + ": cannot play sound (" + Mix_GetError() + ")");
        return -1;
    }
    const int id = a.nextId;
    a.nextId = a.nextId == INT_MAX ? 1 : a.nextId + 1;
    a.channelIds[static_cast<size_t>(ch)] = id;
    a.channelStart[static_cast<size_t>(ch)] = ++a.starts;
    return id;
}

// An id whose channel has since been given to another sound is no longer in the table, so a late
// stop cannot cut the newer sound.
void SdlAudio::stopEffect(int id) {
    Impl& a = *impl_;
    if (id <= 0) return;
    for (size_t ch = 0; ch < a.channelIds.size(); ++ch) {
        if (a.channelIds[ch] != id) continue;
        Mix_HaltChannel(static_cast<int>(ch));
        a.channelIds[ch] = 0;
    }
}

bool SdlAudio::isEffectPlaying(int id) const {
    const Impl& a = *impl_;
    if (id <= 0) return false;
    for (size_t ch = 0; ch < a.channelIds.size(); ++ch) {
        if (a.channelIds[ch] == id) return Mix_Playing(static_cast<int>(ch)) != 0;
    }
    return false;
}

void SdlAudio::pauseAll() {
    impl_->suspended = true;
    if (!impl_->open) return;
    // SDL_mixer marks a paused channel with the time of the pause, and time 0 reads as "not
    // paused": a pause within SDL's first millisecond would be lost.
    if (SDL_GetTicks64() == 0) SDL_Delay(1);
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SdlAudio::resumeAll() {
    impl_->suspended = false;
    if (!impl_->open) return;
    Mix_Resume(-1);
    // Music paused by pauseMusic stays paused until resumeMusic.
    if (!impl_->musicPaused) Mix_ResumeMusic();
}

void SdlAudio::setMusicGain(float gain) {
    impl_->musicGain = sanitize(gain, 0.0f, 1.0f, 1.0f);
    if (impl_->open) impl_->applyVolumes();
}

void SdlAudio::setMuted(bool muted) {
    impl_->muted = muted;
    if (impl_->open) impl_->applyVolumes();
}

const char* SdlAudio::driverName() const {
    const char* d = impl_->open ? SDL_GetCurrentAudioDriver() : nullptr;
    return d ? d : "";
}

}  // namespace eng
