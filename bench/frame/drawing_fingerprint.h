// DrawingFingerprint: a 64-bit FNV-1a digest of what a renderer put out over many frames
// (SdlRenderer's batches: texture by order of first use, vertices and indices as bytes; our
// rasteriser's pixels). Two builds that draw the same game print the same digests, so a change
// meant to keep every picture is checked against the build before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bench {

class DrawingFingerprint final {
public:
    void addBytes(std::span<const std::byte> bytes) {
        for (std::byte b : bytes) hash_ = (hash_ ^ static_cast<std::uint64_t>(b)) * kPrime;
    }
    template <class T>
    void add(std::span<const T> values) {
        addBytes(std::as_bytes(values));
    }
    // A texture (or any handle) as the order in which it was first seen since the last
    // newDrawing(): addresses differ from run to run, the order of first use does not. (Within
    // one drawing only: where two renderers draw the same textures in turn, each uploads them
    // again, and the heap may give a new upload an address an earlier one had.)
    void newDrawing() { handles_.clear(); }
    void addHandle(const void* handle) {
        std::size_t ordinal = 0;
        while (ordinal < handles_.size() && handles_[ordinal] != handle) ++ordinal;
        if (ordinal == handles_.size()) handles_.push_back(handle);
        const auto value = static_cast<std::uint64_t>(ordinal);
        add(std::span<const std::uint64_t>(&value, 1));
    }
    std::uint64_t value() const { return hash_; }

private:
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
    std::vector<const void*> handles_;
};

}  // namespace bench
