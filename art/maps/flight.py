"""Flight simulation of the hero through map grids, used by make_maps.py to prove climbability.

It replays the game's motion frame by frame (60 per second): a bounce moves the world 350 up in
0.4375 s (sine out) and then back down 960 in 1.5 s (sine in) while the hero itself rises to 470
on the screen and sinks back to 420; a bouncing item touched on the way starts a new bounce from
that point. The player steers at a moderate tilt, following plans of the kind a person uses:
go straight for an item, wait a moment first, or first nudge sideways and then go. Touching a
spike ends the flight (the 35-coin payment is not counted on). Shoes, parachute, magnet,
balloon and the skill jump are ignored: each only makes the climb easier.

Item grids are lists of rows (row 0 on top) of imgname or None, 9 columns of 60.
"""

import math

FPS = 60
DT = 1.0 / FPS
RISE_TIME, FALL_TIME = 0.4375, 1.5
JUMP, SLIDE = 350.0, 960.0
FLY_Y, REST_Y = 470.0, 420.0
HERO_RISE_SPEED = 50 / 0.15
HERO_SINK_SPEED = 100 / 0.5
# 0.4 g of tilt; a full tilt gives 900.
STEER = 600.0
WIDTH, TILE, SEGMENT = 540, 60, 960
# The hero body is half its 100 x 130 armature; taken scaled by 0.8 against items (harder to
# reach) and unscaled against spikes (easier to hit). Item boxes are taken a little small and
# spike boxes nearly the whole cell, both on the careful side.
HERO_BOX = (40.0, 52.0)
HERO_SPIKE_BOX = (50.0, 65.0)
ITEM_BOX = (44.0, 44.0)
SPIKE_BOX = (56.0, 48.0)
SPIKE = "dici1"
SPRING = "taizi"
FRAMES = int((RISE_TIME + FALL_TIME) / DT) + 1
TARGET_BELOW, TARGET_ABOVE = 700.0, 520.0
PRE_MOVES = (-60.0, -30.0, 30.0, 60.0)
SWITCH_TIMES = (0.15, 0.3)


def _world(t):
    if t <= RISE_TIME:
        return JUMP * math.sin(math.pi / 2 * t / RISE_TIME)
    u = min(1.0, (t - RISE_TIME) / FALL_TIME)
    return JUMP - SLIDE * (1 - math.cos(math.pi / 2 * u))


def _hero_y(t, y0):
    top = min(FLY_Y, y0 + HERO_RISE_SPEED * min(t, RISE_TIME))
    if t <= RISE_TIME:
        return top
    return max(REST_Y, top - HERO_SINK_SPEED * (t - RISE_TIME))


_paths = {}


def _path(y0):
    """Per frame: (height gained since the bounce, hero screen y)."""
    key = round(y0)
    if key not in _paths:
        _paths[key] = [(_world(i * DT) + _hero_y(i * DT, key) - key, _hero_y(i * DT, key))
                       for i in range(FRAMES)]
    return _paths[key]


class Stack:
    """Grids placed one above the other (bottom first), each one segment higher, plus an
    extra lift per grid (the placement lag at a seam)."""

    def __init__(self, grids, bouncing, lifts=None):
        lifts = lifts or [0] * len(grids)
        self.items = []  # (name, cx, cy, level, row)
        for level, grid in enumerate(grids):
            base = level * SEGMENT + lifts[level]
            for r, row in enumerate(grid):
                for c, name in enumerate(row):
                    if name:
                        self.items.append((name, TILE * c + TILE / 2,
                                           base + SEGMENT + TILE / 2 - TILE * r, level, r))
        self.bounce = [k for k, it in enumerate(self.items) if it[0] in bouncing]
        self.spikes = [k for k, it in enumerate(self.items) if it[0] == SPIKE]
        self._memo = {}

    def entry(self, k, dx=0.0, y0=REST_Y):
        """The state of touching item k from below."""
        _, cx, cy, _, _ = self.items[k]
        return (k, (cx + dx) % WIDTH, cy - (ITEM_BOX[1] + HERO_BOX[1]) / 2 + 2, y0)

    @staticmethod
    def key(state, items):
        k, x, h, y = state
        return (k, round(x / 15), round((h - items[k][2]) / 15), round(y / 25))

    def next_states(self, state):
        key = self.key(state, self.items)
        if key not in self._memo:
            self._memo[key] = self._expand(state)
        return self._memo[key]

    def _expand(self, state):
        items = self.items
        src, x0, h0, y0 = state
        sname, _, scy, _, _ = items[src]
        near = [k for k in self.bounce if -TARGET_BELOW - 100 < items[k][2] - h0 < TARGET_ABOVE + 80]
        spikes = [k for k in self.spikes if -TARGET_BELOW - 100 < items[k][2] - h0 < TARGET_ABOVE + 130]
        aims = {round(x0)}
        for k in near:
            if -TARGET_BELOW < items[k][2] - h0 < TARGET_ABOVE:
                aims.add(round(items[k][1]))
        plans = set()
        for aim in aims:
            plans.add((round(x0), 0.0, aim))
            for t in SWITCH_TIMES:
                plans.add((round(x0), t, aim))
                for pre in PRE_MOVES:
                    plans.add((round((x0 + pre) % WIDTH), t, aim))
        springs = [items[k][2] for k in near if items[k][0] == SPRING]
        # Below this the hero meets nothing it may use: used coins are gone, and lower items
        # were passed on the way up.
        floor = min(springs + [scy - 1]) - (ITEM_BOX[1] + HERO_BOX[1]) / 2 - 2
        path = _path(y0)
        hw, hh = (HERO_BOX[0] + ITEM_BOX[0]) / 2, (HERO_BOX[1] + ITEM_BOX[1]) / 2
        sw, sh = (HERO_SPIKE_BOX[0] + SPIKE_BOX[0]) / 2, (HERO_SPIKE_BOX[1] + SPIKE_BOX[1]) / 2
        out = []
        for first_aim, switch, aim in plans:
            x = x0
            touching = {k for k in near if abs(x - items[k][1]) < hw and abs(h0 - items[k][2]) < hh}
            touching.add(src)
            for i in range(1, FRAMES):
                t = i * DT
                goal = aim if t >= switch else first_aim
                d = (goal - x + WIDTH / 2) % WIDTH - WIDTH / 2
                step = STEER * DT
                x = goal if abs(d) <= step else (x + math.copysign(step, d)) % WIDTH
                gained, y = path[i]
                h = h0 + gained
                if t > RISE_TIME and h < floor:
                    break
                if any(abs(x - items[s][1]) < sw and abs(h - items[s][2]) < sh for s in spikes):
                    break
                now = {k for k in near if abs(x - items[k][1]) < hw and abs(h - items[k][2]) < hh}
                fresh = now - touching
                if fresh:
                    k = min(fresh, key=lambda j: abs(h - items[j][2]))
                    name, _, cy, _, _ = items[k]
                    rising = h < cy
                    if name == SPRING or cy > scy + 1 or (abs(cy - scy) <= 1 and rising):
                        out.append((k, x, h, y))
                    break
                # A springboard may be touched again once left; a used coin or power-up is gone.
                touching &= now
                if sname != SPRING:
                    touching.add(src)
        return out

    def search(self, starts, goal, limit=200000):
        """True when some flight from the starts touches an item for which goal(item) holds."""
        seen = set()
        todo = list(starts)
        while todo:
            state = todo.pop()
            key = self.key(state, self.items)
            if key in seen:
                continue
            seen.add(key)
            if goal(self.items[state[0]]):
                return True
            if len(seen) > limit:
                return False
            todo.extend(self.next_states(state))
        return False

    def explore(self, starts):
        """Every state reachable from the starts."""
        seen = {}
        todo = list(starts)
        while todo:
            state = todo.pop()
            key = self.key(state, self.items)
            if key in seen:
                continue
            seen[key] = state
            todo.extend(self.next_states(state))
        return list(seen.values())


def entry_states(stack, level, rows):
    """Touching each bouncing item of the given rows from below, a little off centre or not,
    with the hero at rest or in flight."""
    out = []
    for k in stack.bounce:
        _, _, _, lv, r = stack.items[k]
        if lv == level and r in rows:
            for dx in (-12.0, 0.0, 12.0):
                for y0 in (REST_Y, FLY_Y):
                    out.append(stack.entry(k, dx, y0))
    return out
