/*
 * Runs the JNI bridge against a real Java VM and a small probe class whose static counter shows
 * whether a call arrived. The VM is made on first use and shared, so the counter carries over
 * between tests and each one compares it with a value read beforehand. Failures are judged by the
 * false answer, the logged reason and the absence of a pending Java exception. Without JNI headers
 * a single skipped test takes the place of all this.
 */
#include <gtest/gtest.h>

#ifdef UPDRAFT_HAVE_JNI

#include <jni.h>

#include <string>
#include <thread>

#include "engine/platform/java_vm.h"
#include "engine/platform/jni_java_bridge.h"

#ifdef __SANITIZE_ADDRESS__
// The JVM keeps its tables in memory the leak checker cannot see into and never frees them
// (a VM is not destroyed); its allocations are not ours to judge. Our own stay checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjava.so\n"; }
#endif

namespace {

using eng::JniJavaBridge;

constexpr const char* kProbe = "updraft/testbridge/BridgeProbe";

// One JVM per process (JNI cannot make a second); every test of this program shares it.
JavaVM* testVm() {
    // The initialiser runs once, and a failure is kept as well: later calls get the same null, and
    // SetUp fails each test before it uses the VM.
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + UPDRAFT_PROBE_CLASSES;
        JavaVMOption options[] = {
            {classPath.data(), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},   // leave the process's signals alone
            {const_cast<char*>("-Xint"), nullptr},  // no compiler threads for a few calls
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        // An option the VM does not know makes creation fail instead of being dropped unnoticed.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

// Works on the thread that created the VM, which JNI leaves attached; on a thread that is not
// attached GetEnv gives a null env.
JNIEnv* mainEnv() {
    JNIEnv* env = nullptr;
    testVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

int pokes() {
    JNIEnv* env = mainEnv();
    jclass cls = env->FindClass(kProbe);
    jfieldID field = env->GetStaticFieldID(cls, "pokes", "I");
    const int value = env->GetStaticIntField(cls, field);
    // This thread never returns into Java, so local references are not released for it and would
    // pile up with each call.
    env->DeleteLocalRef(cls);
    return value;
}

class JniJavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(testVm(), nullptr) << "JNI_CreateJavaVM failed"; }
};

TEST_F(JniJavaBridgeTest, CallsAStaticVoidMethod) {
    JniJavaBridge bridge(testVm());
    const int before = pokes();
    EXPECT_TRUE(bridge.callStaticVoid(kProbe, "poke", "()V"));
    EXPECT_EQ(pokes(), before + 1);
    EXPECT_TRUE(bridge.callStaticVoid("updraft.testbridge.BridgeProbe", "poke", "()V"));
    EXPECT_EQ(pokes(), before + 2);
}

TEST_F(JniJavaBridgeTest, FailuresAnswerFalseAndLeaveNoException) {
    JniJavaBridge bridge(testVm());
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
        const char* why;
    };
    // instancePoke is looked up as a static method, so it fails just like a missing one. The last
    // three signatures are refused for their form: a return value, an argument, and a string cut
    // short.
    const Case cases[] = {
        {"updraft/testbridge/Missing", "poke", "()V", "class not found"},
        {kProbe, "missing", "()V", "static method not found"},
        {kProbe, "instancePoke", "()V", "static method not found"},
        {kProbe, "boom", "()V", "threw java.lang.IllegalStateException: boom"},
        {kProbe, "answer", "()I", "only no-argument void methods"},
        {kProbe, "take", "(I)V", "only no-argument void methods"},
        {kProbe, "poke", "(", "only no-argument void methods"},
    };
    const int before = pokes();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.signature);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(bridge.callStaticVoid(c.cls, c.method, c.signature));
        const std::string log = ::testing::internal::GetCapturedStderr();
        // An exception left pending would make further JNI calls, such as FindClass in pokes,
        // invalid.
        EXPECT_FALSE(mainEnv()->ExceptionCheck());
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
    }
    EXPECT_EQ(pokes(), before);
}

TEST_F(JniJavaBridgeTest, AttachesAForeignThreadForTheCallOnly) {
    JniJavaBridge bridge(testVm());
    const int before = pokes();
    bool called = false;
    // Starts as a value the check below rejects, so the test passes only if the worker really
    // asked and was told it is detached.
    jint afterwards = JNI_OK;
    std::thread worker([&] {
        called = bridge.callStaticVoid(kProbe, "poke", "()V");
        JNIEnv* env = nullptr;
        afterwards = testVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    });
    worker.join();
    EXPECT_TRUE(called);
    EXPECT_EQ(afterwards, JNI_EDETACHED);
    EXPECT_EQ(pokes(), before + 1);
}

TEST_F(JniJavaBridgeTest, UsesTheStoredVmWhenGivenNone) {
    // The same bridge fails first and succeeds once a VM is stored, so the stored VM is looked up
    // at the call, not at construction.
    JniJavaBridge bridge;
    eng::setJavaVM(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(bridge.callStaticVoid(kProbe, "poke", "()V"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no Java VM"), std::string::npos);
    eng::setJavaVM(testVm());
    EXPECT_EQ(eng::javaVM(), testVm());
    EXPECT_TRUE(bridge.callStaticVoid(kProbe, "poke", "()V"));
    // The stored VM is shared by the whole process, so it is cleared for whatever test runs next.
    eng::setJavaVM(nullptr);
}

}  // namespace

#else

// Shows up as skipped in the results, so a build without JNI does not look like one whose bridge
// tests passed.
TEST(JniJavaBridgeTest, NeedsAJdk) { GTEST_SKIP() << "built without a JDK (no JNI headers found)"; }

#endif
