// DesktopJavaBridge: a JavaBridge without Java. Each (class, method, signature) may have a C++
// handler standing in for the Java method; calling an unknown one answers false. Class paths
// are matched in either slash or dot form. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "engine/platform/java_bridge.h"

namespace eng {

class DesktopJavaBridge final : public JavaBridge {
public:
    using Handler = std::function<void()>;

    DesktopJavaBridge() = default;

    // Registers (or replaces) the stand-in for a method; an empty handler removes it.
    void setHandler(std::string_view classPath, std::string_view method, std::string_view signature,
                    Handler handler);
    bool hasHandler(std::string_view classPath, std::string_view method,
                    std::string_view signature) const;

    // Runs the handler, if there is one and the signature is callable.
    bool callStaticVoid(std::string_view classPath, std::string_view method,
                        std::string_view signature) override;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    static Key key(std::string_view classPath, std::string_view method, std::string_view signature);

    std::map<Key, Handler> handlers_;
};

}  // namespace eng
