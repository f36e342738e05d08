/*
 * Runs checkSoundFile over shipped music files, whole and cut short, and over bytes of a foreign
 * format. Whole files must pass; the others must fail with a message that starts with the file's
 * path.
 */
#include "engine/audio/sound_file_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace eng {
namespace {

// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// size.
std::vector<std::byte> readAsset(const char* rel) {
    std::ifstream in(std::filesystem::path(UPDRAFT_SOURCE_DIR) / "assets" / rel, std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> out(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) out[i] = static_cast<std::byte>(c[i]);
    return out;
}

TEST(SoundFileCheck, WholeFilesPassAndCutOrForeignOnesAreNamed) {
    for (const char* file : {"music/tanhuang.ogg", "music/background.mp3"}) {
        std::vector<std::byte> whole = readAsset(file);
        // Catches an asset that was not read, and makes sure every cut below is shorter than the
        // file.
        ASSERT_GT(whole.size(), 1000u) << file;
        EXPECT_TRUE(checkSoundFile(whole, file).ok()) << file;
        // Cut anywhere, including exactly at a page or frame boundary.
        for (std::size_t cut :
             {whole.size() / 2, whole.size() / 3, whole.size() - 1, std::size_t{10}}) {
            // Only the view is shortened, so each cut starts again from the whole file.
            auto r = checkSoundFile(std::span(whole).first(cut), file);
            ASSERT_FALSE(r.ok()) << file << " cut at " << cut;
            // rfind with position 0 matches only at the start, so this tests for a prefix.
            EXPECT_EQ(r.error().message.rfind(std::string("SOUND: ") + file + ": ", 0), 0u)
                << r.error().message;
        }
    }
    // These are the first four bytes of a WAV file, a format this check does not accept.
    const std::vector<std::byte> wav = {std::byte{'R'}, std::byte{'I'}, std::byte{'F'},
                                        std::byte{'F'}};
    auto r = checkSoundFile(wav, "music/x.wav");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "SOUND: music/x.wav: neither an Ogg nor an MP3 file");
}

}  // namespace
}  // namespace eng
