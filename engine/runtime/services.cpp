/*
 * Each service lives in a slot that the current stage keeps, one per service type. The getter
 * fills an empty slot with its default and returns a reference into it, while the installer
 * replaces whatever the slot holds.
 */
#include "engine/runtime/services.h"

#include "engine/assets/assets.h"
#include "engine/audio/recording_audio.h"
#include "engine/platform/desktop_java_bridge.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

template <class T>
struct Slot final : Service {
    std::unique_ptr<T> value;
};

template <class T, class Default>
T& slotOf(Default makeDefault) {
    auto& slot = Stage::current()->get<Slot<T>>();
    if (!slot.value) slot.value = makeDefault();
    return *slot.value;
}

}  // namespace

Audio& audio() {
    return slotOf<Audio>([] {
        return std::make_unique<RecordingAudio>(
            [](std::string_view p) { return files().resolve(p); });
    });
}

void installAudio(std::unique_ptr<Audio> a) {
    // Replacing destroys the previous back end, so a reference taken from audio() earlier must not
    // be used afterwards. Installing null makes the next audio() build the default.
    Stage::current()->get<Slot<Audio>>().value = std::move(a);
}

Prefs& prefs() {
    return slotOf<Prefs>([] { return Prefs::inMemory(); });
}

void installPrefs(std::unique_ptr<Prefs> p) {
    Stage::current()->get<Slot<Prefs>>().value = std::move(p);
}

JavaBridge& javaBridge() {
    return slotOf<JavaBridge>([] { return std::make_unique<DesktopJavaBridge>(); });
}

void installJavaBridge(std::unique_ptr<JavaBridge> b) {
    Stage::current()->get<Slot<JavaBridge>>().value = std::move(b);
}

}  // namespace eng
