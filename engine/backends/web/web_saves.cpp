/*
 * Opens the settings store in the saves folder and keeps that folder copied back, or hands out a
 * store in memory when this fails. Each write the store reports goes through request() to due(),
 * which may start a sync that ends in synced(); leaving() goes to the sync directly. At every step
 * sync_ decides by its return value whether anything starts. The static callbacks get the object
 * back as a void pointer.
 */
#include "engine/backends/web/web_saves.h"

#include <emscripten/emscripten.h>

#include "engine/backends/web/web_page.h"
#include "engine/core/log.h"

namespace eng::web {
namespace {
constexpr std::string_view kTag = "web";
constexpr std::string_view kNotKept =
    "This browser does not let the page keep data (a private window?): your best score and "
    "settings last only while this page is open.";
}  // namespace

std::unique_ptr<Prefs> WebSaves::open() {
    if (std::optional<std::string> folder = savesFolder()) {
        auto prefs = Prefs::open(*folder);
        if (prefs) {
            persistent_ = true;
            std::unique_ptr<Prefs> store = std::move(prefs).value();
            store->setWriteObserver([this] { request(); });
            onLeave(&WebSaves::leaving, this);
            // Opening may have moved a broken store aside or created the file: keep that too.
            request();
            return store;
        }
        // Falls through to the same notice and in-memory store as a missing folder.
        log::warn(kTag,
                  "cannot open the settings store in " + *folder + ": " + prefs.error().message);
    }
    notice(kNotKept);
    return Prefs::inMemory();
}

void WebSaves::request() {
    // A zero-delay timeout: after the frame whose step wrote, not inside its callback.
    if (sync_.request()) emscripten_async_call(&WebSaves::due, this, 0);
}

void WebSaves::due(void* self) {
    auto* saves = static_cast<WebSaves*>(self);
    if (saves->sync_.due()) syncSaves(&WebSaves::synced, saves);
}

void WebSaves::synced(bool ok, void* self) {
    auto* saves = static_cast<WebSaves*>(self);
    // A true answer chains the next sync from this completion.
    if (saves->sync_.finished(ok)) syncSaves(&WebSaves::synced, saves);
}

void WebSaves::leaving(void* self) {
    auto* saves = static_cast<WebSaves*>(self);
    if (saves->sync_.leaving()) syncSaves(&WebSaves::synced, saves);
}

}  // namespace eng::web
