// Ring: a first-in first-out buffer whose slots are reused. push() hands out the slot after the
// newest, keeping whatever storage that slot's value had (so snapshots keep their item
// vectors); it grows only when full, so a steady stream allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

namespace sim {

template <class T>
class Ring final {
public:
    // The new newest slot, with its previous contents (reset what matters).
    T& push() {
        if (count_ == slots_.size()) grow();
        T& slot = slots_[(head_ + count_) % slots_.size()];
        ++count_;
        return slot;
    }
    void popFront() {
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }
    void clear() { head_ = count_ = 0; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // 0 is the oldest.
    T& operator[](std::size_t i) { return slots_[(head_ + i) % slots_.size()]; }
    const T& operator[](std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[count_ - 1]; }
    const T& back() const { return (*this)[count_ - 1]; }

private:
    void grow() {
        std::vector<T> bigger(slots_.empty() ? 16 : slots_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i) bigger[i] = std::move((*this)[i]);
        slots_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace sim
