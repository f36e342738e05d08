// Pose arithmetic of the armature player: sampling a keyframe track, blending two poses and
// turning a pose into a transform. Private to engine/armature.
#pragma once

#include "engine/armature/armature_data.h"
#include "engine/core/math.h"

namespace eng::armature_detail {

struct Sample {
    BonePose pose;  // rest + animated offsets
    int picture = kNoPicture;
};

// The bone's pose at time t (seconds into the movement); past the last key, the last key holds.
Sample sampleTrack(const BoneData& bone, const BoneTrack& track, float t);

// from -> to by k in [0, 1]; rotation turns the shorter way so a cross-fade never spins.
BonePose blendPoses(const BonePose& from, const BonePose& to, float k);

// Parent-bone-space transform of the pose: translate, rotate (clockwise degrees), scale.
Affine poseTransform(const BonePose& p);

}  // namespace eng::armature_detail
