// ArmatureData: the checked contents of an armature file (format in docs/formats.md,
// "Armatures"): bones in parent-first order, movements with per-bone keyframe tracks, and the
// table of pictures they name. Parsing reads JSON only; binding the pictures to sprite frames
// is the ArmatureCache's job (engine/armature/armature.h), so the data can be read and checked
// without a stage. Parsing never throws; errors are "ARMATURE: <file>: <fault>".
//
// Units: points, seconds. Rotations here are in the engine's convention (degrees, positive =
// clockwise on screen, as Node::setRotation); the file's counter-clockwise degrees are negated
// when read. Keyframes are complete: a field a key leaves out already holds the track's
// previous value, and `picture` holds the picture shown from that key on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/scene/texture.h"

namespace eng {

enum class KeyEase { Linear, SineIn, SineOut, SineInOut };

// Eased fraction f(t), t in [0, 1].
float applyKeyEase(KeyEase ease, float t);

constexpr int kNoPicture = -1;

// A bone's local transform parts; animated poses are rest + offsets (opacity absolute).
struct BonePose {
    Vec2 pos;
    float rotation = 0;  // degrees, clockwise
    Vec2 scale{1, 1};
    float opacity = 1;
};

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone, -1 for a root
    BonePose rest;
    int z = 0;
    int picture = kNoPicture;  // index into ArmatureData::pictureNames
    Vec2 anchor{0.5f, 0.5f};
};

struct BoneKey {
    float t = 0;
    Vec2 offset;
    float rotation = 0;
    Vec2 scale;  // offset from the rest scale
    float opacity = 1;
    int picture = kNoPicture;
    KeyEase ease = KeyEase::Linear;  // towards the next key
};

struct BoneTrack {
    int bone = -1;
    std::vector<BoneKey> keys;  // at least one; times ascending from 0, within the duration
};

struct MovementData {
    std::string name;
    float duration = 1;
    bool loop = false;
    float blend = -1;  // seconds; < 0 when the file does not say
    std::vector<BoneTrack> tracks;
    std::vector<int> trackOfBone;  // bone index -> index in tracks, -1 when the bone has none
};

struct ArmatureData {
    std::string name;
    std::string file;  // the asset it was read from, for messages
    Size size;
    std::vector<BoneData> bones;
    std::vector<int> drawOrder;  // bone indices by ascending z, file order among equal z
    std::vector<MovementData> movements;
    // The movement whose first pose shows before anything is played ("" = nothing shows).
    std::string rest;
    std::vector<std::string> pictureNames;
    std::vector<std::string> pictureUses;  // where each picture is first named, for messages
    // Sprite frames parallel to pictureNames; filled by the cache (empty when parsed alone).
    std::vector<SpriteFrame> pictures;

    const MovementData* findMovement(std::string_view name) const;
    int findBone(std::string_view name) const;  // -1 when absent
};

// Everything one armature file holds.
struct ArmatureFile {
    std::vector<std::string> atlases;  // sprite sheets to register before the pictures resolve
    std::vector<ArmatureData> armatures;

    // `name` is the asset path, used in messages.
    static Result<ArmatureFile> parse(std::string_view json, std::string_view name);
};

}  // namespace eng
