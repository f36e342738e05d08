// WebSaves: the settings store of a browser game. The store is the same SQLite file as on the
// desktop, in the folder the page mounted on IndexedDB (filled from it before the program
// started); after the writes the store acknowledges (once per frame, after it) and whenever
// the page is hidden or left (at once), the folder is copied back to IndexedDB (one sync at a
// time, see SaveSync), so a reload or a closed tab keeps the player's values. A store found
// unusable is moved aside by Prefs::open as on the desktop. Without IndexedDB (some private modes)
// the store is in memory and the page says once that progress lasts only while it is open. Browser
// only (emscripten). Main thread only; lives as long as the page.
#pragma once

#include <memory>

#include "engine/backends/web/save_sync.h"
#include "engine/storage/prefs.h"

namespace eng::web {

class WebSaves final {
public:
    WebSaves() = default;
    WebSaves(const WebSaves&) = delete;
    WebSaves& operator=(const WebSaves&) = delete;

    // Opens the store (on the saves folder, else in memory with a page notice) and hooks the
    // syncing up. The returned store is installed by the caller; it must not outlive this.
    std::unique_ptr<Prefs> open();

    bool persistent() const { return persistent_; }
    const SaveSync& sync() const { return sync_; }

private:
    void request();
    static void due(void* self);
    static void synced(bool ok, void* self);
    static void leaving(void* self);

    SaveSync sync_;
    bool persistent_ = false;
};

}  // namespace eng::web
