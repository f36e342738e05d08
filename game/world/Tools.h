// Tools: clock-seeded random integers and an in-place shuffle (srand48 / lrand48). Every draw
// re-seeds from the stage's wall clock (milliseconds), so two calls within one millisecond
// return the same value and recorded runs replay. Main thread only.
#pragma once

class Tools final {
public:
    Tools() = delete;

    // A value in [low, high], both inclusive, for 0 <= low <= high.
    static int getRandomWithTime(int low, int high);
    // Fills out[0 .. count-1] with values in [low, highExclusive).
    static void getRandomArray(int low, int highExclusive, int* out, int count);
    // Shuffles the count distinct values in place; returns values.
    static int* getRandomArrayInArray(int* values, int count);
    // The clock seed: low 32 bits of the wall clock in milliseconds.
    static int clockSeed();
};
