/*
 * Turns keyframe tracks into bone poses: sampleTrack adds interpolated key offsets to the rest
 * pose, blendPoses mixes two poses, and poseTransform builds the matrix of one.
 */
#include "engine/armature/detail/bone_sampler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/portable_math.h"

namespace eng::armature_detail {
namespace {
float lerp(float a, float b, float k) { return a + (b - a) * k; }
Vec2 lerp(Vec2 a, Vec2 b, float k) { return {lerp(a.x, b.x, k), lerp(a.y, b.y, k)}; }
}  // namespace

Sample sampleTrack(const BoneData& bone, const BoneTrack& track, float t) {
    const auto& keys = track.keys;
    // First key after t; the one before it is the key in force.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float v, const BoneKey& k) { return v < k.t; });
    // Before the first key or from the last one on, a and b are the same key and k stays 0. The
    // track must hold a key.
    const BoneKey& a = next == keys.begin() ? keys.front() : *(next - 1);
    float k = 0;
    const BoneKey* b = &a;
    if (next != keys.end() && next != keys.begin()) {
        b = &*next;
        // Keys at 1 and 3 with t 1.5 give 0.25 before easing; rising times keep the divisor above
        // zero.
        k = applyKeyEase(a.ease, std::clamp((t - a.t) / (b->t - a.t), 0.0f, 1.0f));
    }
    Sample s;
    s.pose.pos = bone.rest.pos + lerp(a.offset, b->offset, k);
    s.pose.rotation = bone.rest.rotation + lerp(a.rotation, b->rotation, k);
    s.pose.scale = bone.rest.scale + lerp(a.scale, b->scale, k);
    s.pose.opacity = lerp(a.opacity, b->opacity, k);
    // Pictures switch at a key and are not blended.
    s.picture = a.picture;
    return s;
}

BonePose blendPoses(const BonePose& from, const BonePose& to, float k) {
    BonePose p;
    p.pos = lerp(from.pos, to.pos, k);
    // Turns the shorter way: from 350 to 10 the remainder is 20, so k 0.5 gives 360, not 180.
    p.rotation = from.rotation + std::remainder(to.rotation - from.rotation, 360.0f) * k;
    p.scale = lerp(from.scale, to.scale, k);
    p.opacity = lerp(from.opacity, to.opacity, k);
    return p;
}

Affine poseTransform(const BonePose& p) {
    const float r = degToRad(p.rotation);
    const auto [s, c] = eng::portable::sinCos(r);
    // Same clockwise convention as Node::localTransform.
    return {c * p.scale.x, -s * p.scale.x, s * p.scale.y, c * p.scale.y, p.pos.x, p.pos.y};
}

}  // namespace eng::armature_detail
