/*
 * Hides Qt and libtiled behind a private Impl; both methods parse the file anew on every call
 * through one shared reader, and turn a null map into false plus the reader's error text.
 */
#include "bench/loading/tiled_peer.h"

#include <libtiled/layer.h>
#include <libtiled/map.h>
#include <libtiled/mapreader.h>
#include <libtiled/tilelayer.h>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>

namespace bench {

struct TiledPeer::Impl {
    // QGuiApplication keeps references to argc and argv, so they live beside it and, being
    // declared first, outlive it.
    int argc = 1;
    char name[16] = "bench_loading";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    Tiled::MapReader reader;
};

TiledPeer::TiledPeer() : impl_(std::make_unique<Impl>()) {
    // The platform is chosen while the application is constructed, so this has to come first; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    impl_->app = std::make_unique<QGuiApplication>(impl_->argc, impl_->argv);
}

TiledPeer::~TiledPeer() = default;

bool TiledPeer::read(const std::string& path, std::string& error) {
    std::unique_ptr<Tiled::Map> map = impl_->reader.readMap(QString::fromStdString(path));
    if (!map) error = impl_->reader.errorString().toStdString();
    return map != nullptr;
}

bool TiledPeer::summarize(const std::string& path, const std::string& layer, MapSummary& out,
                          std::string& error) {
    std::unique_ptr<Tiled::Map> map = impl_->reader.readMap(QString::fromStdString(path));
    if (!map) {
        error = impl_->reader.errorString().toStdString();
        return false;
    }
    out.columns = map->width();
    out.rows = map->height();
    // Stays -1 unless a top-level tile layer matches, which tells a missing layer from an empty
    // one (0).
    out.usedCells = -1;
    const QString wanted = QString::fromStdString(layer);
    for (Tiled::Layer* l : map->layers()) {
        if (l->name() != wanted || !l->isTileLayer()) continue;
        const Tiled::TileLayer* tiles = l->asTileLayer();
        out.usedCells = 0;
        for (int y = 0; y < tiles->height(); ++y)
            for (int x = 0; x < tiles->width(); ++x)
                out.usedCells += tiles->cellAt(x, y).isEmpty() ? 0 : 1;
        break;
    }
    return true;
}

}  // namespace bench
