/*
 * Calls a static Java method through JNI and turns each failure into a logged warning and a false
 * result. A call checks its arguments, gets an env for the current thread, opens a local frame,
 * then finds the class and method and runs it. The attachment is made before the frame, so on
 * every return the frame is popped while the thread is still attached.
 */
#include "engine/platform/jni_java_bridge.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/java_vm.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "JNI";

// Keeps a thread attached for exactly as long as the call needs it.
class ThreadAttachment {
public:
    explicit ThreadAttachment(JavaVM* vm) : vm_(vm) {
        jint rc = vm->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6);
        // A thread that was already attached gets its env at once and attached_ stays false, so
        // the destructor does not detach it under its owner.
        if (rc == JNI_EDETACHED) {
            attached_ = vm->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) == JNI_OK;
            if (!attached_) env_ = nullptr;
        } else if (rc != JNI_OK) {
            env_ = nullptr;
        }
    }
    ~ThreadAttachment() {
        if (attached_) vm_->DetachCurrentThread();
    }
    ThreadAttachment(const ThreadAttachment&) = delete;
    ThreadAttachment& operator=(const ThreadAttachment&) = delete;

    JNIEnv* env() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// Local references made during the call go when it ends.
class LocalFrame {
public:
    // A failed push leaves a Java exception pending and no frame to pop; popping anyway would
    // release a frame belonging to someone else.
    explicit LocalFrame(JNIEnv* env) : env_(env), ok_(env->PushLocalFrame(8) == 0) {}
    ~LocalFrame() {
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool ok() const { return ok_; }

private:
    JNIEnv* env_;
    bool ok_;
};

// Clears the pending exception and describes it ("java.lang.IllegalStateException: boom").
std::string takeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before the lookups below, because most JNI functions may not be called while an
    // exception is pending; the local reference in thrown stays valid.
    env->ExceptionClear();
    if (thrown == nullptr) return "unknown error";
    std::string text = "an exception";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    auto str = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    // toString can itself throw or return null; the text then stays "an exception", and the last
    // clear removes whatever that attempt raised.
    if (!env->ExceptionCheck() && str != nullptr) {
        if (const char* utf = env->GetStringUTFChars(str, nullptr)) {
            text = utf;
            env->ReleaseStringUTFChars(str, utf);
        }
    }
    env->ExceptionClear();
    return text;
}

// JNI takes C strings, which end at the first NUL: a name holding "a", NUL, "b" would be looked up
// as "a".
bool hasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

}  // namespace

bool JniJavaBridge::callStaticVoid(std::string_view classPath, std::string_view method,
                                   std::string_view signature) {
    std::string cls(classPath);
    std::replace(cls.begin(), cls.end(), '.', '/');
    const std::string name = cls + "." + std::string(method) + std::string(signature);
    auto refuse = [&](std::string_view why) {
        log::warn(kTag, name + ": " + std::string(why));
        return false;
    };

    if (!callable(signature))
        return refuse("only no-argument void methods, \"()V\", can be called");
    if (hasNul(classPath) || hasNul(method)) return refuse("not a valid name");
    // A VM held by the bridge wins over the process-wide one.
    JavaVM* vm = vm_ ? vm_ : javaVM();
    if (vm == nullptr) return refuse("no Java VM");
    ThreadAttachment thread(vm);
    JNIEnv* env = thread.env();
    if (env == nullptr) return refuse("cannot attach this thread to the Java VM");
    // An exception of the caller's is not ours to clear, and JNI may not be used over it.
    if (env->ExceptionCheck()) return refuse("a Java exception is already pending");
    LocalFrame frame(env);
    if (!frame.ok()) return refuse("out of local references: " + takeException(env));

    jclass target = env->FindClass(cls.c_str());
    if (target == nullptr) return refuse("class not found (" + takeException(env) + ")");
    const std::string methodName(method);
    jmethodID id =
        env->GetStaticMethodID(target, methodName.c_str(), std::string(signature).c_str());
    if (id == nullptr) return refuse("static method not found (" + takeException(env) + ")");
    env->CallStaticVoidMethod(target, id);
    // The call returns nothing, so a throw shows only as a pending exception; takeException clears
    // it, leaving the caller free to use JNI again.
    if (env->ExceptionCheck()) return refuse("threw " + takeException(env));
    return true;
}

}  // namespace eng
