// The native entries the app's Java side reaches (through the JNI functions in game/app/jni/):
// the start-up hook that creates the process's one GameApplication, and the sound setting.
// The JNI layer only converts arguments; everything here is plain C++ so it runs without a JVM.
#pragma once

namespace eng {
class Application;
}

// The start-up hook: writes one debug line under the tag "main" and creates the process's one
// GameApplication on the first call; it lives until the process ends. Later calls return it.
eng::Application& nativeStartUp();

// The Java side's sound setting. Any thread: the change is posted to the engine's main thread
// and reaches GameData at the start of the next frame. A setting that arrives before the
// engine runs is kept and applied when the application has launched.
void nativeSetSoundOn(bool on);

// Applies a setting that arrived before the engine ran (called at launch). Main thread.
void applyPendingSoundSetting();
