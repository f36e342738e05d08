/*
 * Builds the bridge that answers two of the game's Java calls with desktop actions. The handlers
 * run later, when the game calls, and act on the caller's own stage, opener and message function.
 */
#include "desktop/desktop_bridge.h"

#include "desktop/url_opener.h"
#include "engine/core/log.h"
#include "engine/scene/stage.h"

namespace updraft {
namespace {

// Each newline becomes a space, so a two-line message stays one log line.
std::string oneLine(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

}  // namespace

std::unique_ptr<eng::DesktopJavaBridge> makeDesktopBridge(eng::Stage& stage, UrlOpener& opener,
                                                          std::optional<std::string> moreGamesUrl,
                                                          const TellPlayer& tell) {
    auto bridge = std::make_unique<eng::DesktopJavaBridge>();
    bridge->setHandler(kActivityClass, "callGameExit", "()V", [&stage] { stage.requestEnd(0); });
    // Holds tell by reference, so a function assigned after the bridge is made is still used; the
    // URL is moved in and belongs to the handler.
    bridge->setHandler(kMoreGamesClass, "showMoreGame", "()V",
                       [&opener, &tell, url = std::move(moreGamesUrl)] {
                           if (url)
                               opener.open(*url);
                           else if (tell)
                               tell(kNoMoreGamesPage);
                           else
                               eng::log::warn("desktop", oneLine(kNoMoreGamesPage));
                       });
    return bridge;
}

}  // namespace updraft
