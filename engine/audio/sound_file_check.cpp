/*
 * Decides from the leading bytes whether a sound file is walked as Ogg pages or MP3 frames, then
 * hops from unit to unit using only the sizes their headers declare. Each walk keeps a position
 * that must land exactly on the end of the data, so a cut, a gap or trailing bytes shows up as a
 * bad or incomplete unit. The first problem found ends the check and becomes the error; payload
 * bytes are not decoded and checksums are not compared.
 */
#include "engine/audio/sound_file_check.h"

#include <cstdint>
#include <string>

namespace eng {
namespace {

constexpr std::string_view kTag = "SOUND";

// Unsigned, so that comparisons with 0xFF and the shifts below see values from 0 to 255. There is
// no bounds check: i must be below b.size().
std::uint8_t at(std::span<const std::byte> b, std::size_t i) {
    return static_cast<std::uint8_t>(b[i]);
}

Result<void> checkOgg(std::span<const std::byte> b, std::string_view name) {
    std::size_t pos = 0;
    bool ended = false;
    while (pos < b.size()) {
        // Tested before the next header is read, so anything after the end page is refused, even
        // another well-formed Ogg stream.
        if (ended) return makeError(kTag, name, "data after the end of the Ogg stream");
        if (b.size() - pos < 27)
            return makeError(kTag, name, "cut short inside an Ogg page header");
        if (at(b, pos) != 'O' || at(b, pos + 1) != 'g' || at(b, pos + 2) != 'g' ||
            at(b, pos + 3) != 'S')
            return makeError(kTag, name, "not an Ogg page where one should start");
        // Byte 26 counts the entries of the segment table that follows the 27 fixed bytes; the
        // whole table must be present before it is summed.
        const std::size_t segments = at(b, pos + 26);
        if (b.size() - pos < 27 + segments)
            return makeError(kTag, name, "cut short inside an Ogg page header");
        std::size_t body = 0;
        // The body is as long as the table's entries added up: with two entries, 255 and 10, it is
        // 265 bytes and the next page starts at pos + 27 + 2 + 265.
        for (std::size_t i = 0; i < segments; ++i) body += at(b, pos + 27 + i);
        const std::size_t next = pos + 27 + segments + body;
        if (next > b.size()) return makeError(kTag, name, "cut short inside an Ogg page");
        // Bit 0x04 of the flags byte marks the stream's last page.
        ended = (at(b, pos + 5) & 0x04) != 0;
        pos = next;
    }
    if (!ended) return makeError(kTag, name, "the Ogg stream has no end (file cut short?)");
    return {};
}

// Bytes of one MPEG audio frame from its 4-byte header, or 0 when it is not a valid header.
std::size_t mpegFrameSize(std::span<const std::byte> b, std::size_t p) {
    if (at(b, p) != 0xFF || (at(b, p + 1) & 0xE0) != 0xE0) return 0;
    const int version = (at(b, p + 1) >> 3) & 0x3;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    const int layer = (at(b, p + 1) >> 1) & 0x3;    // 1 = Layer III
    const int bitrateIndex = at(b, p + 2) >> 4;
    const int rateIndex = (at(b, p + 2) >> 2) & 0x3;
    const int padding = (at(b, p + 2) >> 1) & 0x1;
    // Bitrate index 0 means "free format", which gives no rate to compute a size from; the other
    // refused values are reserved.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static constexpr int kRatesV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kRatesV2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                         64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int kSampleRates[3] = {44100, 48000, 32000};
    const bool v1 = version == 3;
    const int bitrate = (v1 ? kRatesV1 : kRatesV2)[bitrateIndex] * 1000;
    int sampleRate = kSampleRates[rateIndex];
    if (version == 2) sampleRate /= 2;
    if (version == 0) sampleRate /= 4;
    // A frame holds 1152 samples in MPEG-1 and 576 otherwise; divided by 8 bits per byte, that is
    // 144 or 72.
    const int samples = v1 ? 144 : 72;
    // The division must round down before the padding byte is added: 128 kbit/s at 44100 Hz gives
    // 144 * 128000 / 44100 = 417, or 418 with padding.
    return static_cast<std::size_t>(samples) * static_cast<std::size_t>(bitrate) /
               static_cast<std::size_t>(sampleRate) +
           static_cast<std::size_t>(padding);
}

Result<void> checkMp3(std::span<const std::byte> b, std::string_view name) {
    std::size_t pos = 0;
    if (b.size() >= 10 && at(b, 0) == 'I' && at(b, 1) == 'D' && at(b, 2) == '3') {
        // The tag's size has seven bits per byte and leaves out its own 10-byte header: size bytes
        // 0, 0, 2, 1 mean 257, so frames start at 267.
        const std::size_t tag = (static_cast<std::size_t>(at(b, 6) & 0x7F) << 21) |
                                (static_cast<std::size_t>(at(b, 7) & 0x7F) << 14) |
                                (static_cast<std::size_t>(at(b, 8) & 0x7F) << 7) |
                                (at(b, 9) & 0x7F);
        pos = 10 + tag;
        if (pos > b.size()) return makeError(kTag, name, "cut short inside its ID3 tag");
    }
    // An encoder's Xing / Info header in the first frame gives the stream's length: a file cut
    // at a frame boundary is still caught.
    if (const std::size_t first = mpegFrameSize(b, pos); first >= 4 && first <= b.size() - pos) {
        // The 16 bytes kept inside the frame cover the marker, the flags and the two optional
        // 4-byte fields.
        for (std::size_t i = pos + 4; i + 16 <= pos + first; ++i) {
            const bool xing = at(b, i) == 'X' && at(b, i + 1) == 'i' && at(b, i + 2) == 'n' &&
                              at(b, i + 3) == 'g';
            const bool info = at(b, i) == 'I' && at(b, i + 1) == 'n' && at(b, i + 2) == 'f' &&
                              at(b, i + 3) == 'o';
            if (!xing && !info) continue;
            auto be32 = [&](std::size_t k) {
                return (static_cast<std::size_t>(at(b, k)) << 24) |
                       (static_cast<std::size_t>(at(b, k + 1)) << 16) |
                       (static_cast<std::size_t>(at(b, k + 2)) << 8) | at(b, k + 3);
            };
            const std::size_t flags = be32(i + 4);
            // Flag bit 0 says a frame count comes first, which moves the byte count on by four;
            // bit 1 says the byte count is there. Only a count larger than the whole file is
            // refused.
            const std::size_t bytesAt = i + 8 + ((flags & 1) ? 4 : 0);
            if ((flags & 2) && bytesAt + 4 <= b.size() && be32(bytesAt) > b.size())
                return makeError(
                    kTag, name,
                    "cut short: its header promises " + std::to_string(be32(bytesAt)) + " bytes");
            break;
        }
    }
    std::size_t end = b.size();
    // An ID3v1 tag is the last 128 bytes and is no frame, so the walk has to stop before it.
    if (end - pos >= 128 && at(b, end - 128) == 'T' && at(b, end - 127) == 'A' &&
        at(b, end - 126) == 'G')
        end -= 128;
    std::size_t frames = 0;
    while (pos < end) {
        if (end - pos < 4) return makeError(kTag, name, "cut short inside an MP3 frame header");
        const std::size_t size = mpegFrameSize(b, pos);
        // An invalid header gives 0, which would also keep the loop from advancing.
        if (size < 4) return makeError(kTag, name, "not an MP3 frame where one should start");
        if (size > end - pos) return makeError(kTag, name, "cut short inside an MP3 frame");
        pos += size;
        ++frames;
    }
    // Reached without a frame when tags take up the whole file.
    if (frames == 0) return makeError(kTag, name, "holds no MP3 frames");
    return {};
}

}  // namespace

// The signature only picks the walk. A file starting with "ID3" but under ten bytes long is not
// skipped as a tag and fails as a bad frame.
Result<void> checkSoundFile(std::span<const std::byte> bytes, std::string_view name) {
    if (bytes.size() >= 4 && at(bytes, 0) == 'O' && at(bytes, 1) == 'g' && at(bytes, 2) == 'g' &&
        at(bytes, 3) == 'S')
        return checkOgg(bytes, name);
    if (bytes.size() >= 3 && ((at(bytes, 0) == 'I' && at(bytes, 1) == 'D' && at(bytes, 2) == '3') ||
                              (at(bytes, 0) == 0xFF && (at(bytes, 1) & 0xE0) == 0xE0)))
        return checkMp3(bytes, name);
    return makeError(kTag, name, "neither an Ogg nor an MP3 file");
}

}  // namespace eng
