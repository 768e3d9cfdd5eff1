#!/usr/bin/env python3
"""Writes the level roads' input scripts (tests/app/scripts/roads/level_*.txt).

A level road is played by the finger on the headless executable, which steps
1/60 s a frame and draws the same random numbers each run, so a script of
timed pointer lines replays the same level every time. This file keeps the
gestures a player makes in a level in one place: a tray slot taken by a press
and a small drag, the drop into the cauldron, the stir round the liquid, the
add-more question answered, an advert closed, the wand waved, the game-over
popup's Next, and one gesture per kind of minigame. Each road is a function
that strings them together with the waits the game's animations need.

Run it from anywhere to write every road's script next to it:

    python3 tests/app/scripts/roads/level_road.py

Positions are on the 540 x 960 screen with y up (0 at the bottom).
"""

import math
import os
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))

# Where things show on the screen, y up.
PLAY = (270, 405)            # the main panel's Play
LEVEL_BACK = (480, 885)      # the in-level Back, top right
AD_CLOSE = (270, 662)       # the advert stand-in's Close, above its title, clear of every game button
# Where a carried ingredient shows over the liquid's middle, at the height it is carried at: the finger
# holds it just above itself.
OVER_LIQUID = (270, 657)
LIQUID_CLOSE_UP = (270, 560)   # the liquid's middle in the stirring close-up
ASK_MORE = (270, 430)        # the add-more question's "Add more"
ASK_ENOUGH = (270, 340)      # the add-more question's "Done"
NEXT = (385, 277)            # the game-over popup's Next
GARDEN = (185, 230)          # the main panel's garden button
COLLECT = (270, 315)         # the new cauldron popup's Collect, over the main panel
# The merge level, seen from the shot the garden's cauldron starts it in.
MERGE_CAULDRON = (270, 495)  # the second world's merge cauldron, once the camera has come to it
# The same over the scene cauldron from the merge shot: just above the pot's mouth, under the header.
OVER_MERGE_LIQUID = (270, 672)

# Where each ingredient lies on its group's tray, seen from the tray camera:
# a point of the ingredient a press meets.
ON_TRAY = {
    # Bodies
    "FrogEgg": (270, 280),
    "MoonMushroom": (134, 280),
    # Colors
    "RubyDust": (134, 280),
    # Features
    "FoxTuft": (134, 280),
    "BatWing": (270, 280),
    "RamHorn": (405, 280),
    # The merge level's tray: its first slot. The tray keeps the saved order and
    # leaves out the Brewlings already stirred in, so the first slot holds the
    # next Brewling in turn.
    "Brewling": (141, 325),
    # Colors
    "SapphireSyrup": (270, 280),
    "EmeraldMoss": (405, 280),
}
POUR_TAKEN = (270, 630)      # where a bottle taken by a tap stands, over the cauldron's near rim
POUR_UP = 150                # how far up the finger drags it, into the pour area
SCOOP_SWIPE = 130            # a short swipe down: one scoop


class Script:
    """A script under construction: lines kept in frame order, and the frame
    the next gesture may start on (`now`)."""

    def __init__(self, name, about):
        self.name = name
        self.about = about
        self.lines = []
        self.now = 0

    # The plain lines.
    def line(self, frame, command, *args, note=None):
        text = f"frame {frame:<5} {command:<10} " + " ".join(str(a) for a in args)
        if note:
            text = f"{text:<44} # {note}"
        self.lines.append((frame, len(self.lines), text.rstrip()))

    def wait(self, frames):
        """Lets the game animate for `frames` frames before the next gesture."""
        self.now += frames
        return self

    def at(self, frame):
        """The next gesture starts on this frame (never earlier than the last)."""
        assert frame >= self.now, (self.name, frame, self.now)
        self.now = frame
        return self

    def tap(self, point, note=None):
        self.line(self.now, "tap", *point, note=note)
        self.now += 2
        return self

    def screenshot(self, file, note=None):
        self.line(self.now, "screenshot", file, note=note)
        self.now += 1
        return self

    def stroke(self, points, note=None, hold_after=0):
        """The finger down on the first point, moved one point a frame, held
        `hold_after` frames at the last, then lifted there."""
        x, y = points[0]
        self.line(self.now, "press", round(x), round(y), note=note)
        for x, y in points[1:]:
            self.now += 1
            self.line(self.now, "move", round(x), round(y))
        self.now += hold_after + 1
        x, y = points[-1]
        self.line(self.now, "release", round(x), round(y))
        self.now += 1
        return self

    # The shared pieces of a level.
    def play(self, at=200):
        """Play on the main panel once the preloader has handed over (or,
        `at` a later frame, once a popup over the panel has gone)."""
        return self.at(at).tap(PLAY, note="Play").wait(100)

    @staticmethod
    def take_from_tray(ingredient):
        """The finger's way as it takes an ingredient from the tray: pressed
        where it lies and lifted by a small upward drag, so the tray hands it
        over."""
        x, y = ON_TRAY[ingredient]
        return [(x, y + 77 * i / 6) for i in range(7)]

    def drop_in(self, ingredient, note=None, into=OVER_LIQUID):
        """A drop-in ingredient taken from the tray, carried over the cauldron
        and let go; then it falls and floats."""
        lift = self.take_from_tray(ingredient)
        x, y = lift[-1]
        tx, ty = into
        carry = [(x + (tx - x) * i / 20, y + (ty - y) * i / 20) for i in range(1, 21)]
        self.stroke([lift[0]] * 2 + lift[1:] + carry, note=note, hold_after=10)
        return self.wait(40)

    def stir(self, shot=None, turns=12, radius=80, note="stir round the liquid", flat=1.0, moves=12,
             centre=LIQUID_CLOSE_UP):
        """Circles round the liquid in the close-up, `moves` moves a turn,
        until the brew is mixed; the camera then goes back to the table. A
        `shot` is taken near the end of the mixing, the brew in close-up.
        The stir counts the way the finger covers on the liquid's plane, so
        wider, faster turns (fewer moves, flattened to the liquid seen
        aslant by `flat`) mix in fewer frames."""
        cx, cy = centre
        if shot:
            self.line(self.now + 80, "screenshot", shot, note="the brew nearly mixed")
        steps = round(turns * moves)
        points = [(cx + radius * math.cos(i * math.tau / moves), cy + flat * radius * math.sin(i * math.tau / moves))
                  for i in range(steps + 1)]
        return self.stroke(points, note=note)

    def answer(self, more, shot=None):
        """The add-more question answered by one of its buttons."""
        if shot:
            self.screenshot(shot, note="the add-more question")
        if more:
            return self.tap(ASK_MORE, note="add more: yes")
        return self.tap(ASK_ENOUGH, note="add more: no, done")

    def close_advert(self, shot=None, note="close the advert"):
        if shot:
            self.screenshot(shot, note="the advert stand-in")
        return self.tap(AD_CLOSE, note=note)

    def wave_wand(self, frames=220, note="wave the wand over the cauldron"):
        """The finger held over the cauldron and swayed from side to side."""
        cx, cy = LIQUID_CLOSE_UP
        points = [(cx + (29 if (i // 5) % 2 == 0 else -29), cy + 96) for i in range(frames)]
        return self.stroke(points, note=note)

    def next_to_garden(self):
        return self.tap(NEXT, note="the game-over popup's Next")

    def brew_to_garden(self):
        """From the last group's advert closed: the wand waved, the brew's
        advert closed, the game-over popup pictured, Next, the end-of-level
        advert closed and the garden pictured."""
        self.wait(68).wave_wand()
        self.wait(189).close_advert(note="close the advert after the brew")
        self.wait(328).screenshot("game-over.png", note="the game-over popup with the new Brewling")
        self.next_to_garden()
        self.wait(197).close_advert(note="close the end-of-level advert")
        return self.wait(120).screenshot("garden.png", note="the garden after Next")

    # The minigames, each from the tray slot its ingredient lies in. Each plays by the gesture its
    # hint names, and a `hint` shot pictures that hint as the minigame waits for the finger.
    def hint_shot(self, hint):
        if hint:
            self.screenshot(hint, note="the minigame's hint, naming its gesture")
        return self

    def mortar(self, ingredient, hold=200, shot=None, hint=None, note="mortar: tap, then hold to pound"):
        self.tap(ON_TRAY[ingredient], note=note).wait(140).hint_shot(hint)
        if shot:
            self.line(self.now + hold // 2, "screenshot", shot, note="the pestle pounding, half way")
        return self.stroke([LIQUID_CLOSE_UP] * 2, hold_after=hold, note="hold the pestle down")

    def melt(self, ingredient, shot=None, hold=300, hint=None,
             note="melting pot: tap, then hold it low over the burner"):
        self.tap(ON_TRAY[ingredient], note=note).wait(90).hint_shot(hint)
        cx, cy = 270, 480
        down = [(cx, cy - 10 * i) for i in range(20)]
        if shot:
            self.line(self.now + 120, "screenshot", shot, note="the pot held low over its burner")
        return self.stroke(down, hold_after=hold, note="drag the pot down onto the burner and hold it there")

    def grate(self, ingredient, frames=200, shot=None, hint=None, note="grater: tap, then rub from side to side"):
        self.tap(ON_TRAY[ingredient], note=note).wait(90).hint_shot(hint)
        if shot:
            self.line(self.now + frames // 2, "screenshot", shot, note="the grater rubbed, half way")
        rub = []
        for i in range(frames):
            k = i % 16
            rub.append((270 + ((k if k < 8 else 16 - k) - 4) * 34, 480))
        return self.stroke(rub, note="rub")

    def pick(self, ingredient, note=None):
        """An ingredient taken from the tray by a press and a short upward
        drag, for the minigames that then play by themselves."""
        x, y = ON_TRAY[ingredient]
        return self.stroke([(x, y), (x, y + 5), (x, y + 10)], note=note)

    def cut(self, ingredient, frames=240, shot=None, hint=None, note="cutting: take it, the board comes in"):
        """The board slides in with the ingredient on it; the finger held
        while the knife chops its five strokes, slid sideways so the knife
        cuts along the ingredient. A `shot` is taken half-way, pieces cut."""
        self.pick(ingredient, note=note).wait(72).hint_shot(hint)
        if shot:
            self.line(self.now + frames // 2, "screenshot", shot, note="the board with its pieces, the knife chopping")
        points = [(230 + 80 * i / frames, 480) for i in range(frames)]
        return self.stroke(points, note="hold: the knife chops")

    def pour(self, ingredient, frames=180, shot=None, hint=None):
        """The bottle taken by a tap; its hint then asks for a drag up over
        the cauldron and a hold: the finger on the bottle, where the tap
        lifted it to, drags it up and stays down while it pours."""
        self.tap(ON_TRAY[ingredient], note="pouring: the bottle taken by a tap").wait(40).hint_shot(hint)
        x, y = POUR_TAKEN
        up = [(x, y + (POUR_UP * i / 20)) for i in range(21)]
        if shot:
            self.line(self.now + frames // 2, "screenshot", shot, note="the bottle pouring")
        return self.stroke(up, hold_after=frames - 20, note="drag the bottle up over the cauldron, then hold")

    def scoop(self, ingredient, scoops=2, shot=None, hint=None):
        """The vial taken by a tap glides to its place beside the cauldron
        and opens by itself; each scoop is the short swipe down its hint
        asks for, after which the spoon tips its load by itself."""
        self.tap(ON_TRAY[ingredient], note="scooping: the vial taken by a tap").wait(150).hint_shot(hint)
        for k in range(scoops):
            if shot and k == scoops - 1:
                self.line(self.now + 20, "screenshot", shot, note="the vial open, its spoon tipping")
            self.stroke([(270, 600 - SCOOP_SWIPE * i / 10) for i in range(11)], note=f"scoop {k + 1}: swipe down")
            self.wait(50)
        return self

    def text(self):
        head = ["# " + l for l in textwrap.wrap(self.about, 100)] + ["#",
                "# Generated by tests/app/scripts/roads/level_road.py; edit that file and run",
                "# `python3 tests/app/scripts/roads/level_road.py` to write this again.",
                "# Headless runs step 1/60 s a frame; positions are on the 540 x 960 screen, y up."]
        body = [t for _, _, t in sorted(self.lines)]
        return "\n".join(head + body) + "\n"


# The roads: one script each. Most levels open the same way: Play, a frog
# egg from the body tray dropped in and stirred, the group's advert closed.
# A road whose main panel first shows a popup starts them `later` frames on.
def opening(s, later=0):
    s.play(200 + later)
    s.at(330 + later).drop_in("FrogEgg", note="the frog egg from the tray into the cauldron")
    s.at(480 + later).stir(shot="stirred-egg.png")
    return s.at(660 + later).close_advert(shot="advert.png", note="close the group-end advert")


# Then, where colours come next: ruby dust from the colour tray, pounded and stirred in.
def ruby_dust(s, hint=None, shot=None, tray_shot=None, later=0):
    if tray_shot:
        s.line(775 + later, "screenshot", tray_shot, note="the colours' tray waiting for the finger")
    s.at(780 + later).mortar("RubyDust", shot=shot, hint=hint)
    return s.at(1540 + later).stir(shot="stirred-ruby.png")


def level_dropin():
    s = opening(Script("level_dropin", "The first level by the finger: two drop-in ingredients (a body, then a "
                                       "feature), each stirred in; the group-end adverts closed; the wand waved; "
                                       "the game-over popup's Next to the garden."))
    s.at(720).drop_in("FoxTuft", note="the fox tuft from the tray into the cauldron")
    s.at(870).stir(shot="stirred-tuft.png")
    s.at(1020).close_advert(note="close the last group's advert")
    return s.brew_to_garden()


def level_mortar():
    s = ruby_dust(opening(Script("level_mortar", "The second level by the finger: a frog egg dropped in, then ruby "
                                                 "dust pounded in the mortar by the held finger its hint asks for "
                                                 "and tipped into the cauldron; the add-more question answered "
                                                 "Done.")), hint="mortar-hint.png", shot="pounding.png",
                  tray_shot="colours-tray.png")
    s.at(1700).answer(False, shot="question.png")
    s.at(1780).close_advert(note="close the last group's advert")
    return s.brew_to_garden()


def level_melting():
    s = Script("level_melting", "The third level by the finger: a frog egg dropped in, ruby dust pounded in the "
                                "mortar, then a bat wing melted in its pot over the burner and poured into the "
                                "cauldron. Its stone tablet is pictured at each tray and at the wand, a line lit "
                                "for each group that has ended.")
    s.line(325, "screenshot", "bodies-tray.png", note="the bodies' tray: no line of the tablet lit yet")
    s = ruby_dust(opening(s), tray_shot="colours-tray.png")
    s.at(1700).close_advert(note="close the group-end advert")
    s.line(1775, "screenshot", "features-tray.png", note="the features' tray: the body and colour lines lit")
    s.at(1780).melt("BatWing", shot="melting.png", hint="melt-hint.png")
    s.at(2510).stir(shot="stirred-wing.png")
    s.at(2670).close_advert(note="close the last group's advert")
    s.line(2735, "screenshot", "wand.png", note="the wand step: every line of the tablet lit")
    return s.brew_to_garden()


def level_cauldron():
    later = 100
    s = Script("level_cauldron", "The fourth level by the finger, played after the third was won: the new "
                                 "cauldron the third level gave is collected from its popup on the main panel; "
                                 "a frog egg dropped in; ruby dust pounded in the mortar and the add-more "
                                 "question answered Done; a fox tuft dropped in as the feature; the wand; the "
                                 "game-over popup's Next to the garden.")
    s.at(200).tap(COLLECT, note="the new cauldron popup's Collect")
    ruby_dust(opening(s, later), later=later)
    s.at(1700 + later).answer(False)
    s.at(1780 + later).close_advert(note="close the group-end advert")
    s.at(1860 + later).drop_in("FoxTuft", note="the fox tuft from the tray into the cauldron")
    s.at(2010 + later).stir(shot="stirred-tuft.png")
    s.at(2170 + later).close_advert(note="close the last group's advert")
    return s.brew_to_garden()


def level_grating():
    s = ruby_dust(opening(Script("level_grating", "The fifth level by the finger: a frog egg dropped in; ruby dust "
                                                  "pounded in the mortar and the add-more question answered Done; a "
                                                  "ram horn rubbed over the grater, the question answered Add more, "
                                                  "and a fox tuft dropped in.")))
    s.at(1700).answer(False)
    s.at(1780).close_advert(note="close the group-end advert")
    s.line(1855, "screenshot", "features-tray.png", note="the features' tray waiting for the finger")
    s.at(1860).grate("RamHorn", shot="grating.png", hint="grate-hint.png")
    s.at(2200).stir(shot="stirred-horn.png")
    s.at(2360).answer(True, shot="question.png")
    s.at(2420).drop_in("FoxTuft", note="the fox tuft from the tray into the cauldron")
    s.at(2570).stir(shot="stirred-tuft.png")
    s.at(2730).close_advert(note="close the last group's advert")
    return s.brew_to_garden()


def merge_cauldron():
    s = Script("merge_cauldron", "The merge level from the garden's merge cauldron, on the second world, with "
                                 "four first-tier Brewlings saved and placed in both worlds: the cauldron tapped, "
                                 "then in each of the level's three groups the tray's first Brewling dropped in "
                                 "and stirred by wide fast turns; the wand held until its three taps are done; "
                                 "the game-over popup's Next back to the garden. The adverts close by themselves "
                                 "(--ad-seconds 0).")
    s.at(200).tap(GARDEN, note="the main panel's garden button: the second world, its cauldron in view")
    s.at(330).screenshot("cauldron.png", note="the cauldron with its invitation")
    s.at(340).tap(MERGE_CAULDRON, note="the merge cauldron")
    s.at(415).screenshot("tray.png", note="the merge level: four Brewlings on the tray")
    for start, which in ((420, "first"), (700, "second"), (980, "third")):
        if which == "third":
            s.at(975).screenshot("tray-last.png", note="two left on the tray: the first two were stirred in")
        s.at(start).drop_in("Brewling", note=f"the {which} Brewling from the tray into the cauldron",
                            into=OVER_MERGE_LIQUID)
        s.at(start + 140).stir(turns=9, radius=150, flat=0.4, moves=8, centre=(270, 570))
    s.at(1225).screenshot("wand.png", note="the wand step")
    s.at(1230).wave_wand(frames=200, note="the wand held over the cauldron")
    s.at(1890).screenshot("popup.png", note="the game-over popup with the fused Brewling")
    s.at(1900).next_to_garden()
    s.at(2110).screenshot("garden-after.png", note="back in the second world")
    return s


def wand_to_the_garden(s, wave_at, popup_at):
    """The last of a level: the wand waved, the game-over popup pictured, its
    Next and the garden pictured."""
    s.at(wave_at).wave_wand()
    s.at(popup_at).screenshot("game-over.png", note="the game-over popup with the new Brewling")
    s.next_to_garden()
    s.wait(200).screenshot("garden.png", note="the garden after Next")
    return s


def frog_egg_first(s, before):
    """The second level's start: Play, the frog egg dropped in and stirred,
    its brew pictured in close-up before the colours come."""
    s.play()
    s.at(340).drop_in("FrogEgg", note="the frog egg from the tray into the cauldron")
    s.line(550, "screenshot", "stirred-egg.png", note=f"the egg's brew in close-up, before the {before}")
    return s.at(480).stir()


def level_cutting():
    s = Script("level_cutting", "The first level with the moon mushroom cut on the board: the knife's strokes, "
                                "the pieces tipped into the cauldron and stirred in; the fox tuft dropped in and "
                                "stirred; the wand waved; the game-over popup's Next to the garden.")
    s.play()
    s.at(340).cut("MoonMushroom", shot="cutting.png", hint="cut-hint.png")
    s.line(1000, "screenshot", "stirred-mushroom.png", note="the pieces stirred in")
    s.at(900).stir()
    s.at(1110).drop_in("FoxTuft", note="the fox tuft from the tray into the cauldron")
    s.at(1260).stir()
    return wand_to_the_garden(s, 1440, 2140)


def level_pouring():
    s = Script("level_pouring", "The second level with the sapphire syrup poured: the frog egg dropped in and "
                                "stirred; the bottle taken by a tap, dragged up over the cauldron and held while "
                                "it pours; stirred; the "
                                "add-more question answered with Done; the wand waved; the game-over popup's Next "
                                "to the garden.")
    frog_egg_first(s, before="pour")
    s.at(1000).pour("SapphireSyrup", shot="pouring.png", hint="pour-hint.png")
    s.line(1384, "screenshot", "stirred-syrup.png", note="the syrup stirred in: the brew higher and bluer")
    s.at(1290).stir()
    s.at(1450).answer(False)
    return wand_to_the_garden(s, 1530, 2230)


def level_scooping():
    s = Script("level_scooping", "The second level with the emerald moss scooped: the frog egg dropped in and "
                                 "stirred; the vial taken by a tap, opened by itself and scooped by two short "
                                 "swipes down; stirred; the "
                                 "add-more question answered with Done; the wand waved; the game-over popup's Next "
                                 "to the garden.")
    frog_egg_first(s, before="scoops")
    s.at(1000).scoop("EmeraldMoss", shot="scooping.png", hint="scoop-hint.png")
    s.line(1490, "screenshot", "stirred-moss.png", note="the moss stirred in")
    s.at(1430).stir()
    s.at(1600).answer(False)
    return wand_to_the_garden(s, 1680, 2380)


ROADS = [level_dropin, level_mortar, level_melting, level_cauldron, level_grating, merge_cauldron,
         level_cutting, level_pouring, level_scooping]


def main():
    for road in ROADS:
        s = road()
        with open(os.path.join(HERE, s.name + ".txt"), "w") as out:
            out.write(s.text())


if __name__ == "__main__":
    main()
