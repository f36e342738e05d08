/*
 * Logs calls as Events through record() and updates a small model of the music beside them. Paths
 * go through exists(), which decides whether a track starts or an effect can get an id. The
 * track's own pause and the suspension are separate flags, and isMusicPlaying() needs both clear.
 */
#include "engine/audio/recording_audio.h"

#include <algorithm>

#include "engine/core/log.h"

namespace eng {

RecordingAudio::RecordingAudio(AssetResolver resolver, EventLog log)
    : resolver_(std::move(resolver)), keepsEvents_(log == EventLog::On) {}

RecordingAudio::Event& RecordingAudio::record(Kind kind, std::string_view path) {
    // With the log off, one scratch event is reset and reused, so callers fill in fields either
    // way. The reference holds only until the next record(), which may move the vector's storage.
    Event& e = keepsEvents_ ? events_.emplace_back() : (scratch_ = Event{});
    e.kind = kind;
    if (keepsEvents_) e.path = path;
    return e;
}

bool RecordingAudio::exists(std::string_view path) {
    if (!resolver_) return true;
    if (std::find(knownPresent_.begin(), knownPresent_.end(), path) != knownPresent_.end())
        return true;
    if (resolver_(path)) {
        knownPresent_.emplace_back(path);
        return true;
    }
    // A missing path is put to the resolver again on each call, so a file that turns up later is
    // found; only the warning is held to one.
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), path) ==
        reportedMissing_.end()) {
        reportedMissing_.emplace_back(path);
        log::warn("Audio", std::string(path) + ": not found");
    }
    return false;
}

void RecordingAudio::preloadMusic(std::string_view path) {
    record(Kind::PreloadMusic, path);
    exists(path);
}

void RecordingAudio::playMusic(std::string_view path, bool loop) {
    record(Kind::PlayMusic, path).loop = loop;
    musicPaused_ = false;
    if (!exists(path)) {
        // A missing track still ends the one before it, and does not count as a start.
        musicPath_.clear();
        return;
    }
    musicPath_ = path;
    musicLoops_ = loop;
    ++musicStarts_;
}

void RecordingAudio::pauseMusic() {
    record(Kind::PauseMusic);
    musicPaused_ = true;
}

void RecordingAudio::resumeMusic() {
    record(Kind::ResumeMusic);
    musicPaused_ = false;
}

void RecordingAudio::stopMusic() {
    record(Kind::StopMusic);
    musicPath_.clear();
    musicPaused_ = false;
}

bool RecordingAudio::isMusicPlaying() const {
    return !musicPath_.empty() && !musicPaused_ && !suspended_;
}

// Leaves no event in the log, unlike stopMusic().
void RecordingAudio::finishMusic() {
    musicPath_.clear();
    musicPaused_ = false;
}

void RecordingAudio::preloadEffect(std::string_view path) {
    record(Kind::PreloadEffect, path);
    exists(path);
}

int RecordingAudio::playEffect(std::string_view path, bool loop, float pitch, float pan,
                               float gain) {
    // While suspended the path is not looked up, so no warning appears. A refused call is still
    // logged, with id -1, and uses up no id.
    const int id = !suspended_ && exists(path) ? nextEffectId_++ : -1;
    Event& e = record(Kind::PlayEffect, path);
    e.loop = loop;
    e.pitch = pitch;
    e.pan = pan;
    e.gain = gain;
    e.id = id;
    return id;
}

void RecordingAudio::stopEffect(int id) { record(Kind::StopEffect).id = id; }

void RecordingAudio::pauseAll() {
    record(Kind::PauseAll);
    suspended_ = true;
}

void RecordingAudio::resumeAll() {
    record(Kind::ResumeAll);
    suspended_ = false;
}

void RecordingAudio::setMusicGain(float gain) {
    record(Kind::SetMusicGain).gain = gain;
    musicGain_ = gain;
}

void RecordingAudio::setMuted(bool muted) {
    record(Kind::SetMuted).muted = muted;
    muted_ = muted;
}

std::vector<std::string> RecordingAudio::playedEffects() const {
    std::vector<std::string> out;
    for (const Event& e : events_) {
        // Ids start at 1, so this drops the refused calls.
        if (e.kind == Kind::PlayEffect && e.id > 0) out.push_back(e.path);
    }
    return out;
}

}  // namespace eng
