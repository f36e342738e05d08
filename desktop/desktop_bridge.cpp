#include "desktop/desktop_bridge.h"

#include "desktop/url_opener.h"
#include "engine/core/log.h"
#include "engine/scene/stage.h"

namespace updraft {

std::unique_ptr<eng::DesktopJavaBridge> makeDesktopBridge(eng::Stage& stage, UrlOpener& opener,
                                                          std::optional<std::string> moreGamesUrl) {
    auto bridge = std::make_unique<eng::DesktopJavaBridge>();
    bridge->setHandler(kActivityClass, "callGameExit", "()V", [&stage] { stage.requestEnd(0); });
    bridge->setHandler(kMoreGamesClass, "showMoreGame", "()V",
                       [&opener, url = std::move(moreGamesUrl)] {
                           if (url)
                               opener.open(*url);
                           else
                               eng::log::debug("desktop", "more games: no --more-games-url given");
                       });
    return bridge;
}

}  // namespace updraft
