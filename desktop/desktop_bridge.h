// The desktop stand-ins for the Java methods the game calls: leaving the game ends the
// program, "more games" opens the configured page in the browser, or tells the player that
// there is none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/desktop_java_bridge.h"

namespace eng {
class Stage;
}

namespace updraft {

class UrlOpener;

inline constexpr std::string_view kActivityClass = "com/updraft/game/AppActivity";
inline constexpr std::string_view kMoreGamesClass = "com/updraft/game/MoreGames";

// Shows the player a short message (a message box on the window; a log line headless).
using TellPlayer = std::function<void(std::string_view message)>;

// Two short lines: a message box does not wrap.
inline constexpr std::string_view kNoMoreGamesPage =
    "There is no \"more games\" page to open.\n"
    "None is configured (the program's --more-games-url sets one).";

// The stage, the opener and `tell` must outlive the bridge's use.
std::unique_ptr<eng::DesktopJavaBridge> makeDesktopBridge(eng::Stage& stage, UrlOpener& opener,
                                                          std::optional<std::string> moreGamesUrl,
                                                          const TellPlayer& tell);

}  // namespace updraft
