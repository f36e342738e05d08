// Checks of the committed sound files under assets/music/: every file the sound manager names
// exists, is a well-formed Ogg Vorbis (effects) or MP3 (music) stream at 44.1 kHz, and lasts
// as long as its use needs: short effects, and a music loop of 30 to 90 seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

fs::path assetRoot() {
    // An empty variable counts as unset, so the lookup falls back to the assets folder under the
    // source path compiled into the test.
    if (const char* env = std::getenv("UPDRAFT_ASSETS"); env != nullptr && *env != '\0') {
        return env;
    }
    return fs::path(UPDRAFT_SOURCE_DIR) / "assets";
}

// Binary mode keeps newline translation from shifting the byte offsets the readers use. A file
// that cannot be opened gives an empty vector, which both readers report as an error.
Bytes readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool startsWith(const Bytes& data, std::size_t at, std::string_view text) {
    // This test must come before the comparison: it gives false for an offset near or past the end
    // instead of reading outside the buffer.
    if (data.size() < at + text.size()) {
        return false;
    }
    return std::equal(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char c, unsigned char b) { return static_cast<unsigned char>(c) == b; });
}

// Works from the highest byte down, each shift making room for the next lower one: 44 AC 00 00
// becomes 0xAC44, which is 44100. It checks no bounds, so the caller must first make sure that all
// the bytes from `at` on exist, and may ask for at most 8.
std::uint64_t littleEndian(const Bytes& data, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | data[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// What a stream says about itself; `error` is empty when it could be read.
struct StreamInfo {
    // Check `error` before trusting the numbers, since a failed read can leave them half filled:
    // an Ogg stream without a closing page already has its channels and rate, but its length is
    // still 0.
    int rate = 0;
    int channels = 0;
    double seconds = 0.0;
    double kbps = 0.0;
    std::string error;
};

// Ogg Vorbis: the first page opens the stream with the Vorbis identification packet; the
// last page closes it, and its granule position is the stream's length in samples.
StreamInfo readOggVorbis(const Bytes& data) {
    StreamInfo info;
    constexpr std::size_t kPageHeader = 27;
    if (!startsWith(data, 0, "OggS")) {
        info.error = "no OggS capture pattern at the start";
        return info;
    }
    if (data.size() < kPageHeader || (data[5] & 0x02) == 0) {
        info.error = "first page does not begin a stream";
        return info;
    }
    // Byte 26 holds the number of segments, and a table of that many bytes follows the fixed
    // header. With one segment the packet starts at 28, its channel count is at 39 and its rate at
    // 40 to 43; the 16 bytes demanded below just cover these reads.
    const std::size_t packet = kPageHeader + data[26];
    if (data.size() < packet + 16 || data[packet] != 1 || !startsWith(data, packet + 1, "vorbis")) {
        info.error = "first packet is not a Vorbis identification header";
        return info;
    }
    info.channels = data[packet + 11];
    info.rate = static_cast<int>(littleEndian(data, packet + 12, 4));

    // Searches backwards for the start of the last page. The subtraction cannot wrap, because the
    // first check has already found four bytes. If the opening page is the only one, the search
    // ends at 0 and the stream counts as unclosed.
    std::size_t last = data.size() - 4;
    while (last > 0 && !startsWith(data, last, "OggS")) {
        --last;
    }
    // The whole header must fit before its flags and its granule position, bytes 6 to 13 of the
    // page, are read. Flag 0x04 marks the end of the stream.
    if (last == 0 || last + kPageHeader > data.size() || (data[last + 5] & 0x04) == 0) {
        info.error = "stream has no closing page";
        return info;
    }
    if (info.rate > 0) {
        // A granule position of 8820 at 44100 Hz gives 0.2 s. The bit rate below counts the whole
        // file, page headers included.
        info.seconds = static_cast<double>(littleEndian(data, last + 6, 8)) / info.rate;
        info.kbps = static_cast<double>(data.size()) * 8.0 / 1000.0 / info.seconds;
    }
    return info;
}

// MP3: an optional ID3v2 tag, then an unbroken chain of MPEG-1 Layer III frames (an ID3v1
// tag may close the file). Walking every frame proves the file is not cut short and gives
// its length.
StreamInfo readMp3(const Bytes& data) {
    StreamInfo info;
    // Indexed by the top four bits of the third header byte, so 9 gives 128. A zero here or in
    // kRates makes the loop refuse the frame, which also keeps the rate from being 0 when the
    // frame length is divided by it.
    constexpr int kBitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                   112, 128, 160, 192, 224, 256, 320, 0};
    constexpr int kRates[4] = {44100, 48000, 32000, 0};
    constexpr int kSamplesPerFrame = 1152;

    std::size_t at = 0;
    // The tag's size is held in four bytes of seven bits each: 0, 0, 2, 1 means 2 * 128 + 1 = 257,
    // so the audio starts at byte 267, after the 10-byte header. The flag tested below announces a
    // footer of 10 more bytes.
    if (startsWith(data, 0, "ID3") && data.size() >= 10) {
        at = 10 + ((std::size_t{data[6]} << 21) | (std::size_t{data[7]} << 14) |
                   (std::size_t{data[8]} << 7) | std::size_t{data[9]});
        if ((data[5] & 0x10) != 0) {
            at += 10;
        }
    }
    std::size_t frames = 0;
    std::size_t audioBytes = 0;
    while (at + 4 <= data.size()) {
        // Without this stop the closing tag would be taken for a frame and fail the sync test, as
        // its first byte is 'T' and not 0xFF.
        if (data.size() - at == 128 && startsWith(data, at, "TAG")) {
            break;
        }
        const unsigned char b1 = data[at + 1];
        const unsigned char b2 = data[at + 2];
        const bool sync = data[at] == 0xFF && (b1 & 0xE0) == 0xE0;
        const bool mpeg1 = ((b1 >> 3) & 0x03) == 0x03;
        const bool layer3 = ((b1 >> 1) & 0x03) == 0x01;
        const int kbps = kBitrates[b2 >> 4];
        const int rate = kRates[(b2 >> 2) & 0x03];
        if (!sync || !mpeg1 || !layer3 || kbps == 0 || rate == 0) {
            info.error = "no MPEG-1 Layer III frame at byte " + std::to_string(at);
            return info;
        }
        // A rate of 0 means that no frame has been accepted yet. The first one sets the rate for
        // the whole file and the channel count, where mode 3 is mono.
        if (info.rate == 0) {
            info.rate = rate;
            info.channels = ((data[at + 3] >> 6) == 0x03) ? 1 : 2;
        } else if (rate != info.rate) {
            info.error = "sample rate changes at byte " + std::to_string(at);
            return info;
        }
        // At 128 kbps and 44100 Hz the division gives 417 bytes, rounded down, and the padding bit
        // makes it 418. The next header is looked for exactly there, so one byte of error breaks
        // the chain.
        const std::size_t length =
            144000u * static_cast<std::size_t>(kbps) / static_cast<std::size_t>(rate) +
            ((b2 >> 1) & 0x01);
        // The step is taken without asking whether the whole frame is present. A cut last frame
        // therefore carries `at` past the end, which stops the loop and fails the comparison after
        // it.
        at += length;
        audioBytes += length;
        ++frames;
    }
    if (at != data.size() && !(data.size() - at == 128 && startsWith(data, at, "TAG"))) {
        info.error = "last frame is cut short";
        return info;
    }
    if (frames == 0) {
        info.error = "no frames";
        return info;
    }
    // With at least one frame accepted the rate is not 0. At 44100 Hz, 1149 frames last 30.01 s.
    // Tags are left out of the bit rate, since only frame lengths were added up.
    info.seconds = static_cast<double>(frames * kSamplesPerFrame) / info.rate;
    info.kbps = static_cast<double>(audioBytes) * 8.0 / 1000.0 / info.seconds;
    return info;
}

struct SoundCase {
    const char* file;
    double minSeconds;
    double maxSeconds;
};

// Lets GoogleTest print the file name for a failing case instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SoundCase& c) { return out << c.file; }

// Every effect the sound manager names, in its order. Coins are short blings; the other
// effects are short enough not to smear into the next event.
const SoundCase kEffects[] = {
    {"music/sfx_coinpickup.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup1.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup2.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup3.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup4.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup5.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup6.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup7.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup8.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup9.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup10.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup11.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup12.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup13.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup14.ogg", 0.15, 0.25},
    {"music/sfx_coinpickup15.ogg", 0.15, 0.25},
    {"music/tanhuang.ogg", 0.2, 1.5},
    {"music/qiqiu.ogg", 0.2, 1.5},
    {"music/skill.ogg", 0.5, 1.5},
    {"music/san.ogg", 0.2, 1.5},
    {"music/timeover.ogg", 0.3, 2.0},
    {"music/fall.ogg", 0.3, 2.0},
    {"music/shoes.ogg", 0.2, 1.5},
    {"music/zhangai.ogg", 0.2, 1.5},
};

class SoundEffectFile : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundEffectFile, IsAnOggVorbisEffectOfTheRightLength) {
    const SoundCase& c = GetParam();
    const fs::path path = assetRoot() / c.file;
    // Fatal, so that a missing file is reported as such and not as a malformed stream.
    ASSERT_TRUE(fs::is_regular_file(path)) << path << " is missing";
    const Bytes data = readAll(path);
    EXPECT_GT(data.size(), 2000u) << c.file;

    const StreamInfo info = readOggVorbis(data);
    ASSERT_EQ(info.error, "") << c.file;
    EXPECT_EQ(info.rate, 44100) << c.file;
    EXPECT_TRUE(info.channels == 1 || info.channels == 2) << c.file << ": " << info.channels;
    EXPECT_GE(info.seconds, c.minSeconds) << c.file;
    EXPECT_LE(info.seconds, c.maxSeconds) << c.file;
}

// Names each test after the file without folder and extension, such as sfx_coinpickup1. These
// stems must stay distinct and hold only letters, digits and underscores, or GoogleTest rejects
// the suite.
INSTANTIATE_TEST_SUITE_P(AllEffects, SoundEffectFile, testing::ValuesIn(kEffects),
                         [](const testing::TestParamInfo<SoundCase>& param) {
                             return fs::path(param.param.file).stem().string();
                         });

TEST(BackgroundMusicFile, IsAThirtyToNinetySecondMp3At128Kbps) {
    const fs::path path = assetRoot() / "music/background.mp3";
    ASSERT_TRUE(fs::is_regular_file(path)) << path << " is missing";
    const Bytes data = readAll(path);
    ASSERT_GT(data.size(), 100000u);

    const StreamInfo info = readMp3(data);
    ASSERT_EQ(info.error, "");
    EXPECT_EQ(info.rate, 44100);
    EXPECT_GE(info.seconds, 30.0);
    EXPECT_LE(info.seconds, 90.0);
    // Accepts an average from 112 to 144 kbps, so frames of differing bit rates can pass.
    EXPECT_NEAR(info.kbps, 128.0, 16.0);
}

// The readers themselves must reject what is not a stream of their kind.
TEST(SoundFileReaders, RejectForeignOrTruncatedData) {
    // The Ogg reader stops at the missing capture pattern, the MP3 reader at byte 0, because 'R'
    // is no sync byte.
    const Bytes wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_NE(readOggVorbis(wav).error, "");
    EXPECT_NE(readMp3(wav).error, "");

    Bytes music = readAll(assetRoot() / "music/background.mp3");
    ASSERT_GT(music.size(), 1000u);
    // Taking off 100 bytes leaves the last frame's header in place but not all of its data, so the
    // exact message for a cut frame is expected.
    music.resize(music.size() - 100);
    EXPECT_EQ(readMp3(music).error, "last frame is cut short");

    Bytes coin = readAll(assetRoot() / "music/sfx_coinpickup.ogg");
    ASSERT_GT(coin.size(), 1000u);
    // Half a file still opens properly; it must fail on its closing page, so the header checks
    // alone would not catch it.
    coin.resize(coin.size() / 2);
    EXPECT_NE(readOggVorbis(coin).error, "");
}

}  // namespace
