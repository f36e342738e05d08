// The JNI functions of the game's native library: what the app's Java side calls. They only
// convert arguments and hand over to game/app/NativeHooks.h. Built only with a JDK.
#include <jni.h>

#include "engine/platform/java_vm.h"
#include "game/app/NativeHooks.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

// The native start-up hook.
JNIEXPORT void JNICALL Java_com_updraft_game_AppActivity_nativeInit(JNIEnv*, jobject) {
    nativeStartUp();
}

JNIEXPORT void JNICALL Java_com_updraft_game_AppActivity_setSoundOn(JNIEnv*, jobject, jboolean on) {
    nativeSetSoundOn(on != JNI_FALSE);
}

}  // extern "C"
