/*
 * Keeps an array's length just in front of its elements, so the element pointer alone is enough to
 * count or free it.
 */
#include "game/world/DArray.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kCountBytes = sizeof(std::int32_t);

std::byte* blockOf(const void* array) {
    return static_cast<std::byte*>(const_cast<void*>(array)) - kCountBytes;
}

}  // namespace

// Ten elements of 4 bytes take 10 x 4 + 4 = 44 bytes, and the pointer returned lies 4 bytes into
// the block.
void* DArray::array_new(int elementSize, int count) {
    if (count <= 0 || elementSize <= 0) return nullptr;
    // calloc zeroes the element area; the block is released by freeArray.
    void* block = std::calloc(
        1, static_cast<std::size_t>(elementSize) * static_cast<std::size_t>(count) + kCountBytes);
    if (block == nullptr) return nullptr;
    setLenght(block, count);
    return static_cast<std::byte*>(block) + kCountBytes;
}

// Takes the start of the block, not the element pointer that getLenght and freeArray take.
void DArray::setLenght(void* block, int count) {
    if (block == nullptr) return;
    const std::int32_t n = count;
    std::memcpy(block, &n, kCountBytes);
}

int DArray::getLenght(const void* array) {
    if (array == nullptr) return 0;
    std::int32_t n = 0;
    std::memcpy(&n, blockOf(array), kCountBytes);
    return n;
}

void DArray::freeArray(void* array) {
    if (array == nullptr) return;
    std::free(blockOf(array));
}
