// Armature JSON files: read and checked, then every armature played through its movements
// (with cross-fades between them) for a few simulated seconds.
#include <cmath>
#include <memory>

#include "engine/armature/armature.h"
#include "engine/armature/armature_data.h"
#include "engine/core/ptr.h"
#include "engine/core/ref.h"
#include "fuzz/targets/checks.h"

namespace fuzz {
namespace {

// Passed to the parser and then looked for twice: in the file field of a good read, and in the
// error text of a failed one.
constexpr std::string_view kArmatureName = "common/fuzz.ExportJson";
// Bounds the simulation of a big file; the reading checks cover everything in it.
constexpr size_t kMaxPlayed = 4;

bool finite(eng::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool finitePose(const eng::BonePose& p) {
    return finite(p.pos) && std::isfinite(p.rotation) && finite(p.scale) &&
           std::isfinite(p.opacity);
}

// True for the no-picture marker or an index into pictureNames: with three names 0 to 2 pass,
// while 3 and any other negative number fail.
bool pictureIn(int picture, const eng::ArmatureData& a) {
    return picture == eng::kNoPicture ||
           (picture >= 0 && static_cast<size_t>(picture) < a.pictureNames.size());
}

// Tracks and bones must point at each other: if tracks[2].bone is 5, trackOfBone[5] must be 2. Two
// tracks for one bone therefore fail, since the table holds a single index per bone.
void checkMovement(const eng::ArmatureData& a, const eng::MovementData& m, Checker& c) {
    c.expect(std::isfinite(m.duration) && m.duration > 0, "movement duration not positive");
    c.expect(m.blend == -1 || (std::isfinite(m.blend) && m.blend >= 0),
             "blend neither -1 nor >= 0");
    c.expect(m.trackOfBone.size() == a.bones.size(), "track table does not cover the bones");
    // A table of the wrong size has already failed by here, so the loop does not start and the
    // lookup by bone below stays in range.
    for (size_t i = 0; i < m.tracks.size() && !c.failed(); ++i) {
        const eng::BoneTrack& t = m.tracks[i];
        c.expect(t.bone >= 0 && static_cast<size_t>(t.bone) < a.bones.size(), "track of no bone");
        // expect only records a failure and carries on, so this return keeps a bad bone number
        // from being used as an index.
        if (c.failed()) return;
        c.expect(m.trackOfBone[static_cast<size_t>(t.bone)] == static_cast<int>(i),
                 "track table does not point back at the track");
        c.expect(!t.keys.empty() && t.keys.front().t == 0, "track does not start with a key at 0");
        for (size_t k = 0; k < t.keys.size(); ++k) {
            const eng::BoneKey& key = t.keys[k];
            c.expect(k == 0 || key.t > t.keys[k - 1].t, "key times not strictly ascending");
            // The slack lets a last key that rounding pushed just past the end through: a duration
            // of 2 allows times up to about 2.00003.
            c.expect(std::isfinite(key.t) && key.t <= m.duration * (1 + 1e-5f) + 1e-5f,
                     "key past the duration");
            c.expect(finite(key.offset) && std::isfinite(key.rotation) && finite(key.scale),
                     "key value not finite");
            c.expect(key.opacity >= 0 && key.opacity <= 1, "key opacity outside 0..1");
            c.expect(pictureIn(key.picture, a), "key names no picture");
        }
    }
}

void checkArmature(const eng::ArmatureData& a, Checker& c) {
    c.expect(a.file == kArmatureName, "file differs from the name it was read as");
    c.expect(std::isfinite(a.size.width) && std::isfinite(a.size.height) && a.size.width >= 0 &&
                 a.size.height >= 0,
             "armature size negative or not finite");
    c.expect(a.pictureUses.size() == a.pictureNames.size(),
             "picture uses do not match the pictures");
    for (size_t i = 0; i < a.bones.size(); ++i) {
        const eng::BoneData& b = a.bones[i];
        // A negative parent passes too. Since every parent comes earlier in the list, the links
        // cannot form a loop, and one pass in list order meets a parent before its children.
        c.expect(b.parent < static_cast<int>(i), "bone's parent not listed before it");
        // Also rules out duplicate names, because a lookup gives one index and the other bone of
        // that name would fail.
        c.expect(a.findBone(b.name) == static_cast<int>(i), "bone not found by its name");
        c.expect(finitePose(b.rest) && finite(b.anchor), "bone rest pose not finite");
        c.expect(pictureIn(b.picture, a), "bone names no picture");
    }
    c.expect(a.drawOrder.size() == a.bones.size(), "draw order does not list every bone");
    for (size_t i = 0; i < a.drawOrder.size() && !c.failed(); ++i) {
        const int b = a.drawOrder[i];
        c.expect(b >= 0 && static_cast<size_t>(b) < a.bones.size(), "draw order names no bone");
        if (c.failed()) return;
        if (i > 0) {
            const int prev = a.drawOrder[i - 1];
            // Strict order, together with the range and size checks above, means each bone is
            // drawn exactly once. With z values 1, 0, 1 for bones 0, 1, 2 the only accepted order
            // is 1, 0, 2.
            c.expect(
                a.bones[static_cast<size_t>(prev)].z < a.bones[static_cast<size_t>(b)].z ||
                    (a.bones[static_cast<size_t>(prev)].z == a.bones[static_cast<size_t>(b)].z &&
                     prev < b),
                "draw order not by z, then file order");
        }
    }
    for (const eng::MovementData& m : a.movements) {
        // Asks only that some movement answers to the name, so unlike bones, movements sharing a
        // name pass.
        c.expect(a.findMovement(m.name) != nullptr, "movement not found by its name");
        checkMovement(a, m, c);
        if (c.failed()) return;
    }
}

// Plays each movement for a while, then the next one over a cross-fade.
void play(const eng::ArmatureData& parsed) {
    // A copy of its own, so that resizing the pictures leaves the parsed armature untouched.
    auto data = std::make_shared<eng::ArmatureData>(parsed);
    data->pictures.resize(data->pictureNames.size());  // as the cache binds them, but empty
    eng::Ptr<eng::Armature> node = eng::make<eng::Armature>(data);
    for (size_t i = 0; i < data->movements.size() && i < kMaxPlayed; ++i) {
        node->play(data->movements[i].name, i == 0 ? 0.0f : 0.2f);
        // Six steps of 0.15 give each movement 0.9 simulated seconds, 3.6 at most for the four
        // played.
        for (int step = 0; step < 6; ++step) node->update(0.15f);
    }
    // Reached even when the armature has no movements, so an unknown name is tried on an idle node
    // as well as on a playing one.
    node->play("no such movement");
    node->update(0.1f);
}

}  // namespace

Verdict armature(Input input) {
    Checker c;
    auto file = eng::ArmatureFile::parse(asText(input), kArmatureName);
    if (file) {
        for (const eng::ArmatureData& a : file.value().armatures) {
            checkArmature(a, c);
            if (c.failed()) break;
        }
        // Playing starts only once every armature has passed its checks, since it relies on the
        // indices they cover.
        for (size_t i = 0; i < file.value().armatures.size() && i < kMaxPlayed && !c.failed();
             ++i) {
            play(file.value().armatures[i]);
        }
        // Empties the pool after each good read, so objects released into it do not pile up from
        // one input to the next.
        eng::AutoreleasePool::drain();
    } else {
        c.add(checkError(file.error(), {"ARMATURE"}, kArmatureName));
    }
    return c.take();
}

}  // namespace fuzz
