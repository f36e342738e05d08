/*
 * Reduces a snapshot of the stage to one number by feeding its fields through a running hash. The
 * result depends on the order of the fields, so adding or moving one makes new hashes incomparable
 * with earlier ones.
 */
#include "sim/StateHash.h"

#include <cmath>
#include <cstdio>

#include "sim/WorldSnapshot.h"

namespace sim {
namespace {

// FNV-1a over the little-endian bytes of each value.
class Fnv final {
public:
    void add(std::int64_t v) {
        auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            // Shifting takes the low byte first whatever the machine's own byte order.
            h_ ^= (u >> (8 * i)) & 0xffu;
            h_ *= 0x100000001b3ULL;
        }
    }
    // Rounds to whole thousandths: 1.2341 and 1.2344 both add 1234.
    void addPoint(float v) { add(std::llround(static_cast<double>(v) * 1000.0)); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t stateHash(const eng::Stage& stage) {
    const WorldSnapshot s = takeSnapshot(stage);
    Fnv h;
    h.add(s.score);
    h.add(s.money);
    h.add(s.hasGame ? 1 : 0);
    if (s.hasGame) {
        h.add(s.height);
        h.addPoint(s.hero.x);
        h.addPoint(s.hero.y);
        h.add(static_cast<std::int64_t>(s.items.size()));
        for (const ItemView& item : s.items) {
            h.add(item.kind);
            h.addPoint(item.world.x);
            h.addPoint(item.world.y);
            h.add(item.visible ? 1 : 0);
        }
    }
    return h.value();
}

std::string hashHex(std::uint64_t hash) {
    // Sixteen digits and the terminating zero.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

}  // namespace sim
