// Audio: one music track and mixed sound effects, the sound service the game plays through.
//
// Paths are asset paths ("music/background.mp3"); each back end turns them into files through
// the AssetResolver it is given. Promises of every back end:
//  - Bad input never crashes: a missing or undecodable file is reported once (a warning naming
//    the file) and plays nothing.
//  - isMusicPlaying() answers whether the music is running: a track is started, has not ended
//    and is paused neither by pauseMusic() nor by pauseAll(). Muting does not change the
//    answer, so callers that pause music "if it is playing" behave the same when muted.
//  - pauseAll()/resumeAll() (the app going to the background and back) are a layer of their
//    own above pauseMusic()/resumeMusic(): music paused before pauseAll stays paused after
//    resumeAll, and resumeMusic while everything is paused takes effect at resumeAll.
// Threading: main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace eng {

// Maps an asset path to a file on disk, or nothing when the asset does not exist.
using AssetResolver = std::function<std::optional<std::filesystem::path>(std::string_view)>;

class Audio {
public:
    virtual ~Audio() = default;

    // Loads a music file ahead of its first play (playMusic loads on demand otherwise).
    virtual void preloadMusic(std::string_view path) = 0;
    // Starts path from its beginning, replacing any current track; loop repeats it forever.
    // If path cannot be played, the current track stops and nothing plays.
    virtual void playMusic(std::string_view path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    // Continues a paused track where it was; nothing happens when no track is started.
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual bool isMusicPlaying() const = 0;

    // Loads an effect ahead of its first play.
    virtual void preloadEffect(std::string_view path) = 0;
    // Plays an effect once (or forever with loop). pitch is a playback-speed factor (1 =
    // unchanged, clamped to [0.25, 4]); pan runs from -1 (left) to 1 (right); gain from 0 to 1.
    // Returns a positive id of the playing sound, or -1 when nothing plays (file missing or
    // broken, or everything paused by pauseAll).
    virtual int playEffect(std::string_view path, bool loop, float pitch, float pan,
                           float gain) = 0;
    // Stops one playing effect; ids that ended or never played are ignored.
    virtual void stopEffect(int id) = 0;

    // Pauses the music and every playing effect until resumeAll().
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // The music's level, from 0 to 1 (1 at start), for every track from now on; muting
    // still silences it.
    virtual void setMusicGain(float gain) = 0;
    // Silences (or restores) all output without changing what is playing.
    virtual void setMuted(bool muted) = 0;

protected:
    Audio() = default;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
};

}  // namespace eng
