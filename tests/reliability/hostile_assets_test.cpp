// A hostile asset folder: a copy of assets/ whose every picture and map is as large as the
// loaders allow, given to the real program (updraft --headless --assets COPY). Whatever the
// program then does (start, or refuse naming a file), its peak memory stays within what the
// limits promise (docs/reliability.md, "Memory bounded by the files"), instead of growing
// with what the files claim.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/reliability/child_process.h"

namespace {

namespace fs = std::filesystem;

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A valid RGBA PNG of one colour: a few kilobytes that decode to width * height * 4 bytes.
std::string solidPng(std::uint32_t width, std::uint32_t height) {
    std::string ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr += std::string("\x08\x06\0\0\0", 5);
    std::string row(1 + std::size_t{width} * 4, '\x7f');
    row[0] = '\0';  // filter: none
    z_stream z{};
    deflateInit(&z, 1);
    std::string idat;
    std::vector<unsigned char> buf(1 << 16);
    for (std::uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : reinterpret_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = buf.data();
            z.avail_out = static_cast<uInt>(buf.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}

std::string base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
        out += k[v >> 18 & 63];
        out += k[v >> 12 & 63];
        out += i + 1 < in.size() ? k[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? k[v & 63] : '=';
    }
    return out;
}

// A map of as many cells as a map may hold, all empty but one coin, in the game's layout.
std::string largestMap() {
    constexpr int kSide = 2048;  // 4 Mi cells
    std::string cells(std::size_t{kSide} * kSide * 4, '\0');
    cells[0] = '\x01';
    uLongf packedSize = compressBound(static_cast<uLong>(cells.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(cells.data()), static_cast<uLong>(cells.size()), 9);
    packed.resize(packedSize);
    const std::string side = std::to_string(kSide);
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" width=")" +
           side + "\" height=\"" + side + R"(" tilewidth="60" tileheight="60" infinite="0">
 <tileset firstgid="1" name="items" tilewidth="60" tileheight="60" tilecount="1" columns="1">
  <image source="items.png" width="60" height="60"/>
  <tile id="0"><properties><property name="imgname" value="smallmoney"/></properties></tile>
 </tileset>
 <layer id="1" name="itemground" width=")" +
           side + "\" height=\"" + side + R"(">
  <data encoding="base64" compression="zlib">)" +
           base64(packed) + R"(</data>
 </layer>
</map>
)";
}

struct HostileRun {
    reliability::ChildProcess::Exit exit;
    std::string err;
};

// Copies assets/ to `dir`, makes every picture `side` x `side` and every map the largest one,
// and runs the program on it for a second of play.
HostileRun runOnHostileCopy(const fs::path& dir, std::uint32_t side) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(UPDRAFT_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
    const std::string png = solidPng(side, side);
    const std::string map = largestMap();
    for (const auto& e : fs::recursive_directory_iterator(dir / "assets")) {
        if (e.path().extension() == ".png") std::ofstream(e.path(), std::ios::binary) << png;
        if (e.path().extension() == ".tmx") std::ofstream(e.path(), std::ios::binary) << map;
    }
    fs::create_directories(dir / "data");
    reliability::ChildProcess child(
        UPDRAFT_BIN, {"--headless", "--assets", (dir / "assets").string(), "--data-dir",
                      (dir / "data").string(), "--seconds", "1"});
    HostileRun run;
    run.exit = child.finish(std::chrono::minutes(5));
    run.err = child.err();
    return run;
}

// The loaders' limits: the texture cache's 256 MiB, one picture's decode beside it (64 MiB at
// most), a map's 16 MiB of cells twice over while it is read, and the program's own ~100 MiB.
// The sanitizers' shadow memory and quarantine come on top of that under them.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakBoundMiB = 1024;
#else
constexpr long kPeakBoundMiB = 512;
#endif

TEST(HostileAssets, PeakMemoryStaysWithinTheLoadersLimits) {
    const fs::path dir =
        fs::temp_directory_path() / ("updraft-hostile-" + std::to_string(::getpid()));
    struct Case {
        const char* what;
        std::uint32_t side;
    } const cases[] = {
        // Each picture at the largest area allowed: the cache's budget refuses one of them.
        {"largest pictures", 4096},
        // Pictures that fit the budget together (14 of 2150 x 2150 are 247 MiB).
        {"pictures within the budget", 2150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileRun run = runOnHostileCopy(dir, c.side);
        const long peakMiB = run.exit.peakRssKiB / 1024;
        std::printf("%s: exit %d, peak resident %ld MiB\n", c.what, run.exit.code, peakMiB);
        EXPECT_FALSE(run.exit.signaled) << run.err;
        EXPECT_LE(peakMiB, kPeakBoundMiB) << run.err;
        if (run.exit.code != 0) {
            EXPECT_NE(run.err.find(".png"), std::string::npos) << run.err;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
