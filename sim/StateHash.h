// StateHash: a 64-bit fingerprint of where a session ended: score, money, height, the hero's
// position (to 1/1000 point) and every placed item (kind, position to 1/1000 point, visible).
// Equal sessions give equal hashes on any machine running the same build; it is printed as 16
// hex digits ("state hash: 0123456789abcdef").
#pragma once

#include <cstdint>
#include <string>

namespace eng {
class Stage;
}

namespace sim {

std::uint64_t stateHash(const eng::Stage& stage);
std::string hashHex(std::uint64_t hash);

}  // namespace sim
