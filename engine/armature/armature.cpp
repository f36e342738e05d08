#include "engine/armature/armature.h"

#include <algorithm>
#include <cmath>

#include "engine/armature/armature_data.h"
#include "engine/armature/detail/bone_sampler.h"
#include "engine/core/log.h"
#include "engine/scene/canvas.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "ARMATURE";
constexpr float kFallbackBlend = 0.1f;
// 1/60 s steps add up to a hair less than their decimal sum; without the slack a 0.5 s
// movement would end one frame late.
constexpr double kEndSlack = 1e-4;
// A frame never spans this many cycles; the cap only guards against absurd steps.
constexpr int kMaxCyclesPerUpdate = 1000;

}  // namespace

struct Armature::State {
    const MovementData* movement = nullptr;
    double time = 0;
    float blendTime = 0;
    float blendElapsed = 0;
    bool startPending = false;
    // Bumped by play() and stopAnimation(), so event delivery notices a handler's change.
    std::uint64_t generation = 0;

    // Per bone, preallocated at creation: the pose shown, the cross-fade source, and the
    // bone-to-node transform the draw reads.
    std::vector<BonePose> pose;
    std::vector<BonePose> from;
    std::vector<char> hasFrom;
    std::vector<char> shown;
    std::vector<int> picture;
    std::vector<Affine> toNode;

    std::vector<std::string> warned;  // unknown movement names already logged
};

Ptr<Armature> Armature::create(std::string_view name) {
    std::shared_ptr<const ArmatureData> data = armatureCache().share(name);
    if (!data) {
        log::error(kTag,
                   "no registered armature file defines the armature '" + std::string(name) + "'");
        return nullptr;
    }
    return make<Armature>(std::move(data));
}

Armature::Armature(std::shared_ptr<const ArmatureData> data)
    : data_(std::move(data)), state_(std::make_unique<State>()) {
    const std::size_t n = data_->bones.size();
    state_->pose.resize(n);
    state_->from.resize(n);
    state_->hasFrom.assign(n, 0);
    state_->shown.assign(n, 0);
    state_->picture.assign(n, kNoPicture);
    state_->toNode.resize(n);
    setContentSize(data_->size);
    // Until a movement plays, the rest movement's first pose stands still.
    state_->movement = data_->rest.empty() ? nullptr : data_->findMovement(data_->rest);
    refreshPose();
}

Armature::~Armature() = default;

bool Armature::hasMovement(std::string_view movement) const {
    return data_->findMovement(movement) != nullptr;
}

void Armature::play(std::string_view movement, float blendSeconds) {
    const MovementData* m = data_->findMovement(movement);
    State& s = *state_;
    if (m == nullptr) {
        if (std::find(s.warned.begin(), s.warned.end(), movement) == s.warned.end()) {
            s.warned.emplace_back(movement);
            log::warn(kTag, data_->file + ": armature '" + data_->name + "' has no movement '" +
                                std::string(movement) + "'");
        }
        return;
    }
    float blend = blendSeconds;
    if (blend < 0) blend = m->blend >= 0 ? m->blend : kFallbackBlend;
    // The fade starts from what is on screen now; bones that were hidden just appear.
    for (std::size_t i = 0; i < s.pose.size(); ++i) {
        s.hasFrom[i] = s.movement != nullptr && s.shown[i];
        s.from[i] = s.pose[i];
    }
    s.movement = m;
    s.time = 0;
    s.blendTime = blend;
    s.blendElapsed = 0;
    s.startPending = true;
    ++s.generation;
    current_ = m->name;
    playing_ = true;
    refreshPose();
}

void Armature::stopAnimation() {
    playing_ = false;
    state_->startPending = false;
    ++state_->generation;
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

bool Armature::report(MovementEvent event) {
    const std::uint64_t gen = state_->generation;
    if (handler_) {
        // Copies: the handler may replace itself or play another movement while it runs.
        MovementHandler h = handler_;
        const std::string name = current_;
        h(this, event, name);
    }
    return gen == state_->generation;
}

void Armature::update(float dt) {
    State& s = *state_;
    if (s.movement == nullptr) return;
    Ptr<Armature> keep(this);  // a handler may detach the node
    if (s.startPending) {
        s.startPending = false;
        if (!report(MovementEvent::Start)) return;
    }
    if (!playing_) return;
    const MovementData& m = *s.movement;
    s.time += dt;
    s.blendElapsed += dt;
    if (!m.loop) {
        if (s.time + kEndSlack < m.duration) {
            refreshPose();
            return;
        }
        s.time = m.duration;
        playing_ = false;
        refreshPose();
        report(MovementEvent::Complete);
        return;
    }
    int cycles = 0;
    if (s.time + kEndSlack >= m.duration) {
        const double n = std::floor((s.time + kEndSlack) / m.duration);
        s.time = std::max(0.0, s.time - n * m.duration);
        cycles = static_cast<int>(std::min<double>(n, kMaxCyclesPerUpdate));
    }
    refreshPose();
    for (int i = 0; i < cycles; ++i) {
        if (!report(MovementEvent::LoopComplete)) return;
    }
}

void Armature::refreshPose() {
    State& s = *state_;
    const MovementData* m = s.movement;
    const float k = s.blendElapsed + kEndSlack >= s.blendTime ? 1.0f : s.blendElapsed / s.blendTime;
    const Affine centre{1, 0, 0, 1, data_->size.width / 2, data_->size.height / 2};
    const auto t = static_cast<float>(s.time);
    for (std::size_t i = 0; i < data_->bones.size(); ++i) {
        const BoneData& bone = data_->bones[i];
        const int track = m != nullptr ? m->trackOfBone[i] : -1;
        BonePose p = bone.rest;
        s.shown[i] = track >= 0;
        s.picture[i] = kNoPicture;
        if (track >= 0) {
            armature_detail::Sample sample =
                armature_detail::sampleTrack(bone, m->tracks[track], t);
            p = sample.pose;
            s.picture[i] = sample.picture;
            if (k < 1 && s.hasFrom[i]) p = armature_detail::blendPoses(s.from[i], p, k);
        }
        s.pose[i] = p;
        const Affine local = armature_detail::poseTransform(p);
        s.toNode[i] = (bone.parent >= 0 ? s.toNode[bone.parent] : centre) * local;
    }
}

void Armature::draw(Canvas& canvas, const Affine& world, float opacity) const {
    if (opacity <= 0) return;
    const State& s = *state_;
    const Color tint = color();
    for (int i : data_->drawOrder) {
        if (!s.shown[i]) continue;
        const int pic = s.picture[i];
        if (pic < 0 || static_cast<std::size_t>(pic) >= data_->pictures.size()) continue;
        const SpriteFrame& f = data_->pictures[pic];
        if (!f.texture) continue;
        Color col = tint;
        col.a = static_cast<std::uint8_t>(
            std::lround(col.a * opacity * std::clamp(s.pose[i].opacity, 0.0f, 1.0f)));
        if (col.a == 0) continue;
        // The picture's anchor sits on the bone; the trimmed rect keeps its place in the
        // untrimmed picture, as Sprite::draw does.
        const Rect& r = f.rect;
        const Size o = f.originalSize;
        const Vec2 a = data_->bones[i].anchor;
        const float x0 = (o.width - r.size.width) / 2 + f.offset.x - a.x * o.width;
        const float y0 = (o.height - r.size.height) / 2 + f.offset.y - a.y * o.height;
        const Affine m = world * s.toNode[i];
        const Vec2 c[4] = {m.apply({x0, y0}), m.apply({x0 + r.size.width, y0}),
                           m.apply({x0 + r.size.width, y0 + r.size.height}),
                           m.apply({x0, y0 + r.size.height})};
        canvas.drawQuad(f.texture.get(), c, r, col);
    }
}

}  // namespace eng
