// JniJavaBridge: the JavaBridge of a real JVM. Each call looks the class and the method up
// afresh (FindClass, GetStaticMethodID) and calls it; a thread not attached to the VM is
// attached for the call and detached after it. Any failure (no VM, class or method not
// found, a refused signature, the method throwing) answers false, leaves no Java exception
// pending and logs one warning naming the method. Only built with a JDK (UPDRAFT_HAVE_JNI).
//
// Note that FindClass on a thread the VM did not start (attached here) sees the system class
// loader only, so app classes are best called from the VM's own threads (the main thread of
// an app started by Java).
#pragma once

#include <jni.h>

#include "engine/platform/java_bridge.h"

namespace eng {

class JniJavaBridge final : public JavaBridge {
public:
    // Uses vm, or when it is null the VM stored by setJavaVM() at the time of each call.
    explicit JniJavaBridge(JavaVM* vm = nullptr) : vm_(vm) {}

    // Any thread.
    bool callStaticVoid(std::string_view classPath, std::string_view method,
                        std::string_view signature) override;

private:
    JavaVM* vm_;
};

}  // namespace eng
