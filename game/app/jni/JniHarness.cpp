// Test-harness natives of the game's JNI library, for running the game under a desktop JVM
// without the Android glue: they stand in for what the glue does (make the engine's stage,
// launch the application, run frames, deliver touches) and let the Java side read back what
// the game stored. Not part of the app's own interface. Built only with a JDK.
#include <jni.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/jni_java_bridge.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "engine/storage/prefs.h"
#include "engine/ui/widget.h"
#include "game/app/NativeHooks.h"

namespace {

constexpr std::string_view kTag = "harness";

// The harness's stage; the glue's on a device.
std::unique_ptr<eng::Stage>& harnessStage() {
    static std::unique_ptr<eng::Stage> stage;
    return stage;
}

std::string toString(JNIEnv* env, jstring s) {
    if (s == nullptr) return {};
    const char* utf = env->GetStringUTFChars(s, nullptr);
    if (utf == nullptr) return {};
    std::string out(utf);
    env->ReleaseStringUTFChars(s, utf);
    return out;
}

eng::Widget* findWidget(eng::Node* node, int tag) {
    for (const eng::Ptr<eng::Node>& child : node->children()) {
        if (auto* w = dynamic_cast<eng::Widget*>(child.get()); w != nullptr && w->tag() == tag)
            return w;
        if (eng::Widget* found = findWidget(child.get(), tag)) return found;
    }
    return nullptr;
}

}  // namespace

extern "C" {

// Makes a headless stage reading assets from the given roots (in order) and storing settings
// in dataDir, then launches the application made by nativeInit. Answers whether it launched.
JNIEXPORT jboolean JNICALL Java_com_updraft_game_AppActivity_nativeLaunch(JNIEnv* env, jobject,
                                                                          jobjectArray assetRoots,
                                                                          jstring dataDir) {
    auto& stage = harnessStage();
    if (stage) return JNI_FALSE;
    stage = std::make_unique<eng::Stage>();
    std::vector<std::filesystem::path> roots;
    const jsize n = assetRoots ? env->GetArrayLength(assetRoots) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto root = static_cast<jstring>(env->GetObjectArrayElement(assetRoots, i));
        roots.emplace_back(toString(env, root));
        env->DeleteLocalRef(root);
    }
    if (!roots.empty()) eng::files().setRoots(std::move(roots));
    eng::Result<std::unique_ptr<eng::Prefs>> prefs = eng::Prefs::open(toString(env, dataDir));
    if (!prefs) {
        eng::log::error(kTag, prefs.error().message);
        return JNI_FALSE;
    }
    eng::installPrefs(std::move(prefs.value()));
    eng::installJavaBridge(std::make_unique<eng::JniJavaBridge>());
    return nativeStartUp().onLaunched() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_updraft_game_AppActivity_nativeRunFrames(JNIEnv*, jobject,
                                                                         jint frames) {
    if (!harnessStage()) return;
    for (jint i = 0; i < frames; ++i) harnessStage()->stepFrame();
}

// Taps a design point of the running scene through the engine's touch input.
JNIEXPORT void JNICALL Java_com_updraft_game_AppActivity_nativeTap(JNIEnv*, jobject, jfloat x,
                                                                   jfloat y) {
    if (!harnessStage()) return;
    harnessStage()->input().tap(harnessStage()->runningScene(), eng::Vec2{x, y});
}

// The design-space centre of the first widget with this tag in the running scene, or null.
JNIEXPORT jfloatArray JNICALL Java_com_updraft_game_AppActivity_nativeWidgetCentre(JNIEnv* env,
                                                                                   jobject,
                                                                                   jint tag) {
    if (!harnessStage() || harnessStage()->runningScene() == nullptr) return nullptr;
    eng::Widget* w = findWidget(harnessStage()->runningScene(), tag);
    if (w == nullptr) return nullptr;
    const eng::Size size = w->contentSize();
    const eng::Vec2 centre = w->toWorld(eng::Vec2{size.width / 2, size.height / 2});
    jfloatArray out = env->NewFloatArray(2);
    if (out == nullptr) return nullptr;
    const jfloat xy[2] = {centre.x, centre.y};
    env->SetFloatArrayRegion(out, 0, 2, xy);
    return out;
}

// The sound setting as stored in the settings store (true when never set).
JNIEXPORT jboolean JNICALL Java_com_updraft_game_AppActivity_nativeStoredSoundOn(JNIEnv*, jobject) {
    if (!harnessStage()) return JNI_FALSE;
    return eng::prefs().getBool("isSoundOn", true) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_updraft_game_AppActivity_nativeEnterBackground(JNIEnv*, jobject) {
    if (harnessStage()) nativeStartUp().onEnterBackground();
}

JNIEXPORT void JNICALL Java_com_updraft_game_AppActivity_nativeEnterForeground(JNIEnv*, jobject) {
    if (harnessStage()) nativeStartUp().onEnterForeground();
}

// Ends the harness's stage (and with it the scenes) before the VM goes away.
JNIEXPORT void JNICALL Java_com_updraft_game_AppActivity_nativeShutdown(JNIEnv*, jobject) {
    harnessStage().reset();
}

}  // extern "C"
