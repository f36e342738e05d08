// Input: routes touches, accelerometer samples and keys to listeners bound to nodes.
//
// Touches go to touch listeners front-most first (the reverse of drawing order in the running
// scene). A listener whose began handler returns true claims the touch: it alone receives that
// touch's moves and its end or cancel, and (when it swallows, the default) listeners behind it
// do not see the touch at all. Listeners receive events only while their node is running, not
// paused, and visible together with all its ancestors.
// Back ends queue events with push*(); the stage delivers them at the start of a frame.
// Accelerometer samples are in units of g; one sample per frame at most is delivered.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ptr.h"

namespace eng {

class Node;
class Scene;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int id = 0;
    Vec2 location;       // design points
    Vec2 startLocation;  // where the touch began
};

struct TouchListener {
    std::function<bool(const Touch&)> began;
    std::function<void(const Touch&)> moved;
    std::function<void(const Touch&)> ended;
    std::function<void(const Touch&)> cancelled;
    bool swallows = true;
};

enum class Key { Unknown, Left, Right, Up, Down, A, D, M, P, Space, Enter, Escape, Back, F11 };

// A queued event as deliverPending() hands it out (seen by the delivery observer).
struct InputEvent {
    enum class Kind { Touch, Acceleration, Key };
    Kind kind = Kind::Touch;
    TouchPhase phase = TouchPhase::Began;  // touches
    int id = 0;                            // touches
    Vec2 point;                            // touches, design points
    Vec3 g;                                // accelerometer samples, in g
    Key key = Key::Unknown;                // keys
    bool pressed = false;                  // keys
};

class Input {
public:
    using ListenerId = int;

    ListenerId addTouchListener(Node* owner, TouchListener listener);
    ListenerId addAccelerometerListener(Node* owner,
                                        std::function<void(const Vec3& g, double time)> fn);
    ListenerId addKeyListener(Node* owner, std::function<void(Key key, bool pressed)> fn);
    void removeListener(ListenerId id);
    void removeListenersFor(const Node* owner);
    std::size_t listenerCount() const;

    void setAccelerometerEnabled(bool on) { accelEnabled_ = on; }
    bool isAccelerometerEnabled() const { return accelEnabled_; }

    // Queued by back ends, delivered by deliverPending().
    void pushTouch(TouchPhase phase, int id, Vec2 designPoint);
    void pushAcceleration(Vec3 g);
    void pushKey(Key key, bool pressed);
    void deliverPending(Scene* scene, double time);
    // One observer sees every queued event just before it is delivered, in delivery order
    // (input recorders); an empty function removes it. Immediate delivery is not observed.
    void setDeliveryObserver(std::function<void(const InputEvent&)> observer) {
        observer_ = std::move(observer);
    }
    // Drops queued events and cancels claimed touches (loop stopped, scene switching).
    void cancelAll();

    // Immediate delivery, for tests and scripted input.
    void touch(Scene* scene, TouchPhase phase, int id, Vec2 designPoint);
    void tap(Scene* scene, Vec2 designPoint) {
        touch(scene, TouchPhase::Began, 0, designPoint);
        touch(scene, TouchPhase::Ended, 0, designPoint);
    }
    void accelerate(Vec3 g, double time);
    void key(Key key, bool pressed);

private:
    struct Entry {
        ListenerId id;
        Node* owner;
        InputEvent::Kind kind;
        TouchListener touch;
        std::function<void(const Vec3&, double)> accel;
        std::function<void(Key, bool)> keyFn;
        bool removed = false;
    };
    struct Claim {
        int touchId;
        ListenerId listener;
        Vec2 start;
    };
    struct Pending {
        InputEvent::Kind kind;
        TouchPhase phase;
        int id;
        Vec2 point;
        Vec3 g;
        Key key;
        bool pressed;
    };
    Entry* find(ListenerId id);
    static bool receives(const Node* owner);
    void compact();

    std::vector<Entry> entries_;
    std::vector<Claim> claims_;
    std::vector<Pending> pending_;
    ListenerId nextId_ = 1;
    bool accelEnabled_ = false;
    int dispatching_ = 0;
    std::function<void(const InputEvent&)> observer_;
};

}  // namespace eng
