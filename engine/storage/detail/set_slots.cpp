#include "engine/storage/detail/set_slots.h"

namespace eng::detail {
namespace {

constexpr std::uint8_t kNoCopy = 2;

std::uint64_t pack(PrefKind kind, int value) {
    return static_cast<std::uint64_t>(kind) << 32 | static_cast<std::uint32_t>(value);
}

}  // namespace

SetSlots::SetSlots(std::unique_ptr<SetFile> file, std::uint64_t firstSeq)
    : file_(std::move(file)), next_(firstSeq - 1) {
    latest_.fill(kNoCopy);
    published_.store(next_);
}

int SetSlots::assign(std::string_view key) {
    const int slot = used_.load(std::memory_order_relaxed);
    if (key.size() > sets::kMaxKeyBytes || slot >= static_cast<int>(sets::kSlots)) return -1;
    keys_[static_cast<std::size_t>(slot)] = std::string(key);
    // The key is in place before the store's thread can see the slot.
    used_.store(slot + 1, std::memory_order_release);
    return slot;
}

void SetSlots::write(int slot, PrefKind kind, int value) {
    const auto s = static_cast<std::size_t>(slot);
    const std::uint64_t seq = ++next_;
    // Into the copy that does not hold the latest value, which a torn write so leaves intact.
    const int which = latest_[s] == 0 ? 1 : 0;
    sets::writeCopy(file_->copy(s, which), keys_[s], kind, value, seq);
    latest_[s] = static_cast<std::uint8_t>(which);
    packed_[s].store(pack(kind, value), std::memory_order_relaxed);
    // Released after the value: whoever reads this number reads this value or a later one.
    seq_[s].store(seq, std::memory_order_release);
    // Sequentially consistent: the store's thread, going to sleep, either sees it or is seen
    // sleeping by the set that follows (StoreThread::wake).
    published_.store(seq, std::memory_order_seq_cst);
}

SetSlots::Shadow SetSlots::read(int slot) const {
    const auto s = static_cast<std::size_t>(slot);
    Shadow out;
    out.seq = seq_[s].load(std::memory_order_acquire);
    const std::uint64_t p = packed_[s].load(std::memory_order_relaxed);
    out.kind = static_cast<PrefKind>(p >> 32);
    out.value = static_cast<int>(static_cast<std::uint32_t>(p));
    return out;
}

void SetSlots::markAllApplied() {
    const int n = used();
    for (int i = 0; i < n; ++i) applied_[static_cast<std::size_t>(i)] = read(i).seq;
}

int SetSlots::pending() const {
    int n = 0;
    const int used = this->used();
    for (int i = 0; i < used; ++i) n += read(i).seq > applied(i) ? 1 : 0;
    return n;
}

}  // namespace eng::detail
