/*
 * Stands in for static Java methods with a map from class, method and signature to a C++ function.
 * Storing, querying and calling build their key the same way, so a handler set for a.b.C is found
 * under a/b/C too.
 */
#include "engine/platform/desktop_java_bridge.h"

#include <algorithm>

namespace eng {

DesktopJavaBridge::Key DesktopJavaBridge::key(std::string_view classPath, std::string_view method,
                                              std::string_view signature) {
    std::string cls(classPath);
    std::replace(cls.begin(), cls.end(), '.', '/');
    return {std::move(cls), std::string(method), std::string(signature)};
}

void DesktopJavaBridge::setHandler(std::string_view classPath, std::string_view method,
                                   std::string_view signature, Handler handler) {
    // Empty handlers are never stored, so whatever a lookup finds can be run.
    if (handler)
        handlers_[key(classPath, method, signature)] = std::move(handler);
    else
        handlers_.erase(key(classPath, method, signature));
}

bool DesktopJavaBridge::hasHandler(std::string_view classPath, std::string_view method,
                                   std::string_view signature) const {
    return handlers_.contains(key(classPath, method, signature));
}

bool DesktopJavaBridge::callStaticVoid(std::string_view classPath, std::string_view method,
                                       std::string_view signature) {
    // Handlers may be stored under any signature, so hasHandler can be true for one that is
    // refused here.
    if (!callable(signature)) return false;
    auto it = handlers_.find(key(classPath, method, signature));
    if (it == handlers_.end()) return false;
    // A copy: the handler may replace or remove itself while it runs.
    Handler run = it->second;
    run();
    return true;
}

}  // namespace eng
