#!/usr/bin/env python3
"""Writes a monkey road: seeded random taps, drags, holds, pinches, Back presses
and clock jumps over the 540 x 960 screen, as an input script (README:
Scripted input). The same seed writes the same script, on any Python 3.

    python3 scripts/monkey.py SEED FRAMES > road.txt
    python3 scripts/monkey.py --store DATA_FOLDER   # a player past the first level

The second form writes a save store that opens the garden button, with a
stock of crystals and three Brewlings waiting on the card strip, so a road
reaches the garden's screens without winning a level first.
"""
import json
import os
import random
import sqlite3
import sys

WIDTH, HEIGHT = 540, 960
# Where the screens keep the buttons the roads press (tests/app/scripts/roads):
# play, garden, Back, Main menu, Continue, an advert's Close, the crosses, the
# popups' answers. A monkey that only pressed at random would seldom get past
# the first panel.
BUTTONS = [(270, 662), (185, 230), (270, 405), (385, 277), (270, 340), (270, 480), (270, 238),
           (273, 231), (235, 510), (225, 305), (122, 358), (440, 825), (273, 407), (270, 520),
           (495, 865), (485, 905), (480, 885), (455, 715), (355, 230), (320, 305), (20, 940)]


def point(rng):
    # Half the presses land in the bands where the panels keep their buttons
    # (the bottom bar, the top row), the rest anywhere.
    x = int(rng.random() * WIDTH)
    r = rng.random()
    if r < 0.3:
        y = int(rng.random() * 200)
    elif r < 0.5:
        y = HEIGHT - 1 - int(rng.random() * 160)
    else:
        y = int(rng.random() * HEIGHT)
    return x, y


def road(seed, frames):
    rng = random.Random(seed)
    lines = [f"# monkey road, seed {seed}, {frames} frames: python3 scripts/monkey.py {seed} {frames}"]
    frame = 60 + int(rng.random() * 60)
    while frame < frames - 20:
        x, y = point(rng)
        r = rng.random()
        if r < 0.25:
            lines.append(f"frame {frame} tap {x} {y}")
            frame += 1
        elif r < 0.45:
            bx, by = BUTTONS[int(rng.random() * len(BUTTONS))]
            lines.append(f"frame {frame} tap {bx} {by}")
            frame += 1
        elif r < 0.65:
            x2, y2 = point(rng)
            steps = 2 + int(rng.random() * 30)
            lines.append(f"frame {frame} drag {x} {y} {x2} {y2} {steps}")
            frame += steps + 1
        elif r < 0.75:
            # A hold: pressed, a little wander, released much later.
            held = 20 + int(rng.random() * 100)
            lines.append(f"frame {frame} press {x} {y}")
            lines.append(f"frame {frame + held // 2} move {x + int(rng.random() * 9) - 4} {y}")
            lines.append(f"frame {frame + held} release {x} {y}")
            frame += held + 1
        elif r < 0.82:
            # A pinch of wheel notches, spreading or closing.
            direction = 1 if rng.random() < 0.5 else -1
            lines.append(f"frame {frame} move {x} {y}")
            for n in range(1 + int(rng.random() * 4)):
                lines.append(f"frame {frame + 1 + 2 * n} scroll 0 {direction}")
            frame += 12
        elif r < 0.86:
            # Two fingers: the second mirrored about where Ctrl took hold.
            x2, y2 = point(rng)
            steps = 4 + int(rng.random() * 16)
            lines.append(f"frame {frame} keydown LeftControl")
            lines.append(f"frame {frame} drag {x} {y} {x2} {y2} {steps}")
            lines.append(f"frame {frame + steps + 1} keyup LeftControl")
            frame += steps + 2
        elif r < 0.96:
            # The phone's back button.
            lines.append(f"frame {frame} key Escape")
            frame += 1
        else:
            lines.append(f"frame {frame} clock +{int(rng.random() * 3600)}")
        frame += 2 + int(rng.random() * 40)
    return "\n".join(lines) + "\n"


def write_store(folder):
    os.makedirs(folder, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "savedata.db"))
    # The store's own table (engine/storage/KeyValueStore.cpp); kinds 0 whole number, 2 text.
    db.execute("CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
               " WITHOUT ROWID")
    brewlings = [{"brewlingId": i, "firstName": name,
                  "contributions": [{"contributionType": 0, "bodyId": {"name": body}}]}
                 for i, name, body in [(1, "Pip", "Body_Blob"), (2, "Bo", "Body_Bunny"), (3, "Tam", "Body_Blob")]]
    rows = [("PlayerData:selectedLevelIdx", 0, 1), ("PlayerData:manaCrystals", 0, 5000),
            ("PlayerData:savedBrewlings", 2, json.dumps({"brewlings": brewlings}))]
    db.executemany("INSERT OR REPLACE INTO entries(key, kind, value) VALUES(?, ?, ?)", rows)
    db.commit()
    db.close()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--store":
        write_store(sys.argv[2])
    elif len(sys.argv) == 3:
        sys.stdout.write(road(int(sys.argv[1]), int(sys.argv[2])))
    else:
        sys.exit(__doc__)
