// DArray: length-prefixed arrays. One heap block holds a 32-bit element count followed by the
// zeroed elements; the array is handled by a pointer to its first element.
#pragma once

class DArray final {
public:
    DArray() = delete;

    // Pointer to the first element, or null when count <= 0. Free with freeArray.
    static void* array_new(int elementSize, int count);
    // Writes count at the start of a block (nothing for null).
    static void setLenght(void* block, int count);
    // The stored count, or 0 for null.
    static int getLenght(const void* array);
    // Releases the whole block; nothing for null.
    static void freeArray(void* array);
};

// Deleter for owners of a DArray (std::unique_ptr<int, DArrayFree>).
struct DArrayFree {
    void operator()(void* array) const { DArray::freeArray(array); }
};
