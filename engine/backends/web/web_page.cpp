/*
 * Thin bridge from C++ to the page's script functions, turning int flags into bool and string
 * views into C strings. Callbacks cross as a plain function with an untyped owner pointer beside
 * it.
 */
#include "engine/backends/web/web_page.h"

#include <cstdlib>
#include <string>

// The page's side: js/library_updraft.js.
extern "C" {
int updraft_page_saves_ready();
void updraft_page_sync_saves(void (*done)(bool ok, void* arg), void* arg);
void updraft_page_on_leave(void (*fn)(void* arg), void* arg);
int updraft_page_apple_mobile();
double updraft_page_screen_angle();
char* updraft_page_query(const char* name);  // malloc'd, or null
void updraft_page_open(const char* url);
void updraft_page_notice(const char* text);
void updraft_page_fatal(const char* text);
void updraft_page_first_frame();
void updraft_page_motion(int active);
void updraft_page_milestone(const char* name);
}

namespace eng::web {
namespace {
constexpr const char* kSavesFolder = "/saves";
}

std::optional<std::string> savesFolder() {
    // Zero from the page gives the caller nothing rather than a path.
    if (updraft_page_saves_ready() == 0) return std::nullopt;
    return std::string(kSavesFolder);
}

void syncSaves(void (*done)(bool ok, void* owner), void* owner) {
    updraft_page_sync_saves(done, owner);
}

void onLeave(void (*fn)(void* owner), void* owner) { updraft_page_on_leave(fn, owner); }
bool appleMobile() { return updraft_page_apple_mobile() != 0; }
double screenAngle() { return updraft_page_screen_angle(); }

std::optional<std::string> queryParameter(std::string_view name) {
    // A string_view need not end in a null, so the C call gets a terminated copy.
    const std::string n(name);
    char* v = updraft_page_query(n.c_str());
    if (v == nullptr) return std::nullopt;
    // Copied before the free, since v dangles afterwards.
    std::string value(v);
    std::free(v);
    return value;
}

// The temporary string lives until the call returns, so the pointer is valid during the call but
// not after it.
void openInNewTab(std::string_view url) { updraft_page_open(std::string(url).c_str()); }
void notice(std::string_view text) { updraft_page_notice(std::string(text).c_str()); }
void fatal(std::string_view text) { updraft_page_fatal(std::string(text).c_str()); }
void firstFrameDrawn() { updraft_page_first_frame(); }
void motionActive(bool active) { updraft_page_motion(active ? 1 : 0); }
void milestone(std::string_view name) { updraft_page_milestone(std::string(name).c_str()); }

}  // namespace eng::web
