/*
 * Builds each log line in one string and hands it to stderr in a single fwrite. Debug lines first
 * pass a flag that is filled from the environment on first use, unless setDebugEnabled() has
 * already set it; warnings and errors skip that check.
 */
#include "engine/core/log.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace eng::log {
namespace {
std::atomic<int> g_debug{-1};  // -1: not read from the environment yet

void write(std::string_view level, std::string_view tag, std::string_view message) {
    std::string line;
    line.reserve(tag.size() + message.size() + level.size() + 6);
    // The level goes before the tag: warn("TMX", "x") prints "warning: [TMX] x".
    line.append(level).append("[").append(tag).append("] ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace

bool debugEnabled() {
    int v = g_debug.load(std::memory_order_relaxed);
    if (v < 0) {
        const char* env = std::getenv("UPDRAFT_LOG");
        v = (env != nullptr && std::strcmp(env, "debug") == 0) ? 1 : 0;
        g_debug.store(v, std::memory_order_relaxed);
    }
    return v == 1;
}

void setDebugEnabled(bool on) { g_debug.store(on ? 1 : 0); }

void debug(std::string_view tag, std::string_view message) {
    if (debugEnabled()) write("", tag, message);
}
void warn(std::string_view tag, std::string_view message) { write("warning: ", tag, message); }
void error(std::string_view tag, std::string_view message) { write("error: ", tag, message); }

}  // namespace eng::log
