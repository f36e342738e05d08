// Armature: a skeletal animation node. Bones form a tree; each bone shows a picture; a
// movement animates bones by keyframes (format in docs/formats.md). ArmatureCache (stage
// service) holds the data of registered files; Armature::create builds a node for a named
// armature. Playing a movement blends from the current pose over the blend time, reports
// Start, then Complete at the end of a non-looping movement (which holds its last pose) or
// LoopComplete after every cycle of a looping one. The animation advances in the node's
// per-frame update, so pausing the node pauses it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/result.h"
#include "engine/scene/node.h"
#include "engine/scene/stage.h"

namespace eng {

struct ArmatureData;  // engine/armature/armature_data.h
class Armature;

class ArmatureCache final : public Service {
public:
    ArmatureCache();
    ~ArmatureCache() override;
    // Reads the file and its sheets; registering a file again is accepted (data replaced).
    Result<void> addFile(std::string_view path);
    const ArmatureData* find(std::string_view armatureName) const;

private:
    friend class Armature;
    std::shared_ptr<const ArmatureData> share(std::string_view armatureName) const;

    std::unordered_map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
};

ArmatureCache& armatureCache();

enum class MovementEvent { Start, Complete, LoopComplete };

class Armature : public Node {
public:
    using MovementHandler =
        std::function<void(Armature* armature, MovementEvent event, std::string_view movement)>;
    static constexpr float kDefaultBlend = -1;  // the movement data's own blend, else 0.1 s

    // Null (with a logged error) when no registered file defines the armature.
    static Ptr<Armature> create(std::string_view name);
    explicit Armature(std::shared_ptr<const ArmatureData> data);
    ~Armature() override;

    // Plays a movement by name, with its own loop setting. Unknown names log once and are
    // ignored (what is shown goes on unchanged).
    void play(std::string_view movement, float blendSeconds = kDefaultBlend);
    void stopAnimation();
    const std::string& currentMovement() const { return current_; }
    bool hasMovement(std::string_view movement) const;
    bool isPlaying() const { return playing_; }
    void setMovementHandler(MovementHandler h) { handler_ = std::move(h); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Canvas& canvas, const Affine& world, float opacity) const override;

private:
    struct State;
    void refreshPose();
    // Delivers one event; false when the handler played or stopped a movement meanwhile.
    bool report(MovementEvent event);

    std::shared_ptr<const ArmatureData> data_;
    std::unique_ptr<State> state_;
    std::string current_;
    bool playing_ = false;
    MovementHandler handler_;
};

}  // namespace eng
