// JavaBridge: calls of static Java methods by class, name and signature, the way the game
// reaches its app's Java side. Back ends: DesktopJavaBridge (registered C++ handlers, for the
// desktop program and tests) and JniJavaBridge (a real JVM through JNI).
//
// Only methods without arguments and without a result can be called: the signature must be
// "()V"; any other is refused (false), on every back end alike, so game code that works on
// the desktop works under a JVM. Threading: see each back end.
#pragma once

#include <string_view>

namespace eng {

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // Calls classPath.method (classPath in slash or dot form: "org/updraft/App" or
    // "org.updraft.App"). Returns whether the method was found and returned normally.
    virtual bool callStaticVoid(std::string_view classPath, std::string_view method,
                                std::string_view signature) = 0;

    // Whether a signature can be called through callStaticVoid.
    static bool callable(std::string_view signature) { return signature == "()V"; }

protected:
    JavaBridge() = default;
    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;
};

}  // namespace eng
