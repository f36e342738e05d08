// The platform services of the running stage: sound, the settings store and the Java bridge.
// The desktop program installs real back ends at start-up; anything not installed falls back
// to a harmless default on first use (a recording audio back end that plays nothing, an
// in-memory settings store, a Java bridge without handlers), so tests and headless runs need
// no set-up. Main thread only; all need a live Stage.
#pragma once

#include <memory>

#include "engine/audio/audio.h"
#include "engine/platform/java_bridge.h"
#include "engine/storage/prefs.h"

namespace eng {

Audio& audio();
void installAudio(std::unique_ptr<Audio> audio);

Prefs& prefs();
void installPrefs(std::unique_ptr<Prefs> prefs);

JavaBridge& javaBridge();
void installJavaBridge(std::unique_ptr<JavaBridge> bridge);

}  // namespace eng
