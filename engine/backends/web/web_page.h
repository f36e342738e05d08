// WebPage: what the game's C++ asks of the page around it (index.html and its script), through
// the functions of js/library_updraft.js. The page is ours: it shows the loading bar, the
// readable messages, the one-time notices and the steering hint, and owns the browser's
// storage folder (/saves, IndexedDB-backed) and the permission prompts.
// Browser only (emscripten). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng::web {

// The folder the page mounted on IndexedDB and filled from it before the program started, or
// nothing when the browser refused storage (some private modes): saves then last for the page.
std::optional<std::string> savesFolder();

// Copies the saves folder to IndexedDB; done(ok, owner) is called later on the main thread.
// Must not overlap itself (see SaveSync); owner must live until done is called.
void syncSaves(void (*done)(bool ok, void* owner), void* owner);

// Calls fn(owner) whenever the page is being left or hidden (pagehide, visibilitychange to
// hidden): the last moment to sync. owner must live as long as the page.
void onLeave(void (*fn)(void* owner), void* owner);

// True on iPhone, iPad and iPod browsers (all of them Safari's engine).
bool appleMobile();
// The screen's rotation from the device's natural orientation in degrees (0 without one).
double screenAngle();

// A query-string parameter of the page's address ("?name=value"), decoded, or nothing.
std::optional<std::string> queryParameter(std::string_view name);

// Opens an address (checked with isWebPageUrl first) in a new tab, without giving it a handle
// on this page.
void openInNewTab(std::string_view url);

// A line the page shows under the game once (e.g. that saves are not kept).
void notice(std::string_view text);
// Replaces the game with a readable message (start-up failed); the page keeps it.
void fatal(std::string_view text);
// The first picture is on the canvas: the loading screen goes.
void firstFrameDrawn();
// The motion sensor started (or stopped) giving samples: the page shows or hides its steering
// hint and the tilt-flip control.
void motionActive(bool active);
// A step of the start is done: the page notes the time under this name (the benchmarks read
// the milestones).
void milestone(std::string_view name);

}  // namespace eng::web
