#!/usr/bin/env python3
"""Plays story level 1 in the game's window as a person does, for the recorded replay
(scripts/record-replays): it looks at the screen and answers with the keyboard and mouse.

It reads only what a player sees: the dialog buttons, the red dots of enemies on the minimap, the
cyan column of the finish point, the result panel. It walks with W, turns with A and D, runs with
Left Shift, aims with Z, fires with the left mouse button, punches with F, and clicks dialog
buttons where they are drawn. Usage: window-player.py DISPLAY [SECONDS]; exit 0 once the level is
won, 1 when it is lost or time runs out.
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

# Where the HUD draws things at 1280x720.
OK_BUTTON = (640, 414)
NEXT_BUTTON = (640, 620)
MINIMAP = (1170, 200)
MINIMAP_RADIUS = 86
MINIMAP_METRES_PER_PIXEL = 80.0 / 90.0
FIRE_AT = (420, 470)  # a spot of the scene with no UI over it: a press there fires
HALF_FOV_DEGREES = 30.0
CROSSHAIR = (640, 360)
DEGREES_PER_PIXEL = 0.7  # how far a drag of the mouse turns the aim
SCREEN_TO_DRAG = 0.035  # mouse pixels of a drag that move the view by about one screen pixel
SETTLE_SECONDS = 0.3  # the aim follows a drag smoothly: let it arrive before looking again
# Where the hero stands in the view (left, top, right, bottom): on foot, and while aiming.
HERO_ON_SCREEN = ((480, 290, 720, 620), (250, 280, 670, 720))
TURN_DEGREES_PER_SECOND = 250.0  # how fast A and D turn the hero on foot
SHOOT_RANGE = 16.0  # metres: farther, the gun's ray meets the street before the enemy
STRIKE_INTERVAL = 0.35
AIM_SETTLE_SECONDS = 1.5  # how long the aim goes on turning after a swipe, as the eye judges it
SCREEN_PER_SWIPE = 70.0  # screen pixels the aim turns in all for one pixel of swipe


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


def shown(img, at, w=80, h=24):
    """A dialog button is drawn there (mostly its blue face)."""
    n = t = 0
    for y in range(at[1] - h // 2, at[1] + h // 2, 2):
        for x in range(at[0] - w // 2, at[0] + w // 2, 3):
            t += 1
            n += button_blue(pixel(img, x, y))
    return n > 0.35 * t


def enemy_red(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 50


def enemies(img):
    """Enemy dots on the minimap as (bearing in degrees, right positive; metres)."""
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


def drag(dx, dy=0):
    """Looks around: the middle button held while the mouse moves `dx`, `dy` pixels."""
    dx = int(max(-80, min(80, dx)))
    dy = int(max(-40, min(40, dy)))
    if not dx and not dy:
        return
    xdo("mousemove", str(FIRE_AT[0]), str(FIRE_AT[1]), "mousedown", "2")
    steps = 4
    for i in range(steps):
        sx = dx * (i + 1) // steps - dx * i // steps
        sy = dy * (i + 1) // steps - dy * i // steps
        xdo("mousemove_relative", "--", str(sx), str(sy))
        time.sleep(0.03)
    xdo("mouseup", "2")


def in_hud(x, y):
    """The HUD's own boxes at the top: the health bar and the kill counter."""
    return (y < 60 and x < 340) or (500 <= x <= 780 and y <= 135)


def bar_red(p):
    return abs(p[0] - 217) < 16 and p[1] < 45 and p[2] < 45


def health_bars(img):
    """Enemies' health bars in the view, nearest (widest) first: (centre x, top y, width)."""
    runs = []
    for y in range(60, 620, 2):
        x = 0
        while x < 1060:
            if bar_red(pixel(img, x, y)) and not in_hud(x, y):
                x0 = x
                while x < 1060 and bar_red(pixel(img, x, y)):
                    x += 1
                if x - x0 >= 20:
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
    # The hero's own shoulders are not a bar: in the middle on foot, low on the left aiming.
    out = [b for b in out if not any(r[0] <= b[0] <= r[2] and r[1] <= b[1] <= r[3] for r in HERO_ON_SCREEN)]
    return sorted(out, key=lambda b: -b[2])


def fire():
    xdo("mousemove", str(FIRE_AT[0]), str(FIRE_AT[1]), "mousedown", "1")
    time.sleep(0.06)
    xdo("mouseup", "1")


def result(img):
    """'won' or 'lost' once a result panel shows its buttons (Next Level, Retry and Main Menu
    for a win; Retry and Main Menu for a loss), else None."""
    if shown(img, (640, 340)) and shown(img, (350, 340)) and shown(img, (930, 340)):
        return "won"
    if shown(img, (490, 400)) and shown(img, (790, 400)):
        return "lost"
    return None


def turn(keys, bearing, within):
    """Turns toward `bearing` with a tap of A or D as long as the angle needs; True when facing."""
    if abs(bearing) <= within:
        return True
    key = "d" if bearing > 0 else "a"
    keys.hold("a" if key == "d" else "d", False)
    keys.hold(key, True)
    time.sleep(max(0.03, min(0.4, (abs(bearing) - within * 0.5) / TURN_DEGREES_PER_SECOND)))
    keys.hold(key, False)
    return False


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


def main():
    keys = Keys()
    aiming = False
    last_shot = last_nudge = aimed_at = 0.0
    seen = None  # where the aimed-at bar was, and when
    start = time.time()
    won_at = None
    while time.time() - start < LIMIT:
        img = grab()
        if len(img) < W * H * 3:
            time.sleep(0.5)
            continue
        if TRACE:
            print("window-player: %.1f s foes %s beacon %s aiming %s target %s keys %s" % (
                time.time() - start, [(round(b), round(m)) for b, m in enemies(img)[:3]], beacon(img), aiming,
                on_target(img), sorted(keys.held)), "bars", health_bars(img)[:2], flush=True)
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
        # Dialogs first, as a player reads them.
        for at in (OK_BUTTON, NEXT_BUTTON):
            if shown(img, at):
                keys.release_all()
                xdo("mousemove", str(at[0]), str(at[1]), "click", "1")
                time.sleep(0.8)
                break
        else:
            foes = enemies(img)
            if foes:
                bearing, metres = foes[0]
                keys.hold("shift", False)
                bars = [b for b in health_bars(img) if b[2] >= 12]
                if metres < 2.5:
                    # At arm's length: gun down, face it and strike.
                    keys.hold("w", False)
                    if aiming:
                        xdo("key", "z")
                        aiming = False
                    if turn(keys, bearing, 20) and time.time() - last_shot > STRIKE_INTERVAL:
                        xdo("key", "f")
                        last_shot = time.time()
                elif metres > SHOOT_RANGE or (not aiming and abs(bearing) > 15):
                    # Walk up to it, and line up on foot: the gun turns only by the mouse.
                    if aiming:
                        xdo("key", "z")
                        aiming = False
                    keys.hold("w", metres > SHOOT_RANGE and abs(bearing) < 25)
                    turn(keys, bearing, 10)
                else:
                    keys.hold("w", False)
                    if not aiming:
                        xdo("key", "z")
                        aiming = True
                        aimed_at = time.time()
                        seen = None
                        time.sleep(0.3)
                        continue
                    # A swipe sets the aim turning, and the turn dies away over a couple of
                    # seconds: swipe for what will still be missing once the turn under way has
                    # run out, judged from where the health bar is and how fast it moves.
                    now = time.time()
                    x = bars[0][0] - CROSSHAIR[0] if bars else bearing / HALF_FOV_DEGREES * (W / 2)
                    speed = (x - seen[0]) / (now - seen[1]) if seen and now - seen[1] < 0.6 else 0.0
                    seen = (x, now)
                    ahead = x + speed * AIM_SETTLE_SECONDS
                    if on_target(img) or (abs(x) < 18 and abs(speed) < 60):
                        if now - last_shot > 0.15:
                            fire()
                            last_shot = now
                    elif abs(ahead) > 20 and now - last_nudge > 0.2:
                        drag(max(-3, min(3, round(-ahead / SCREEN_PER_SWIPE))) or (-1 if ahead > 0 else 1))
                        last_nudge = now
                    if time.time() - aimed_at > 8.0:
                        xdo("key", "z")  # lost it: line up again
                        aiming = False
            else:
                if aiming:
                    xdo("key", "z")
                    aiming = False
                to = beacon(img)
                if to is None:
                    # Look for it: turn right on the spot, a bit at a time.
                    keys.hold("w", False)
                    keys.hold("shift", False)
                    turn(keys, 40, 0)
                else:
                    keys.hold("w", abs(to) < 20)
                    keys.hold("shift", abs(to) < 10)
                    turn(keys, to, 5)
        time.sleep(0.12)
    keys.release_all()
    print("window-player: out of time")
    return 1


if __name__ == "__main__":
    sys.exit(main())
