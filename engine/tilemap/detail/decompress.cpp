/*
 * Unpacks a zlib, gzip or zstd stream whose decoded size the caller knows beforehand, and accepts
 * it only if it yields that size and ends where the input ends. The dispatcher at the bottom picks
 * the zlib or the zstd path. Both decode into a buffer one byte larger than expected, so an
 * overlong stream shows itself without being decoded further.
 */
#include "engine/tilemap/detail/decompress.h"

#include <zlib.h>
#include <limits>
#include <memory>
#include <string>

#ifdef UPDRAFT_HAVE_ZSTD
#include <zstd.h>
#endif

namespace eng::tmx {
namespace {

// Decoding stops at the spare byte, so for overlong data the true size is unknown and only the
// limit is reported.
std::string sizeFault(std::string_view kind, size_t got, size_t expected) {
    if (got > expected) {
        return std::string(kind) + " data decompresses to more than the layer's " +
               std::to_string(expected) + " bytes";
    }
    return std::string(kind) + " data decompresses to " + std::to_string(got) +
           " bytes, expected " + std::to_string(expected);
}

Result<std::vector<std::byte>> inflateStream(bool gzip, std::span<const std::byte> in,
                                             size_t expected) {
    std::string_view kind = gzip ? "gzip" : "zlib";
    // zlib counts in uInt. The output test is >= because the buffer takes expected + 1 bytes,
    // which must fit as well.
    if (in.size() > std::numeric_limits<uInt>::max() ||
        expected >= std::numeric_limits<uInt>::max()) {
        return Error{std::string(kind) + " data too large"};
    }
    z_stream zs{};
    // 15 is the largest window; adding 16 makes zlib accept a gzip wrapper instead of a zlib one.
    if (inflateInit2(&zs, gzip ? 15 + 16 : 15) != Z_OK)
        return Error{std::string(kind) + ": out of memory"};
    // Declared after a successful init, so every return below releases the inflate state.
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end{&zs};

    // One spare byte tells "exactly expected" from "longer than expected".
    std::vector<std::byte> out(expected + 1);
    // The cast only satisfies zlib's non-const pointer type; inflate does not write to its input.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = Z_OK;
    while (rc == Z_OK) rc = inflate(&zs, Z_NO_FLUSH);
    size_t produced = out.size() - zs.avail_out;
    if (rc == Z_STREAM_END) {
        if (zs.avail_in != 0)
            return Error{"bad " + std::string(kind) + " stream: trailing bytes after its end"};
        if (produced != expected) return Error{sizeFault(kind, produced, expected)};
        out.resize(produced);
        return out;
    }
    // No progress was possible. With expected 16 the buffer holds 17: a 20-byte result fills it
    // and is too long, while room left over means the input ran out.
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) return Error{sizeFault(kind, produced, expected)};
    if (rc == Z_BUF_ERROR) return Error{"bad " + std::string(kind) + " stream: truncated"};
    // zlib may leave msg null, for instance when a stream asks for a preset dictionary.
    std::string msg = zs.msg != nullptr ? zs.msg : ("error " + std::to_string(rc));
    return Error{"bad " + std::string(kind) + " stream: " + msg};
}

#ifdef UPDRAFT_HAVE_ZSTD
Result<std::vector<std::byte>> zstdStream(std::span<const std::byte> in, size_t expected) {
    std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!ctx) return Error{"zstd: out of memory"};
    std::vector<std::byte> out(expected + 1);
    ZSTD_inBuffer ib{in.data(), in.size(), 0};
    ZSTD_outBuffer ob{out.data(), out.size(), 0};
    while (true) {
        size_t rc = ZSTD_decompressStream(ctx.get(), &ob, &ib);
        if (ZSTD_isError(rc))
            return Error{std::string("bad zstd stream: ") + ZSTD_getErrorName(rc)};
        // Must come before the end-of-frame test and the truncation test: a full buffer means
        // overlong data, even if the frame ends right there.
        if (ob.pos > expected) return Error{sizeFault("zstd", ob.pos, expected)};
        if (rc == 0) break;  // frame complete and flushed
        if (ib.pos == ib.size && ob.pos < ob.size) return Error{"bad zstd stream: truncated"};
    }
    // Decoding stops after one frame, so a second frame appended to it is refused too.
    if (ib.pos != ib.size) return Error{"bad zstd stream: trailing bytes after its end"};
    if (ob.pos != expected) return Error{sizeFault("zstd", ob.pos, expected)};
    out.resize(ob.pos);
    return out;
}
#endif

}  // namespace

bool zstdAvailable() {
#ifdef UPDRAFT_HAVE_ZSTD
    return true;
#else
    return false;
#endif
}

Result<std::vector<std::byte>> decompress(Compression c, std::span<const std::byte> in,
                                          size_t expected) {
    switch (c) {
        case Compression::Zlib: return inflateStream(false, in, expected);
        case Compression::Gzip: return inflateStream(true, in, expected);
        case Compression::Zstd:
#ifdef UPDRAFT_HAVE_ZSTD
            return zstdStream(in, expected);
#else
            (void)in;
            (void)expected;
            return Error{"zstd data, but this build has no zstd support"};
#endif
    }
    return Error{"unknown compression"};
}

}  // namespace eng::tmx
