#include "engine/storage/detail/store_thread.h"

#include <utility>

#include "engine/storage/detail/prefs_trace.h"
#include "engine/storage/detail/set_file.h"
#include "engine/storage/detail/set_slots.h"

namespace eng::detail {

std::unique_ptr<StoreThread> StoreThread::start(const Def& def) {
    if (!kStoreThreads || def.slots == nullptr) return nullptr;
    std::unique_ptr<PrefsDb> db = PrefsDb::openWriter(def.file);
    if (!db) return nullptr;
    return std::make_unique<StoreThread>(Key{}, def, std::move(db));
}

StoreThread::StoreThread(Key, const Def& def, std::unique_ptr<PrefsDb> db)
    : def_(def),
      slots_(*def.slots),
      db_(std::move(db)),
      faults_(def.file,
              "in " + def.slots->file().path().filename().string() + " (safe from a crash)",
              "progress is not being saved to the store"),
      tried_(def.slots->published()) {
    rows_.reserve(sets::kSlots);
    picked_.reserve(sets::kSlots);
    thread_ = std::thread([this] { run(); });
}

StoreThread::~StoreThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StoreThread::wake() {
    // Sequentially consistent against the thread's own store before it sleeps: either this
    // sees it sleeping, or the thread sees the value just published (SetSlots::write).
    if (!sleeping_.load(std::memory_order_seq_cst)) return;
    if (!sleeping_.exchange(false)) return;
    {
        // Taken for an instant: once it is ours, the thread is asleep in its wait or past it.
        std::lock_guard lock(mutex_);
    }
    wake_.notify_one();
}

void StoreThread::quietMoment() {
    {
        std::lock_guard lock(mutex_);
        foldWanted_ = true;
    }
    wake_.notify_one();
}

void StoreThread::settle() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = slots_.published();
    ++settling_;
    wake_.notify_one();
    done_.wait(lock, [&] { return stopped_ || (tried_ >= target && !foldWanted_ && !busy_); });
    --settling_;
}

bool StoreThread::workWaiting() const { return foldWanted_ || slots_.published() != tried_; }

// Worth writing at once rather than gathering sets for a while.
bool StoreThread::urgent() const { return stopping_ || settling_ > 0 || foldWanted_; }

void StoreThread::waitForWork(std::unique_lock<std::mutex>& lock) {
    bool slept = false;
    for (int turn = 0; !workWaiting() && !stopping_; ++turn) {
        if (turn < kIdleBatches) {
            // Sets do not wake it here: it finds them when the wait times out.
            wake_.wait_for(lock, kBatchEvery, [&] { return workWaiting() || stopping_; });
            continue;
        }
        sleeping_.store(true, std::memory_order_seq_cst);
        wake_.wait(lock, [&] { return workWaiting() || stopping_; });
        sleeping_.store(false, std::memory_order_relaxed);
        slept = true;
    }
    // Woken by the first set of a burst: let the rest of it come into the same batch.
    if (slept && !urgent()) wake_.wait_for(lock, kBatchEvery, [&] { return urgent(); });
}

void StoreThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        waitForWork(lock);
        const bool last = stopping_;
        const bool foldAsked = std::exchange(foldWanted_, false);
        const std::uint64_t published = slots_.published();
        busy_ = true;
        lock.unlock();
        applyBatch();
        // A broken store is left alone until it is replaced.
        if (broken() == 0 && !last && (foldAsked || db_->logFrames() >= def_.foldFrames))
            db_->fold(PrefsDb::Fold::Passive);  // a failed fold is tried again later
        lock.lock();
        busy_ = false;
        tried_ = published;
        done_.notify_all();
        if (last) break;
    }
    stopped_ = true;
    done_.notify_all();
}

void StoreThread::applyBatch() {
    if (broken() != 0) return;
    // Every set numbered up to this one is in a slot read below, or an earlier batch.
    const std::uint64_t upTo = slots_.published();
    const int used = slots_.used();
    rows_.clear();
    picked_.clear();
    for (int i = 0; i < used; ++i) {
        const SetSlots::Shadow v = slots_.read(i);
        if (v.seq <= slots_.applied(i)) continue;
        rows_.push_back({slots_.key(i), v.kind, v.value});
        picked_.emplace_back(i, v.seq);
    }
    if (rows_.empty()) return;
    int rc = db_->writeBatch(rows_, upTo, PrefsDb::Sync::Normal);
    if (rc != 0 && PrefsDb::isNoRoom(rc, db_->systemErrno()) && db_->cutLog())
        rc = db_->writeBatch(rows_, upTo, PrefsDb::Sync::Normal);
    if (rc != 0) {
        failedBatch(rc);
        return;
    }
    for (const auto& [slot, seq] : picked_) slots_.setApplied(slot, seq);
    failing_.store(0, std::memory_order_relaxed);
    faults_.succeeded();
}

// The values stay in their slots, safe from a kill, and are tried again with the next batch.
void StoreThread::failedBatch(int rc) {
    failing_.store(rows_.size(), std::memory_order_relaxed);
    if (def_.tracing) {
        for (const PrefWrite& r : rows_) traceLine("unsaved", r.key, r.value);
    }
    if (PrefsDb::isContentFault(rc)) {
        broken_.store(rc, std::memory_order_relaxed);
        return;
    }
    faults_.failed(rows_.front().key, rc, db_->systemErrno());
}

}  // namespace eng::detail
