// TiledPeer: Tiled's own map library (libtiled) reading TMX files, the peer of our TMX reader.
// libtiled keeps tile images as pixmaps, so a Qt GUI application on the offscreen platform
// exists for as long as the peer does.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bench {

class TiledPeer final {
public:
    TiledPeer();
    ~TiledPeer();
    TiledPeer(const TiledPeer&) = delete;
    TiledPeer& operator=(const TiledPeer&) = delete;

    struct MapSummary {
        int columns = 0, rows = 0;
        int usedCells = 0;  // non-empty cells of the named layer; -1 when the layer is missing
    };

    // Reads the file; on failure returns false and sets `error`.
    bool read(const std::string& path, std::string& error);
    // Reads the file and counts the used cells of `layer`.
    bool summarize(const std::string& path, const std::string& layer, MapSummary& out,
                   std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bench
