#include "tools/mapcheck/climb_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "tools/mapcheck/climb_state.h"
#include "tools/mapcheck/game_rules.h"
#include "tools/mapcheck/hero_positions.h"
#include "tools/mapcheck/pos_set.h"
#include "tools/mapcheck/stretch.h"

namespace tools::mapcheck {
namespace {

struct Candidate {
    int item;
    int lo, hi;  // hero x positions whose box overlaps the item's body
    bool operator==(const Candidate&) const = default;
};

enum class Outcome { Unchanged, Child, Died, Success };

struct Applied {  // the new state itself is written where apply() is told
    Outcome what = Outcome::Unchanged;
    bool newMotion = false;  // a jump or a fall started: the player's tilt is held again
    int source = -1;         // the item that gave the jump
    int killer = -1;
};

struct Fate {
    bool fell = false, tight = false, enlarged = false;
    std::vector<int> killers;
};

// A queued state of the search, and the slot it lives in.
struct SearchWork {
    ClimbState st;
    HeroPositions pos;
    PosSet before;           // splitHeld: where the positions were a frame before
    bool splitHeld = false;  // see ClimbSearch::insert()
    int node = 0;
};

class ClimbSearch final {
public:
    // `works`: slots left by an earlier search, reused (their contents are overwritten).
    ClimbSearch(const Stretch& stretch, const SearchOptions& o, std::deque<SearchWork>& works)
        : s_(stretch), o_(o), works_(works), fates_(stretch.items().size()) {
        free_.reserve(works_.size());
        for (std::size_t i = works_.size(); i-- > 0;)
            free_.push_back(static_cast<std::uint32_t>(i));
        reach_ = static_cast<int>(std::floor(o.maxTilt * rules::kTiltPoints + 1e-6));
        reach_ = std::clamp(reach_, 0, 30);
        hold_ = static_cast<int>(std::lround(o.reaction / rules::kFrameSeconds));
        moneyCap_ = rules::kSpikePrice * stretch.spikeCount();
        coinMask_.assign((stretch.items().size() + 63) / 64, 0);
        for (std::size_t i = 0; i < stretch.items().size(); ++i)
            if (stretch.items()[i].kind == Kind::Coin)
                coinMask_[i / 64] |= std::uint64_t{1} << (i % 64);
        prepareReach();
    }

    SearchResult run() {
        ClimbState st = ClimbState::start(s_.startHeight(), o_.phase, s_.items().size());
        st.setGone(s_.floorItem());
        st.money = o_.startMoney;
        HeroPositions pos = HeroPositions::free(PosSet::all());
        if (s_.launch())
            launch(st, pos);
        else
            st.addFoce(Jump::Normal, rules::kNormalJump);
        nodes_.push_back(
            {-1, Hop{s_.floorItem(), st.height(), std::numeric_limits<double>::infinity()}});
        noteJump(st, s_.floorItem());
        insert(st, pos, nullptr, 0);
        while (!queue_.empty() && !result_.ok) {
            std::pop_heap(queue_.begin(), queue_.end(), Later{});
            const std::uint32_t slot = queue_.back().slot;
            queue_.pop_back();
            Work& w = works_[slot];
            if (admit(w) && worthClimbing(w)) {
                if (++result_.states > o_.maxStates) {
                    result_.exhausted = true;
                    break;
                }
                simulate(w);
            }
            free_.push_back(slot);  // its storage is reused by a later state
        }
        if (!result_.ok) {
            result_.highestItem = highest_;
            if (highest_ >= 0) {
                const Fate& f = fates_[static_cast<std::size_t>(highest_)];
                result_.fellShort = f.fell;
                result_.tooTight = f.tight;
                result_.killers = f.killers;
                result_.enlarged = f.enlarged;
            }
        }
        return std::move(result_);
    }

private:
    using Work = SearchWork;

    // The start of a run: the hero stands at its start and the skill jump launches it. The
    // player heads for a column and holds it until the launch's move ends: every x it can get
    // to before the launch meets anything, each way eating what its column meets (see
    // apply()). Weaving through the launch is not tried, so a start that passes is one a
    // player can make; one that fails might still be made by weaving.
    void launch(ClimbState& st, HeroPositions& pos) const {
        st.heroY = Tween{rules::kHeroStartY, rules::kHeroStartY, 0, 0, Ease::Linear};
        st.addFoce(Jump::Skill, rules::kSkillJump);
        // Frames until the hero's box could first touch the lowest item of the stretch.
        float lowest = std::numeric_limits<float>::infinity();
        for (const StretchItem& it : s_.items())
            if (it.kind != Kind::Floor && it.spike < 0) lowest = std::min(lowest, it.cy - it.halfH);
        ClimbState probe = st;
        int free = 0;
        const float halfHero = st.heroHalfHeight(o_.heroHeight);
        while (free < 600 && probe.heroY.value() + probe.height() + halfHero < lowest) {
            probe.stepTweens();
            ++free;
        }
        const int start = static_cast<int>(rules::kHeroStartX);
        const int spread = free * reach_;
        pos.held = true;
        pos.classes.clear();
        pos.add(0, spread >= PosSet::kMax ? PosSet::all()
                                          : PosSet::range(start - spread, start + spread));
        st.holdFrames = static_cast<int>(std::ceil(st.world.seconds / rules::kFrameSeconds - 1e-9));
    }

    // The queue orders small entries; the states stay in place in works_.
    struct Queued {
        float priority;       // height of the hero when the state began: highest goes first
        std::uint64_t order;  // then first come, first served
        std::uint32_t slot;   // in works_
    };
    struct Later {
        bool operator()(const Queued& x, const Queued& y) const {
            return x.priority != y.priority ? x.priority < y.priority : x.order > y.order;
        }
    };
    struct Group {  // positions that touch the same items: groupItems_[begin, end)
        std::size_t begin, end;
        PosSet cell;
    };
    struct KeyHash {
        std::size_t operator()(const ClimbState::Key& k) const {
            return static_cast<std::size_t>(k.a);
        }
    };
    struct PathNode {
        int parent;
        Hop hop;
    };
    struct Seen {
        int money;
        HeroPositions pos;
    };

    // What a way could still reach, for leaving out states that can neither get to the target
    // nor change what a failure reports (the highest jump and how the ways from it end).
    struct ReachItem {
        float cy, halfH;  // as in the stretch (cy relative to its group's offset)
        float jump;       // the most it can lift the world; < 0 for the target
        int group, index;
        bool spike;
    };
    struct Reach {
        bool target = false;  // the target row may be touched
        // With `present` only: an item higher than the highest jump so far, the item of that
        // jump, a spike may be touched.
        bool higher = false, highest = false, spike = false;
    };

    void prepareReach() {
        bool power = false, balloon = false, shoes = false;
        for (const StretchItem& it : s_.items()) {
            if (it.kind == Kind::Magnet) return;  // pulled coins are met anywhere: no bound
            power = power || it.kind == Kind::Power;
            balloon = balloon || it.kind == Kind::Balloon;
            shoes = shoes || it.kind == Kind::Shoes;
        }
        reachBound_ = true;
        const float heroTop = power ? rules::kHeroSkillY : rules::kHeroFlyY;
        const float halfHero =
            o_.heroHeight / 4 * (balloon ? rules::kBalloonScale : rules::kHeroScale);
        reachAbove_ = heroTop + halfHero;
        halfHero_ = halfHero;
        touchBelow_ = halfHero - rules::kHeroRestY;
        const float bonus = shoes ? rules::kShoesBonus : 0;
        for (std::size_t i = 0; i < s_.items().size(); ++i) {
            const StretchItem& it = s_.items()[i];
            // The most a touch lifts the world: its bounce's (a shielded spike bounces too; the
            // magnet's none is bounded the same).
            const std::optional<Bounce> bounce = bounceOf(it.kind);
            float jump = (bounce ? bounce->distance : rules::kNormalJump) + bonus;
            if (it.kind == Kind::Target) jump = -1;
            if (it.group >= ClimbState::kMaxGroups) continue;  // never placed
            reachItems_.push_back(
                {it.cy, it.halfH, jump, it.group, static_cast<int>(i), it.kind == Kind::Spike});
        }
    }

    // A bound on where the ways from `st` can go: the world never rises above its current
    // move's end but by jumps off items the hero touches, each from no higher than that item
    // allows (the hero is never below y 420 on screen) and by at most its largest jump; a
    // segment not placed yet lands no lower than its placing height. Without `present` every
    // item counts, taken or not, so the answer depends only on the state's key.
    Reach reach(const ClimbState& st, bool present) const {
        Reach r;
        if (!reachBound_) {
            r.target = r.higher = r.highest = r.spike = true;
            return r;
        }
        constexpr float kMargin = 1;  // moves start from heights rounded to whole points
        float top = std::max(st.world.from, st.world.to) + kMargin;
        // The hero may still be higher on screen than any jump takes it (the launch's).
        const float above = std::max(reachAbove_, std::max(st.heroY.from, st.heroY.to) + halfHero_);
        for (bool grew = true; grew;) {
            grew = false;
            for (const ReachItem& it : reachItems_) {
                const bool placed = it.group < st.placed;
                if (present &&
                    (st.isGone(it.index) ||
                     (placed && it.index < st.removedUpTo[static_cast<std::size_t>(it.group)])))
                    continue;
                float y = it.cy;
                if (placed) {
                    y += offset(st, it.group);
                } else {
                    const float due = Stretch::placeHeight(it.group);
                    if (top < due) continue;
                    y += due;
                }
                if (y - it.halfH > top + above) continue;
                if (it.jump < 0) {
                    r.target = true;
                    if (!present) return r;
                    continue;
                }
                if (present) {
                    // Where an item not placed yet lands is open: it may be the highest.
                    r.higher = r.higher || !placed || y > highestY_;
                    r.highest = r.highest || it.index == highest_;
                    r.spike = r.spike || it.spike;
                }
                const float from = placed ? std::min(top, y + it.halfH + touchBelow_) : top;
                if (from + it.jump + kMargin > top) {
                    top = from + it.jump + kMargin;
                    grew = true;
                }
            }
        }
        return r;
    }

    // A state that can get to the target is climbed; one that cannot only if it may still
    // change what a failure reports: jump higher than the highest jump so far, or end a way
    // from that jump in a way not reported yet (a fall, once one is, adds nothing; spikes and
    // a too tight next jump may). Whether the target can be reached depends only on the key,
    // so states left out never change how the ones that can reach it merge.
    bool worthClimbing(const Work& w) const {
        if (reach(w.st, false).target) return true;
        const Reach r = reach(w.st, true);
        if (r.higher) return true;
        if (!r.highest && sourceOf(w.node) != highest_) return false;
        const Fate& f = fates_[static_cast<std::size_t>(highest_)];
        return !(f.fell && !r.spike && (o_.minSlack <= 0 || f.tight));
    }

    const StretchItem& item(int i) const { return s_.items()[static_cast<std::size_t>(i)]; }
    float offset(const ClimbState& st, int group) const {
        return group == 0 ? 0.0f : st.offsets[group];
    }
    float itemY(const ClimbState& st, int i) const {
        return item(i).cy + offset(st, item(i).group);
    }

    void noteJump(const ClimbState& st, int i) {
        const float y = itemY(st, i);
        if (highest_ < 0 || y > highestY_) {
            highest_ = i;
            highestY_ = y;
        }
    }

    int sourceOf(int node) const { return nodes_[static_cast<std::size_t>(node)].hop.item; }

    // Coins that may still be taken (removed ones counted too: an upper bound).
    int coinsLeft(const ClimbState& st) const {
        int n = static_cast<int>(st.flights.size());
        for (std::size_t i = 0; i < coinMask_.size(); ++i)
            n += std::popcount(coinMask_[i] & ~st.gone[i]);
        return n;
    }

    // Queues a copy of `st` and `pos`. With `heldFrom`, the positions are free ones that keep
    // the tilt they came with: split by move when the state is taken (from where they were a
    // frame before). Comparing with the states seen before waits until then too: states that
    // agree on the key have the same priority, so they are taken in the order they came, and
    // most states are never taken at all.
    void insert(const ClimbState& st, const HeroPositions& pos, const PosSet* heldFrom, int node) {
        const std::uint32_t slot = takeSlot();
        works_[slot].st = st;
        works_[slot].pos = pos;
        enqueue(slot, heldFrom, node);
    }

    // A slot of works_ for a new state, built in place (and given back if it is not queued).
    std::uint32_t takeSlot() {
        if (free_.empty()) {
            works_.emplace_back();
            return static_cast<std::uint32_t>(works_.size() - 1);
        }
        const std::uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }

    void enqueue(std::uint32_t slot, const PosSet* heldFrom, int node) {
        Work& w = works_[slot];
        w.splitHeld = heldFrom != nullptr;
        if (heldFrom) w.before = *heldFrom;
        w.node = node;
        queue_.push_back(Queued{w.st.height() + w.st.heroY.value(), order_++, slot});
        std::push_heap(queue_.begin(), queue_.end(), Later{});
    }

    // A state just taken from the queue: keeps only its positions not yet seen with at least
    // as much money; false when none is left.
    bool admit(Work& w) {
        ClimbState& st = w.st;
        HeroPositions& pos = w.pos;
        if (w.splitHeld) {
            const PosSet now = pos.all();
            pos.held = true;
            pos.classes.clear();
            for (int v = -reach_; v <= reach_; ++v) pos.add(v, w.before.shifted(v) & now);
        }
        st.money = std::min(st.money, moneyCap_);
        // Money that can never reach a spike's price makes no difference.
        if (st.money > 0 && st.money + coinsLeft(st) < rules::kSpikePrice) st.money = 0;
        if (st.holdFrames <= 0 && pos.held) pos.setFree(pos.all());
        auto& seen = seen_[st.key()];
        for (const Seen& e : seen)
            if (e.money >= st.money) pos.subtract(e.pos);
        if (pos.empty()) return false;
        auto same = std::find_if(seen.begin(), seen.end(),
                                 [&](const Seen& e) { return e.money == st.money; });
        if (same != seen.end())
            same->pos.unite(pos);
        else
            seen.push_back({st.money, pos});
        return true;
    }

    // One state, frame by frame, until its positions are used up or its fall ends.
    void simulate(Work& w) {
        ClimbState& st = w.st;
        HeroPositions& pos = w.pos;
        while (!result_.ok) {
            PosSet before;  // free steering: where the hero was a frame ago
            if (st.holdFrames > 0) {
                for (auto& c : pos.classes) c.set.shift(c.move);
                --st.holdFrames;
            } else {
                before = pos.all();
                pos.setFree(before.spread(reach_));
            }
            ++st.frame;
            if (st.frame % rules::kTickFrames == 0) tick(st, pos);
            if (!st.stepTweens()) {
                fates_[static_cast<std::size_t>(sourceOf(w.node))].fell = true;
                return;
            }
            height_ = st.height();
            // With a minimum slack, a state past it makes no jump and no climb any more (the
            // time left only shrinks until a jump, and every jump would come too late).
            if (o_.minSlack > 0 && st.secondsToDeath() + 1e-9 < o_.minSlack) {
                fates_[static_cast<std::size_t>(sourceOf(w.node))].tight = true;
                return;
            }
            for (Flight& f : st.flights) --f.framesLeft;
            for (Burst& b : st.bursts) ++b.frames;
            contacts(w, before);
            if (pos.empty()) return;
        }
    }

    // The 0.1 s step: ground manager (clocks, removal, magnet, next segment), then the hero.
    void tick(ClimbState& st, const HeroPositions& pos) {
        st.tickManagerClocks();
        const float h = st.height();
        const int floorH = static_cast<int>(h) - rules::kRemoveBelow;
        for (int g = 0; g < st.placed; ++g) {
            int& i = st.removedUpTo[static_cast<std::size_t>(g)];
            i = std::max(i, s_.groupBegin(g));
            while (i < s_.groupBegin(g + 1) && static_cast<int>(itemY(st, i)) < floorH) ++i;
        }
        for (const Burst& b : st.bursts)
            for (int k = 0; k < rules::kBurstCoins; ++k) {
                const int c = s_.burstBegin(b.spike) + k;
                if (static_cast<int>(itemY(st, c)) < floorH) st.setGone(c);
            }
        if (st.magnet) pullCoins(st, pos);
        if (st.placed < s_.groupCount() && st.placed < ClimbState::kMaxGroups &&
            static_cast<int>(h) >= static_cast<int>(Stretch::placeHeight(st.placed))) {
            st.offsets[st.placed] = std::round(h);
            ++st.placed;
        }
        st.tickHeroClock();
    }

    bool present(const ClimbState& st, int i) const {
        const StretchItem& it = item(i);
        if (st.isGone(i)) return false;
        if (it.spike >= 0) {
            const auto b = std::find_if(st.bursts.begin(), st.bursts.end(),
                                        [&](const Burst& x) { return x.spike == it.spike; });
            return b != st.bursts.end() && b->frames >= rules::kBurstFrames;
        }
        if (it.group >= st.placed) return false;
        return i >= st.removedUpTo[static_cast<std::size_t>(it.group)];
    }

    // Magnet: every coin within 250 of the hero's height flies to the hero at 40 points a
    // frame. Its arrival is counted from the farthest position the hero may be at.
    void pullCoins(ClimbState& st, const HeroPositions& pos) {
        const PosSet all = pos.all();
        if (all.none()) return;
        const float heroLayerY = st.heroY.value() + st.height();
        const float left = static_cast<float>(all.lowest());
        const float right = static_cast<float>(all.highest());
        auto pull = [&](int i) {
            const StretchItem& it = item(i);
            if (it.kind != Kind::Coin || !present(st, i)) return;
            const float y = itemY(st, i);
            const float dy = static_cast<float>(static_cast<int>(y)) - heroLayerY;
            if (std::abs(dy) > rules::kMagnetReach) return;
            const float dx = std::max(std::abs(it.cx - left), std::abs(it.cx - right));
            const int frames = static_cast<int>(std::ceil(std::hypot(dx, dy) / rules::kMagnetStep));
            st.setGone(i);
            st.flights.push_back({i, std::max(frames, 1)});
        };
        for (int g = 0; g < st.placed; ++g)
            for (int i = s_.groupBegin(g); i < s_.groupBegin(g + 1); ++i) pull(i);
        for (const Burst& b : st.bursts)
            for (int k = 0; k < rules::kBurstCoins; ++k) pull(s_.burstBegin(b.spike) + k);
    }

    void candidates(ClimbState& st, std::vector<Candidate>& out) const {
        out.clear();
        const float h = height_;
        const float heroLayerY = st.heroY.value() + h;
        const float hw = st.heroHalfWidth(o_.heroWidth);
        const float hh = st.heroHalfHeight(o_.heroHeight);
        auto overlapsY = [&](int i) {
            return std::abs(heroLayerY - itemY(st, i)) <= hh + item(i).halfH;
        };
        std::erase_if(st.unarmed, [&](int i) { return !overlapsY(i); });
        auto consider = [&](int i) {
            const StretchItem& it = item(i);
            if (!present(st, i) || st.isUnarmed(i) || !overlapsY(i)) return;
            if (it.fullWidth) {
                out.push_back({i, 0, PosSet::kMax});
                return;
            }
            const float w = hw + it.halfW;
            const int lo = static_cast<int>(std::ceil(it.cx - w));
            const int hi = static_cast<int>(std::floor(it.cx + w));
            if (hi >= 0 && lo <= PosSet::kMax && lo <= hi) out.push_back({i, lo, hi});
        };
        const float reachY = hh + s_.maxHalfHeight();
        for (int g = 0; g < st.placed; ++g) {
            const float off = offset(st, g);
            const auto* first = s_.items().data() + s_.groupBegin(g);
            const auto* last = s_.items().data() + s_.groupBegin(g + 1);
            const auto* from =
                std::lower_bound(first, last, heroLayerY - reachY - off,
                                 [](const StretchItem& it, float y) { return it.cy < y; });
            for (const auto* p = from; p != last && p->cy + off <= heroLayerY + reachY; ++p)
                consider(static_cast<int>(p - s_.items().data()));
        }
        for (Burst& b : st.bursts) {
            if (b.frames < rules::kBurstFrames) continue;
            for (int k = 0; k < rules::kBurstCoins; ++k) {
                const int c = s_.burstBegin(b.spike) + k;
                // A coin that was already under the hero while it flew out is touched only
                // after they part.
                if (b.frames == rules::kBurstFrames && !st.isGone(c) && overlapsY(c)) st.unarm(c);
                consider(c);
            }
        }
        for (const Flight& f : st.flights)
            if (f.framesLeft <= 0) out.push_back({f.item, 0, PosSet::kMax});
    }

    // What touching `touched` (all at once, this frame) does; spikes act after the rest. The
    // state after it is left in `c`.
    Applied apply(const ClimbState& st, std::span<const int> touched, ClimbState& c) const {
        Applied a;
        c = st;
        bool jumped = false, motion = false, died = false, success = false;
        auto jump = [&](int i, Jump type, float distance) {
            if (c.skill) return;
            c.addFoce(type, distance);
            jumped = true;
            if (a.source < 0) a.source = i;
        };
        const float screenY = st.heroY.value();
        for (int pass = 0; pass < 2; ++pass) {
            for (int i : touched) {
                const StretchItem& it = item(i);
                if ((it.kind == Kind::Spike) != (pass == 1)) continue;
                switch (it.kind) {
                    case Kind::Spike:
                        if (c.skill || c.magnet) {
                            c.unarm(i);  // hidden in the game; it stays for the hero's other ways
                        } else if (c.effect == Effect::Safe) {
                            c.setGone(i);
                            jump(i, Jump::Normal, rules::kNormalJump);
                        } else if (c.money >= rules::kSpikePrice) {
                            c.setGone(i);
                            c.moveEnd();
                            c.money -= rules::kSpikePrice;
                            c.bursts.push_back({i, 0});
                            motion = true;
                            if (a.source < 0) a.source = i;
                        } else if (!died) {
                            died = true;
                            a.killer = i;
                        }
                        break;
                    case Kind::Target: success = true; break;
                    default:
                        // Coins and power-ups are taken; springboards, stars and a box struck
                        // from below stay.
                        if (it.kind == Kind::Coin) ++c.money;
                        if (it.kind == Kind::Springboard || it.kind == Kind::Star ||
                            (it.kind == Kind::Box && screenY < itemY(st, i) - height_))
                            c.unarm(i);
                        else
                            c.setGone(i);
                        if (c.touch(it.kind)) {
                            jumped = true;
                            if (a.source < 0) a.source = i;
                        }
                        break;
                }
            }
        }
        std::erase_if(c.flights, [&](const Flight& f) {
            return std::find(touched.begin(), touched.end(), f.item) != touched.end();
        });
        if (died)
            a.what = Outcome::Died;
        else if (success)
            a.what = Outcome::Success;
        else if (jumped && !motion)
            a.what = Outcome::Child;  // a new world move: its tween starts at frame 0, unlike st's
        else if (c.key(false) == st.key(false))
            a.what = Outcome::Unchanged;
        else
            a.what = Outcome::Child;
        a.newMotion = jumped || motion;
        if (a.source < 0 && !touched.empty()) a.source = touched.front();
        return a;
    }

    // The touches of this frame: the hero's positions split by which items they touch, each
    // group's outcome a child state (or a death, or the target reached). What the groups whose
    // state did not change took is kept in `w` for all its ways.
    void contacts(Work& w, const PosSet& before) {
        candidates(w.st, cands_);
        if (cands_.empty()) return;
        groupByCell(cands_);
        flown_.clear();
        for (const Candidate& c : cands_)
            if (c.lo == 0 && c.hi == PosSet::kMax && item(c.item).kind == Kind::Coin)
                flown_.push_back(c.item);
        // `w.st` stays as it was until every group is applied: each group's outcome starts from
        // it. What the unchanged ones took is gathered and added at the end.
        takenGone_.assign(w.st.gone.size(), 0);
        takenUnarmed_.clear();
        const int source = sourceOf(w.node);
        for (const Group& group : groups_)
            if (followGroup(w, before, group, source)) return;  // a way reached the target
        keepTaken(w.st);
    }

    // Cuts the x axis where the candidates' bands begin and end (in each cell the same items
    // touch) and gathers the cells that touch the same items into groups.
    void groupByCell(const std::vector<Candidate>& cands) {
        cuts_.assign({0, PosSet::kMax + 1});
        for (const Candidate& c : cands) {
            cuts_.push_back(std::max(c.lo, 0));
            cuts_.push_back(std::min(c.hi, PosSet::kMax) + 1);
        }
        std::sort(cuts_.begin(), cuts_.end());
        cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
        groups_.clear();
        groupItems_.clear();
        for (std::size_t k = 0; k + 1 < cuts_.size(); ++k) {
            const int lo = cuts_[k], hi = cuts_[k + 1] - 1;
            const std::size_t begin = groupItems_.size();
            for (const Candidate& c : cands)
                if (c.lo <= lo && c.hi >= hi) groupItems_.push_back(c.item);
            const std::size_t end = groupItems_.size();
            if (end == begin) continue;
            const PosSet cell = PosSet::range(lo, hi);
            const auto items = groupItems_.begin();
            auto g = std::find_if(groups_.begin(), groups_.end(), [&](const Group& e) {
                return std::equal(items + static_cast<std::ptrdiff_t>(e.begin),
                                  items + static_cast<std::ptrdiff_t>(e.end),
                                  items + static_cast<std::ptrdiff_t>(begin),
                                  items + static_cast<std::ptrdiff_t>(end));
            });
            if (g != groups_.end()) {
                g->cell |= cell;
                groupItems_.resize(begin);
            } else {
                groups_.push_back({begin, end, cell});
            }
        }
    }

    // One group's touches applied to a child state made in a free slot (which goes back unless
    // the child is queued); its positions leave `w`. True once a way reached the target.
    bool followGroup(Work& w, const PosSet& before, const Group& group, int source) {
        const std::uint32_t slot = takeSlot();
        Work& made = works_[slot];
        w.pos.maskInto(group.cell, made.pos);
        if (made.pos.empty()) {
            free_.push_back(slot);
            return false;
        }
        const std::span<const int> touched(groupItems_.data() + group.begin,
                                           group.end - group.begin);
        const ClimbState& parent = w.st;
        const Applied a = apply(parent, touched, made.st);
        bool queued = false;
        switch (a.what) {
            case Outcome::Unchanged:
                if (s_.launch() && parent.skill && w.pos.held) {
                    // Holding a column through the launch: what it eats is that column's
                    // alone, so the way goes on as a state of its own.
                    w.pos.remove(group.cell);
                    queued = queueChild(w, before, slot, a, source);
                    break;
                }
                // Only taken items and money changed: applied to every way of this state
                // (money left as it was), so the state does not split.
                gatherTaken(made.st);
                break;
            case Outcome::Died:
                noteKill(source, parent, a.killer);
                w.pos.remove(group.cell);
                break;
            case Outcome::Success: {
                const double slack = parent.secondsToDeath();
                w.pos.remove(group.cell);
                if (tooTight(source, slack)) break;
                finish(w.node, Hop{a.source, height_, slack});
                free_.push_back(slot);
                return true;
            }
            case Outcome::Child:
                w.pos.remove(group.cell);
                queued = queueChild(w, before, slot, a, source);
                break;
        }
        if (!queued) free_.push_back(slot);
        return false;
    }

    // Queues the child in `slot`, a new node of the way when it starts a new motion; false when
    // that motion starts too late to count.
    bool queueChild(const Work& w, const PosSet& before, std::uint32_t slot, const Applied& a,
                    int source) {
        Work& made = works_[slot];
        const ClimbState& parent = w.st;
        double slack = std::numeric_limits<double>::infinity();
        if (a.newMotion) {
            slack = parent.secondsToDeath();
            if (tooTight(source, slack)) return false;
            made.st.holdFrames = hold_;
        }
        const bool split = a.newMotion && !made.pos.held && hold_ > 0;
        int node = w.node;
        if (a.newMotion) {
            noteJump(parent, a.source);
            node = static_cast<int>(nodes_.size());
            nodes_.push_back({w.node, Hop{a.source, height_, slack}});
        }
        enqueue(slot, split ? &before : nullptr, node);
        return true;
    }

    // Whether a jump met with `slack` left is a miss under the try's minimum (noted as such).
    bool tooTight(int source, double slack) {
        if (slack + 1e-9 >= o_.minSlack) return false;
        fates_[static_cast<std::size_t>(source)].tight = true;
        return true;
    }

    void noteKill(int source, const ClimbState& parent, int killer) {
        Fate& f = fates_[static_cast<std::size_t>(source)];
        f.enlarged |= parent.scaleBig;
        if (std::find(f.killers.begin(), f.killers.end(), killer) == f.killers.end())
            f.killers.push_back(killer);
    }

    void gatherTaken(const ClimbState& child) {
        for (std::size_t i = 0; i < takenGone_.size(); ++i) takenGone_[i] |= child.gone[i];
        takenUnarmed_.insert(takenUnarmed_.end(), child.unarmed.begin(), child.unarmed.end());
    }

    void keepTaken(ClimbState& st) {
        for (std::size_t i = 0; i < takenGone_.size(); ++i) st.gone[i] |= takenGone_[i];
        for (int u : takenUnarmed_) st.unarm(u);
        // Coins the magnet pulled in reach the hero wherever it is.
        std::erase_if(st.flights, [&](const Flight& f) {
            return f.framesLeft <= 0 &&
                   std::find(flown_.begin(), flown_.end(), f.item) != flown_.end();
        });
    }

    void finish(int node, Hop last) {
        result_.ok = true;
        std::vector<Hop> path{last};
        for (int n = node; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent)
            path.push_back(nodes_[static_cast<std::size_t>(n)].hop);
        std::reverse(path.begin(), path.end());
        result_.path = std::move(path);
    }

    const Stretch& s_;
    SearchOptions o_;
    int reach_ = 0, hold_ = 0, moneyCap_ = 0;
    std::vector<std::uint64_t> coinMask_;  // the stretch's coins, bursts included
    std::deque<Work>& works_;              // queued states, and slots free_ for reuse
    std::vector<std::uint32_t> free_;
    std::vector<Queued> queue_;  // a heap by Later
    std::uint64_t order_ = 0;
    std::vector<PathNode> nodes_;
    std::unordered_map<ClimbState::Key, std::vector<Seen>, KeyHash> seen_;
    std::vector<Fate> fates_;
    // Scratch of contacts(), kept for their storage.
    std::vector<Candidate> cands_;
    std::vector<int> cuts_;
    std::vector<Group> groups_;
    std::vector<int> groupItems_;
    std::vector<int> flown_;
    std::vector<std::uint64_t> takenGone_;
    std::vector<int> takenUnarmed_;

    std::vector<ReachItem> reachItems_;
    bool reachBound_ = false;
    float reachAbove_ = 0, touchBelow_ = 0, halfHero_ = 0;
    float height_ = 0;  // the simulated state's height in this frame, once its tweens stepped
    int highest_ = -1;
    float highestY_ = 0;
    SearchResult result_;
};

}  // namespace

struct SearchSpace::Impl {
    std::deque<SearchWork> works;
};

SearchSpace::SearchSpace() : impl_(std::make_unique<Impl>()) {}
SearchSpace::~SearchSpace() = default;

SearchResult searchClimb(const Stretch& stretch, const SearchOptions& options) {
    SearchSpace space;
    return searchClimb(stretch, options, space);
}

SearchResult searchClimb(const Stretch& stretch, const SearchOptions& options, SearchSpace& space) {
    return ClimbSearch(stretch, options, space.impl_->works).run();
}

}  // namespace tools::mapcheck
