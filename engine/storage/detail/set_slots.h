// SetSlots: the side file's slots as the store's two threads share them. The thread that sets
// (one: the store is not thread-safe) writes each value into its key's slot in the mapped
// file, the record that outlives a kill, and into the slot's shadow in memory; the store's
// thread reads the shadows and applies them to the store. Used only by engine/storage.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/detail/set_file.h"

namespace eng::detail {

class SetSlots final {
public:
    // Sequence numbers start at firstSeq: above every one the file and the store have seen.
    SetSlots(std::unique_ptr<SetFile> file, std::uint64_t firstSeq);

    // The setting thread's side.
    // A slot of key's own, or -1 when the key is too long for one or every slot is taken.
    // Called once per key; allocates (the key's copy).
    int assign(std::string_view key);
    // Writes the value into the slot's next copy in the file and into its shadow, and
    // publishes it. No system call, no lock, no allocation.
    void write(int slot, PrefKind kind, int value);
    // The latest sequence number handed out (firstSeq - 1 before the first write).
    std::uint64_t lastSeq() const { return next_; }

    // The store thread's side: what has been published, read without a lock.
    std::uint64_t published() const { return published_.load(std::memory_order_seq_cst); }
    int used() const { return used_.load(std::memory_order_acquire); }
    std::string_view key(int slot) const { return keys_[static_cast<std::size_t>(slot)]; }
    struct Shadow {
        std::uint64_t seq = 0;  // of this value or of an earlier one of the slot
        PrefKind kind = PrefKind::Int;
        int value = 0;
    };
    Shadow read(int slot) const;

    // The sequence number of each slot's value last committed to the store. Kept by whoever
    // applies: the store's thread while it runs, the setting thread when it does not.
    std::uint64_t applied(int slot) const { return applied_[static_cast<std::size_t>(slot)]; }
    void setApplied(int slot, std::uint64_t seq) { applied_[static_cast<std::size_t>(slot)] = seq; }
    // Every value published so far is in the store (after writing them all some other way).
    void markAllApplied();
    // Slots whose latest value is not in the store yet, as the applier knows it.
    int pending() const;

    SetFile& file() { return *file_; }

private:
    std::unique_ptr<SetFile> file_;
    std::array<std::string, sets::kSlots> keys_;
    std::array<std::atomic<std::uint64_t>, sets::kSlots> seq_{};
    std::array<std::atomic<std::uint64_t>, sets::kSlots> packed_{};  // kind << 32 | value
    std::array<std::uint8_t, sets::kSlots> latest_{};  // the copy holding the latest, kNoCopy
    std::array<std::uint64_t, sets::kSlots> applied_{};
    std::atomic<int> used_{0};
    std::atomic<std::uint64_t> published_{0};
    std::uint64_t next_;
};

}  // namespace eng::detail
