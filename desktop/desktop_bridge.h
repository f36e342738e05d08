// The desktop stand-ins for the Java methods the game calls: leaving the game ends the
// program, "more games" opens the configured page in the browser (nothing without one).
#pragma once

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

// The stage and the opener must outlive the bridge's use.
std::unique_ptr<eng::DesktopJavaBridge> makeDesktopBridge(eng::Stage& stage, UrlOpener& opener,
                                                          std::optional<std::string> moreGamesUrl);

}  // namespace updraft
