#!/usr/bin/env python3
"""Plays story level 1 in the game's window as a person does, for the recorded replay
(scripts/record-replays): it looks at the screen and answers with the keyboard and mouse.

It reads only what a player sees: the dialog buttons, the red dots of enemies on the minimap and
their health bars in the view, the crosshair, the cyan column of the finish point, the result
panel. In play the window captures the pointer, so it looks around and turns by moving the mouse,
walks with W, runs with Left Shift, aims with Z, fires with the left button, punches with F, and
answers the briefing and the tutorial with Enter. Usage: window-player.py DISPLAY [SECONDS]; exit
0 once the level is won, 1 when it is lost or time runs out. WINDOW_PLAYER_TRACE=1 prints what it
sees a few times a second.
"""
import math
import os
import subprocess
import sys
import time

DISPLAY = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("DISPLAY", ":0")
LIMIT = float(sys.argv[2]) if len(sys.argv) > 2 else 600.0
ENV = dict(os.environ, DISPLAY=DISPLAY)
TRACE = bool(os.environ.get("WINDOW_PLAYER_TRACE"))
W, H = 1280, 720

# Where the game draws things at 1280x720.
DIALOG_AREA = (420, 380, 860, 660)  # the briefing's OK and the tutorial's Next show in here
RESULT_ROW = 470                    # the result panels' buttons
MINIMAP = (1170, 200)
MINIMAP_RADIUS = 86
MINIMAP_METRES_PER_PIXEL = 80.0 / 90.0
CROSSHAIR = (640, 360)
HALF_FOV_DEGREES = 30.0
# What moving the mouse does: degrees of turn per pixel, on foot and while aiming.
WALK_DEGREES_PER_PIXEL = 0.5
AIM_DEGREES_PER_PIXEL = 0.21
SHOOT_RANGE = 16.0   # metres: farther, the gun's ray meets the street before the enemy
STRIKE_RANGE = 2.5   # metres: closer, fists
STRIKE_INTERVAL = 0.35


def xdo(*args):
    subprocess.run(["xdotool", *args], env=ENV, check=False)


def grab():
    return subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=ENV,
                          capture_output=True, check=False).stdout


def pixel(img, x, y):
    i = (y * W + x) * 3
    return img[i], img[i + 1], img[i + 2]


def button_blue(p):
    return abs(p[0] - 38) < 24 and abs(p[1] - 115) < 28 and abs(p[2] - 217) < 28


def button_green(p):
    return abs(p[0] - 46) < 24 and abs(p[1] - 158) < 28 and abs(p[2] - 82) < 28


def shown(img, at, colour=button_blue, w=80, h=24):
    """A button is drawn there (mostly its face)."""
    n = t = 0
    for y in range(at[1] - h // 2, at[1] + h // 2, 2):
        for x in range(at[0] - w // 2, at[0] + w // 2, 3):
            t += 1
            n += colour(pixel(img, x, y))
    return n > 0.35 * t


def dialog(img):
    """A dialog's button (a long run of button blue in the dialog area)."""
    x0, y0, x1, y1 = DIALOG_AREA
    for y in range(y0, y1, 6):
        run = best = 0
        for x in range(x0, x1, 3):
            run = run + 1 if button_blue(pixel(img, x, y)) else 0
            best = max(best, run)
        if best * 3 >= 160:
            return True
    return False


def result(img):
    """'won' or 'lost' once a result panel shows its row of buttons, else None."""
    if shown(img, (350, RESULT_ROW)) and shown(img, (930, RESULT_ROW)) and shown(img, (640, RESULT_ROW), button_green):
        return "won"
    if shown(img, (790, RESULT_ROW)) and shown(img, (490, RESULT_ROW), button_green):
        return "lost"
    return None


def enemy_red(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 50


def enemies(img):
    """Enemy dots on the minimap, nearest first: (bearing in degrees, right positive; metres)."""
    cx, cy = MINIMAP
    dots = []
    for y in range(cy - MINIMAP_RADIUS, cy + MINIMAP_RADIUS, 2):
        for x in range(cx - MINIMAP_RADIUS, cx + MINIMAP_RADIUS, 2):
            dx, dy = x - cx, y - cy
            if dx * dx + dy * dy > MINIMAP_RADIUS ** 2 or not enemy_red(pixel(img, x, y)):
                continue
            for d in dots:
                if abs(d[0] - x) < 8 and abs(d[1] - y) < 8:
                    break
            else:
                dots.append((x, y))
    out = []
    for x, y in dots:
        dx, dy = x - cx, y - cy
        out.append((math.degrees(math.atan2(dx, -dy)), math.hypot(dx, dy) * MINIMAP_METRES_PER_PIXEL))
    return sorted(out, key=lambda e: e[1])


def bar_red(p):
    return abs(p[0] - 217) < 16 and p[1] < 45 and p[2] < 45


def in_hud(x, y):
    """The HUD's own boxes at the top: the health bar and the kill counter."""
    return (y < 60 and x < 340) or (500 <= x <= 780 and y <= 135)


def health_bars(img):
    """Enemies' health bars in the view, widest (nearest) first: (centre x, top y, width)."""
    runs = []
    for y in range(60, 620, 2):
        x = 0
        while x < 1060:
            if bar_red(pixel(img, x, y)) and not in_hud(x, y):
                x0 = x
                while x < 1060 and bar_red(pixel(img, x, y)):
                    x += 1
                if x - x0 >= 12:
                    runs.append((x0, x, y))
            x += 1
    bars = []
    for x0, x1, y in runs:
        for b in bars:
            if abs(b[0] - x0) < 10 and abs(b[1] - x1) < 10 and y - b[3] <= 4:
                b[3] = y
                break
        else:
            bars.append([x0, x1, y, y])
    out = [((b[0] + b[1]) // 2, b[2], b[1] - b[0]) for b in bars if b[3] - b[2] <= 24]
    return sorted(out, key=lambda b: -b[2])


def on_target(img):
    """The crosshair turns red over something it can hit."""
    cx, cy = CROSSHAIR
    red = 0
    for y in range(cy - 26, cy + 26, 2):
        for x in range(cx - 26, cx + 26, 2):
            r, g, b = pixel(img, x, y)
            if r > 200 and g < 70 and b < 70:
                red += 1
    return red > 12


def beacon(img):
    """Bearing of the cyan finish column in view, or None."""
    xs = []
    for y in range(60, 330, 6):
        for x in range(0, 1060, 3):
            r, g, b = pixel(img, x, y)
            if r < 120 and g > 190 and b > 230 and g - r > 90:
                xs.append(x)
    if len(xs) < 6:
        return None
    xs.sort()
    return (xs[len(xs) // 2] - W / 2) / (W / 2) * HALF_FOV_DEGREES


def look(degrees, per_pixel):
    """Turns by moving the captured pointer, in a few small moves as a hand does."""
    pixels = int(max(-300, min(300, round(degrees / per_pixel))))
    steps = max(1, min(4, abs(pixels) // 20))
    for i in range(steps):
        move = pixels * (i + 1) // steps - pixels * i // steps
        if move:
            xdo("mousemove_relative", "--", str(move), "0")
        time.sleep(0.02)


def click():
    xdo("mousedown", "1")
    time.sleep(0.06)
    xdo("mouseup", "1")


class Keys:
    """Held keys, pressed and released as a person's fingers do."""

    def __init__(self):
        self.held = set()

    def hold(self, key, on=True):
        if on and key not in self.held:
            xdo("keydown", key)
            self.held.add(key)
        elif not on and key in self.held:
            xdo("keyup", key)
            self.held.discard(key)

    def release_all(self):
        for k in list(self.held):
            self.hold(k, False)


def still(a, b):
    """The view has hardly changed between two frames (walking into a wall looks like this)."""
    if not a or not b or len(a) != len(b):
        return False
    diff = n = 0
    for y in range(140, 640, 20):
        for x in range(40, 1040, 20):
            i = (y * W + x) * 3
            diff += abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2])
            n += 1
    return diff / n < 6


def main():
    keys = Keys()
    previous = None
    stuck = 0
    aiming = False
    last_strike = last_shot = 0.0
    start = time.time()
    won_at = None

    def gun(up):
        nonlocal aiming
        if aiming != up:
            xdo("key", "z")
            aiming = up
            time.sleep(0.3)

    while time.time() - start < LIMIT:
        img = grab()
        if len(img) < W * H * 3:
            time.sleep(0.5)
            continue
        foes = enemies(img)
        bars = health_bars(img)
        if TRACE:
            print("window-player: %.1f s foes %s bars %s beacon %s aiming %s red %s keys %s" % (
                time.time() - start, [(round(b), round(m)) for b, m in foes[:3]], bars[:2], beacon(img), aiming,
                on_target(img), sorted(keys.held)), flush=True)
        outcome = result(img)
        if outcome == "lost":
            keys.release_all()
            print("window-player: level lost")
            return 1
        if outcome == "won":
            keys.release_all()
            if won_at is None:
                won_at = time.time()
                print("window-player: level won")
            if time.time() - won_at > 3.0:
                return 0
            time.sleep(0.3)
            continue
        if dialog(img):
            # The briefing and the tutorial: read, then Enter.
            keys.release_all()
            time.sleep(0.4)
            xdo("key", "Return")
            time.sleep(0.6)
            continue
        if foes:
            bearing, metres = foes[0]
            keys.hold("shift", False)
            if metres < STRIKE_RANGE:
                # At arm's length: gun down, face it and strike.
                keys.hold("w", False)
                gun(False)
                if abs(bearing) > 15:
                    look(bearing, WALK_DEGREES_PER_PIXEL)
                elif time.time() - last_strike > STRIKE_INTERVAL:
                    xdo("key", "f")
                    last_strike = time.time()
            elif metres > SHOOT_RANGE:
                # Walk up to it with the gun down, turning with the mouse.
                gun(False)
                if abs(bearing) > 6:
                    look(bearing * 0.8, WALK_DEGREES_PER_PIXEL)
                keys.hold("w", abs(bearing) < 30)
            else:
                keys.hold("w", False)
                if not aiming:
                    # Line up on foot by the map, then raise the gun.
                    if abs(bearing) > 5:
                        look(bearing * 0.8, WALK_DEGREES_PER_PIXEL)
                    else:
                        gun(True)
                    continue
                # Aiming: onto the body under the nearest health bar, fire when it is there.
                if bars:
                    cx, top, width = bars[0]
                    off = (cx - CROSSHAIR[0]) / (W / 2) * HALF_FOV_DEGREES
                    there = abs(cx - CROSSHAIR[0]) < max(10, width * 0.3)
                else:
                    off, there = bearing, abs(bearing) < 3
                if (on_target(img) or there) and time.time() - last_shot > 0.2:
                    click()
                    last_shot = time.time()
                elif abs(off) > 1:
                    look(off * 0.7, AIM_DEGREES_PER_PIXEL)
        else:
            gun(False)
            to = beacon(img)
            if to is None:
                # Look for it: turn on the spot, a bit at a time.
                keys.hold("w", False)
                keys.hold("shift", False)
                look(40, WALK_DEGREES_PER_PIXEL)
            else:
                # Walking into a wall (the column is behind a building's corner): turn away,
                # walk a few steps along the street, and look for it again.
                stuck = stuck + 1 if "w" in keys.held and still(previous, img) else 0
                if stuck >= 4:
                    stuck = 0
                    keys.release_all()
                    look(90, WALK_DEGREES_PER_PIXEL)
                    keys.hold("w")
                    time.sleep(1.5)
                    keys.hold("w", False)
                    previous = None
                    continue
                if abs(to) > 4:
                    look(to * 0.8, WALK_DEGREES_PER_PIXEL)
                keys.hold("w", abs(to) < 25)
                keys.hold("shift", abs(to) < 10)
        previous = img
        time.sleep(0.1)
    keys.release_all()
    print("window-player: out of time")
    return 1


if __name__ == "__main__":
    sys.exit(main())
