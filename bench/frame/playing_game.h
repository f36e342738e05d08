// PlayingGame: the real game on a headless stage (virtual clock, recording audio, settings in
// memory, real assets), launched at the main menu and played by the autopilot, which taps
// through the menus and tilts the phone as a player does. The magnet is kept on, so coins are
// pulled toward the hero in every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/scene/stage.h"
#include "sim/Autopilot.h"

class GroundManage;
namespace eng {
class Application;
}

namespace bench {

class PlayingGame final {
public:
    PlayingGame();
    ~PlayingGame();
    PlayingGame(const PlayingGame&) = delete;
    PlayingGame& operator=(const PlayingGame&) = delete;

    // Plays `warmSeconds` of a run, then, if fewer than `items` items are attached, places
    // further map segments in view (as the ground manager places the next one) until there
    // are. False when no run got under way within a minute of game time.
    bool reachBusyPlay(std::size_t items, double warmSeconds);
    // Places further segments in view when fewer than `items` are attached (runs a few frames).
    void topUp(std::size_t items);
    // One frame of play: the bot's input, then the stage's frame.
    void frame() {
        steer();
        stepStage();
    }
    // The bot looks and queues its input for the next frame (not part of the game's frame).
    void steer();
    // The game's frame: input delivery, logic, tweens, contacts, particles.
    void stepStage();

    eng::Stage& stage() { return stage_; }
    bool running() const;
    // Items attached to the item layer (with bodies in the contact world); 0 outside a run.
    std::size_t attachedItems() const;
    std::size_t mostItemsSeen() const { return mostItems_; }

private:
    GroundManage* ground() const;
    eng::Stage stage_;
    std::unique_ptr<eng::Application> app_;
    sim::Autopilot pilot_;
    std::size_t mostItems_ = 0;
    int nextMap_ = 1;
};

}  // namespace bench
