// PlayingGame: the real game on a headless stage (virtual clock, recording audio, real assets),
// launched at the main menu and played by the autopilot, which taps through the menus and tilts
// the phone as a player does. The magnet is kept on, so coins are pulled toward the hero in
// every frame. The settings store is the real one on disk (in a fresh temporary folder, removed
// afterwards), as a player has it, or the in-memory one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/support/temp_dir.h"
#include "engine/scene/stage.h"
#include "sim/Autopilot.h"

class GroundManage;
namespace eng {
class Application;
}

namespace bench {

enum class Store { OnDisk, InMemory };

const char* nameOf(Store store);

class PlayingGame final {
public:
    explicit PlayingGame(Store store = Store::OnDisk);
    ~PlayingGame();
    PlayingGame(const PlayingGame&) = delete;
    PlayingGame& operator=(const PlayingGame&) = delete;

    // Plays `warmSeconds` of a run, then, if fewer than `items` items are attached, places
    // further map segments in view (as the ground manager places the next one) until there
    // are. False when no run got under way within a minute of game time.
    bool reachBusyPlay(std::size_t items, double warmSeconds);
    // Why the game could not start (e.g. the store could not be opened); empty when it did.
    const std::string& failure() const { return failure_; }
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
    TempDir storeDir_;  // used only for the on-disk store
    std::string failure_;
    eng::Stage stage_;
    std::unique_ptr<eng::Application> app_;
    sim::Autopilot pilot_;
    std::size_t mostItems_ = 0;
    int nextMap_ = 1;
};

}  // namespace bench
