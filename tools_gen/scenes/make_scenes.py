#!/usr/bin/env python3
"""Writes the two scenes and the screens' animator under Resources/.

The layouts are flat placeholder art: coloured panels, the free font and text
glyphs for icons. Run it after changing the layout and commit what it writes:

    python3 tools_gen/scenes/make_scenes.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources")

MIDDLE = 4  # TextAnchor.MiddleCenter
UPPER = 1  # TextAnchor.UpperCenter

INK = "#2B1E3A"
PAPER = "#F4EBD9"
PURPLE = "#5B3C88"
GREEN = "#3F9E5A"
ORANGE = "#E08A2E"
GREY = "#8C8496"
# A button that takes no press for now (a boost already running).
SLATE = "#585C66"
DIM = [0, 0, 0, 0.6]

CANVAS = "Canvas"
SAFE = CANVAS + "/SafeArea"

# The advert banner is 150 screen pixels along the bottom edge; on the default
# 540 x 960 screen that is 300 reference units, and 360 on a window shrunk to
# 800 pixels high. Nothing a player taps may sit lower than this, or an online
# player cannot reach it.
BANNER_CLEAR = 380
# The middle of the game-over popup's row of buttons (150 tall), above the banner.
GAME_OVER_BUTTONS_Y = BANNER_CLEAR + 150


def rect(amin=(0, 0), amax=(1, 1), pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"class": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def centred(x, y, w, h):
    """A box of w by h whose centre sits x, y from the parent's centre."""
    return rect((0.5, 0.5), (0.5, 0.5), (x, y), (w, h))


def full(inset=0):
    return rect((0, 0), (1, 1), (0, 0), (-2 * inset, -2 * inset))


def node(name, transform, components=(), children=(), active=True):
    n = {"name": name, "layer": "UI", "transform": transform}
    if not active:
        n["active"] = False
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def image(color, raycast=True, **extra):
    c = {"class": "Image", "color": color, "raycastTarget": raycast}
    c.update(extra)
    return c


def text(value, size, color=INK, align=MIDDLE, raycast=False):
    # Best fit: a text longer than its box (a long name, a count, another language) is drawn
    # smaller, down to half its size, rather than break a word or spill over what lies below.
    return {"class": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
            "raycastTarget": raycast, "enableAutoSizing": True, "fontSizeMin": round(size * 0.5)}


def label(name, value, size, transform=None, color=INK, align=MIDDLE):
    return node(name, transform or full(), [text(value, size, color, align)])


def button(name, caption, path, target, method, transform, color=PURPLE, ink=PAPER, size=56, children=(),
           active=True, extra=(), greyed=None):
    """A flat button whose click calls `method` on the object at `target`.

    With `greyed` the button turns that solid colour while it takes no press:
    the usual disabled tint only darkens and half-hides the button's own
    colour, which over the garden's meadow still reads as a green offer."""
    calls = [{"target": {"ref": target}, "method": method}] if method else []
    press = {"class": "Button", "targetGraphic": {"ref": path + "/" + name, "component": "Image"},
             "onClickCalls": calls}
    if greyed:
        # A white image takes each state's colour from the tint as it is.
        press["colors"] = {"normalColor": color, "highlightedColor": color, "selectedColor": color,
                           "pressedColor": shade(color, 0.8), "disabledColor": greyed}
        color = "#FFFFFF"
    return node(name, transform, [image(color), press, {"class": "ButtonClick"}, *extra],
                [label("Label", caption, size, color=ink), *children], active)


def shade(color, factor):
    """A "#RRGGBB" colour darkened by `factor`."""
    rgb = [int(color[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02X" % round(c * factor) for c in rgb)


def card(path, title, children=(), height=1100):
    """The dimmed backdrop and the centred card of a popup."""
    return [
        node("Dim", full(), [image(DIM)]),
        node("Card", centred(0, 0, 900, height), [image(PAPER)],
             [label("Title", title, 80, rect((0, 1), (1, 1), (0, -90), (0, 140)), PURPLE), *children]),
    ]


def screen(name, kind, path, children, extra_components=(), animated=True, active=False):
    comps = []
    if animated:
        comps.append({"class": "Animator", "controller": "Screen"})
    comps.append(kind)
    comps.extend(extra_components)
    return node(name, full(), comps, children, active)


# ---------------------------------------------------------------- scene 0

def preloader_scene():
    canvas = node("Canvas", full(), [
        {"class": "Canvas", "renderMode": 0},
        {"class": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
    ], [
        node("Background", full(), [image(PURPLE)]),
        label("Title", "Brewlings", 150, centred(0, 300, 1000, 220), PAPER),
        label("Subtitle", "a brewing garden", 60, centred(0, 160, 1000, 100), "#D9C8F0"),
        node("Bar", centred(0, -200, 800, 60), [image(INK)], [
            node("Fill", full(6), [image(ORANGE, type=1, fillMethod=0, fillOrigin=0, fillAmount=0)]),
        ]),
        label("LoadingText", "Loading", 60, rect((0.5, 0.5), (0.5, 0.5), (-150, -320), (500, 100)), PAPER, 3),
    ])
    preloader = {"name": "Preloader", "components": [{
        "class": "Preloader",
        "fill": {"ref": "Canvas/Bar/Fill", "component": "Image"},
        "loadingText": {"ref": "Canvas/LoadingText", "component": "Text"},
    }]}
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
              "components": [{"class": "Camera", "clearFlags": 1, "backgroundColor": PURPLE}]}
    return {"name": "Preloader", "objects": [camera, canvas, preloader]}


# ---------------------------------------------------------------- scene 1

def main_panel():
    p = SAFE + "/Panels/Main"
    me = p
    beastiary_tag = node("NewTag", rect((1, 1), (1, 1), (-10, -10), (150, 70)), [image(ORANGE, raycast=False)],
                         [label("Label", "New!", 40, color=PAPER)], active=False)
    return screen("Main", {
        "class": "UI_Main",
        "gardenButton": {"ref": p + "/Garden"},
        "beastiaryButton": {"ref": p + "/Beastiary"},
        "beastiaryNewTag": {"ref": p + "/Beastiary/NewTag"},
    }, p, [
        label("Title", "Brewlings", 150, rect((0, 1), (1, 1), (0, -300), (0, 240)), PAPER),
        label("Hint", "Brew a creature, grow a garden", 54, rect((0, 1), (1, 1), (0, -450), (0, 90)), "#D9C8F0"),
        button("Play", "Play", p, me, "ClickedStartLevel", centred(0, -60, 620, 200), GREEN, size=90),
        button("LevelSelect", "Levels", p, me, "ClickedLevelSelect", centred(0, -300, 620, 150), INK),
        button("Garden", "Garden", p, me, "ClickedGarden", centred(-170, -500, 300, 150), ORANGE, active=False),
        button("Beastiary", "Beastiary", p, me, "ClickedBeastiary", centred(170, -500, 300, 150), ORANGE,
               size=48, children=[beastiary_tag], active=False),
        button("Settings", "\u2699", p, me, "ClickedSettings", rect((1, 1), (1, 1), (-110, -110), (150, 150)),
               INK, size=90),
    ], animated=True)


def level_select_panel():
    p = SAFE + "/Panels/LevelSelect"
    grid = p + "/Grid"
    entry = grid + "/Entry"
    return screen("LevelSelect", {
        "class": "UI_LevelSelect",
        "lvlElementTemplate": {"ref": entry, "component": "UI_LevelElement"},
    }, p, [
        node("Backdrop", full(), [image(INK)]),
        label("Title", "Levels", 100, rect((0, 1), (1, 1), (0, -200), (0, 160)), PAPER),
        # Between the title and the back button, clear of the banner.
        node("Grid", rect((0, 0), (1, 1), (0, 110), (-120, -940)), [
            {"class": "GridLayoutGroup", "cellSize": [220, 220], "spacing": [40, 40], "constraint": 1,
             "constraintCount": 4, "childAlignment": 1},
        ], [
            node("Entry", rect(), [
                image(PURPLE),
                {"class": "Button", "targetGraphic": {"ref": entry, "component": "Image"}},
                {"class": "ButtonClick"},
                {"class": "UI_LevelElement", "btnText": {"ref": entry + "/Label", "component": "Text"},
                 "btn": {"ref": entry, "component": "Button"}, "wonMark": {"ref": entry + "/Won"}},
            ], [
                # The level's number; under it a gold star once the level is won.
                label("Label", "", 90, rect((0, 0.35), (1, 1), (0, 0), (0, 0)), PAPER),
                node("Won", rect((0, 0), (1, 0.4), (0, 0), (0, 0)), children=[
                    label("Star", "\u2605", 64, color="#FFD54F")], active=False),
            ], active=False),
        ]),
        button("Back", "Back", p, p, "ClickedBack", rect((0.5, 0), (0.5, 0), (0, BANNER_CLEAR + 95), (500, 150)),
               GREY),
    ])


def settings_popup():
    p = SAFE + "/Popups/Settings"
    card_path = p + "/Card"

    def switch(name, caption, method, y):
        row = card_path + "/" + name
        return button(name, "", card_path, p, method, centred(0, y, 700, 150), INK, children=[
            label("Caption", caption, 60, rect((0, 0), (0.7, 1), (0, 0), (0, 0)), PAPER),
            # The box; its tick is shown only while the switch is on.
            node("Icon", rect((1, 0.5), (1, 0.5), (-100, 0), (110, 110)), [image("#FFFFFF", raycast=False)],
                 [label("Tick", "\u2713", 70, color=INK)]),
        ])

    return screen("Settings", {
        "class": "UI_Settings",
        "soundToggleAnim": {"ref": card_path + "/Sound/Icon", "component": "Image"},
        "musicToggleAnim": {"ref": card_path + "/Music/Icon", "component": "Image"},
        "vibrateToggleAnim": {"ref": card_path + "/Vibrate/Icon", "component": "Image"},
        "privacy": {"ref": card_path + "/Privacy"},
        "termsOfUse": {"ref": card_path + "/TermsOfUse"},
    }, p, card(p, "Settings", [
        switch("Sound", "Sound", "ToggleSound", 250),
        switch("Music", "Music", "ToggleMusic", 70),
        switch("Vibrate", "Vibrate", "ToggleVibrate", -110),
        button("Privacy", "Privacy policy", card_path, p, "ClickedPrivacyPolicy", centred(0, -290, 700, 120), GREY,
               size=48),
        button("TermsOfUse", "Terms of use", card_path, p, "ClickedTermsOfUse", centred(0, -290, 700, 120), GREY,
               size=48),
        button("Close", "\u2715", card_path, p, "Close", rect((1, 1), (1, 1), (-80, -80), (120, 120)), ORANGE,
               size=60),
    ]))


def rate_us_popup():
    p = SAFE + "/Popups/RateUs"
    card_path = p + "/Card"
    fun = card_path + "/HavingFun"
    thanks = card_path + "/ThankYou"
    return screen("RateUs", {
        "class": "UI_RateUs",
        "havingFunUI": {"ref": fun},
        "thankYouUI": {"ref": thanks},
    }, p, card(p, "Enjoying it?", [
        node("HavingFun", full(), children=[
            label("Question", "Are you having fun brewing?", 56, centred(0, 200, 800, 200)),
            button("Rate", "Rate us", fun, p, "ClickedRateUd", centred(0, -50, 600, 150), GREEN),
            button("NoThanks", "No thanks", fun, p, "NoThanks", centred(0, -250, 600, 130), GREY, size=48),
        ]),
        node("ThankYou", full(), children=[
            label("Thanks", "Thank you!", 70, centred(0, 150, 800, 200)),
            button("Continue", "Continue", thanks, p, "ClickedContinue", centred(0, -150, 600, 150), GREEN),
        ], active=False),
    ], height=900))


def pause_popup():
    p = SAFE + "/Popups/Pause"
    card_path = p + "/Card"
    return screen("Pause", {"class": "UI_Pause"}, p, card(p, "Paused", [
        button("Close", "\u2715", card_path, p, "Close", rect((1, 1), (1, 1), (-80, -80), (120, 120)), ORANGE,
               size=60),
    ], height=700))


def ingame_panel():
    """The in-level panel. Nothing on it takes touches: the tray and the
    minigames under it must get every press."""
    p = SAFE + "/Panels/Ingame"
    box = p + "/InstructionBox"
    dots = p + "/LevelDots"
    dot = dots + "/Dot"
    steps = p + "/StepDots"

    # A minigame's and the stir's progress: along the top edge, above the level dots, where no close-up
    # puts what the player works on and neither the advert banner nor the hints at the foot reach. The
    # two bars never show together.
    def bar(name, colour):
        return node(name, rect((0.5, 1), (0.5, 1), (0, -50), (700, 50)), [image(INK, raycast=False)], [
            node("Fill", full(6), [image(colour, raycast=False, type=1, fillMethod=0, fillOrigin=0, fillAmount=0)]),
        ])

    def dot_image(name, colour, active):
        return node(name, full(), [image(colour, raycast=False)], active=active)

    return screen("Ingame", {
        "class": "UI_Ingame",
        "lockTemplate": {"ref": p + "/Lock", "component": "Image"},
        "nextPageBtn": {"ref": p + "/NextPage"},
        "prevPageBtn": {"ref": p + "/PrevPage"},
        "instuctions": {"ref": box + "/Text", "component": "Text"},
        "progressDots": [{"ref": steps + "/Step%d" % i} for i in range(3)],
        "ingredientProgressPivot": {"ref": p + "/Progress"},
        "ingredientProgress": {"ref": p + "/Progress/Fill", "component": "Image"},
        "ingredientProgressCauldronPrivot": {"ref": p + "/ProgressCauldron"},
        "ingredientProgressCauldron": {"ref": p + "/ProgressCauldron/Fill", "component": "Image"},
    }, p, [
        node("InstructionBox", rect((0, 1), (1, 1), (0, -330), (-160, 150)), [image(DIM, raycast=False)],
             [label("Text", "", 70, color=PAPER)]),
        node("LevelDots", rect((0.5, 1), (0.5, 1), (0, -150), (480, 80)), [{
            "class": "MainProgressDots",
            "group": {"ref": dots, "component": "RectTransform"},
            "fill": {"ref": dots + "/Line/Fill", "component": "Image"},
            "dotTemplate": {"ref": dot, "component": "MainProgressDotElement"},
            "mergeTitle": {"ref": dots + "/MergeTitle"},
        }], [
            # The merge level's heading in the row's place: three Brewlings become one.
            node("MergeTitle", full(), [image(INK, raycast=False)],
                 [label("Label", "Brewling merge", 44, color=PAPER)], active=False),
            node("Line", rect((0, 0.5), (1, 0.5), (0, 0), (0, 12)), [image(INK, raycast=False)], [
                node("Fill", full(), [image(GREEN, raycast=False, type=1, fillMethod=0, fillOrigin=0,
                                            fillAmount=0)]),
            ]),
            node("Dot", rect((0, 0.5), (0, 0.5), (0, 0), (80, 80)), [{
                "class": "MainProgressDotElement",
                "rt": {"ref": dot, "component": "RectTransform"},
                "text": {"ref": dot + "/Number", "component": "Text"},
                "notReached": {"ref": dot + "/NotReached", "component": "Image"},
                "current": {"ref": dot + "/Current", "component": "Image"},
                "completed": {"ref": dot + "/Completed", "component": "Image"},
                "cauldron": {"ref": dot + "/Cauldron", "component": "Image"},
            }], [
                dot_image("NotReached", GREY, True),
                dot_image("Current", ORANGE, False),
                dot_image("Completed", GREEN, False),
                node("Cauldron", rect((0.5, 0), (0.5, 0), (0, -40), (50, 50)), [image(INK, raycast=False)],
                     [label("Label", "\u2668", 36, color=PAPER)], active=False),
                label("Number", "", 40, color=PAPER),
            ], active=False),
        ]),
        node("StepDots", rect((0.5, 1), (0.5, 1), (0, -450), (300, 60)), children=[
            node("Step%d" % i, centred(-100 + 100 * i, 0, 50, 50), [image(GREEN, raycast=False)], active=False)
            for i in range(3)]),
        bar("Progress", ORANGE),
        bar("ProgressCauldron", GREEN),
        node("Lock", centred(0, 0, 90, 90), [image(INK, raycast=False)], [label("Label", "\u2612", 50,
                                                                                   color=PAPER)], active=False),
        node("NextPage", rect((1, 0.5), (1, 0.5), (-80, 0), (100, 100)), [image(GREY, raycast=False)], active=False),
        node("PrevPage", rect((0, 0.5), (0, 0.5), (80, 0), (100, 100)), [image(GREY, raycast=False)], active=False),
        # The way out of a level, in the top corner, clear of the tray, the cauldron and the wand: the level
        # waits, paused, for Play on the main panel.
        button("Back", "Back", p, p, "ClickedBack", rect((1, 1), (1, 1), (-110, -150), (180, 110)), GREY, size=44),
    ])


def add_more_popup():
    p = SAFE + "/Popups/AddMoreIngredients"
    card_path = p + "/Card"
    return screen("AddMoreIngredients", {"class": "UI_AddMoreIngredients"}, p, card(p, "More ingredients?", [
        label("Question", "Add another ingredient from this group?", 56, centred(0, 100, 800, 200)),
        button("Confirm", "Add more", card_path, p, "Confirm", centred(0, -100, 600, 150), GREEN),
        button("Cancel", "Done", card_path, p, "Cancel", centred(0, -280, 600, 130), GREY, size=48),
    ], height=800))


def placeholder(name, kind, title, cls=None, children=()):
    """A screen whose own content comes with a later part of the game, with a way back.
    cls names the screen's own class when it has one (a screen without behaviour of its own);
    children are added to a panel's own."""
    if kind == "UI_Panel":
        p = SAFE + "/Panels/" + name
        back = button("Back", "Back", p, p, "ClickedBack", rect((0.5, 0), (0.5, 0), (0, BANNER_CLEAR + 95), (500, 150)),
                      GREY)
        return screen(name, {"class": cls or kind}, p, [
            label("Title", title, 80, rect((0, 1), (1, 1), (0, -200), (0, 140)), PAPER),
            back,
        ] + list(children), extra_components=[{"class": "PlaceholderBack"}])
    p = SAFE + "/Popups/" + name
    return screen(name, {"class": cls or kind}, p, card(p, title, [
        button("Close", "\u2715", p + "/Card", p, "Close", rect((1, 1), (1, 1), (-80, -80), (120, 120)), ORANGE,
               size=60),
    ], height=700))


def close_button(card_path, p):
    return button("Close", "\u2715", card_path, p, "Close", rect((1, 1), (1, 1), (-80, -80), (120, 120)), ORANGE,
                  size=60)


def ingredient_purchase_popup():
    """One ingredient for crystals: its icon, its price and the buy button."""
    p = SAFE + "/Popups/IngredientPurchase"
    card_path = p + "/Card"
    return screen("IngredientPurchase", {
        "class": "UI_IngredientPurchase",
        "image": {"ref": card_path + "/Icon", "component": "Image"},
        "text": {"ref": card_path + "/Buy/Label", "component": "Text"},
        "btn": {"ref": card_path + "/Buy", "component": "Button"},
    }, p, card(p, "Ingredient", [
        node("Icon", centred(0, 120, 300, 300), [image("#FFFFFF", raycast=False, preserveAspect=True)]),
        button("Buy", "", card_path, p, None, centred(0, -150, 500, 150), GREEN),
        close_button(card_path, p),
    ], height=800))


def ingredients_overview_popup():
    """Every ingredient that can be won, a lock over those not unlocked yet.
    No screen opens it; it has no member among the popups."""
    p = SAFE + "/Popups/IngredientsOverview"
    card_path = p + "/Card"
    rows = card_path + "/Rows"
    row = rows + "/Row"
    return screen("IngredientsOverview", {
        "class": "UI_IngredientsOverview",
        "elementTemplate": {"ref": row, "component": "IngredientsOverviewElement"},
    }, p, card(p, "Ingredients", [
        node("Rows", rect((0, 0), (1, 1), (0, -60), (-80, -280)), [
            {"class": "GridLayoutGroup", "cellSize": [250, 110], "spacing": [20, 20], "constraint": 1,
             "constraintCount": 3, "childAlignment": 1},
        ], [
            node("Row", rect(), [
                image(PURPLE),
                {"class": "Button", "targetGraphic": {"ref": row, "component": "Image"}},
                {"class": "IngredientsOverviewElement",
                 "bg": {"ref": row, "component": "Image"},
                 "lockOverlay": {"ref": row + "/Lock", "component": "Image"},
                 "text": {"ref": row + "/Name", "component": "Text"}},
            ], [label("Name", "", 36, color=PAPER),
                node("Lock", full(), [image(DIM, raycast=False)], [label("Label", "\u2612", 60, color=PAPER)])],
                active=False),
        ]),
        close_button(card_path, p),
    ], height=1400))


def canvas_particles(name, transform, colour, burst, size, speed, lifetime, extra=None, active=True):
    """A burst of flat specks drawn by the canvas among the screen's graphics."""
    ps = {"class": "ParticleSystem", "canvasSpace": True,
          "main": {"duration": 1.0, "loop": False, "playOnAwake": False, "simulationSpace": 0,
                   "startLifetime": {"constantMin": lifetime, "constantMax": lifetime},
                   "startSpeed": {"constantMin": speed * 0.6, "constantMax": speed},
                   "startSize": {"constantMin": size * 0.7, "constantMax": size},
                   "startColor": {"colorMin": colour, "colorMax": colour}, "maxParticles": 40},
          "emission": {"enabled": True, "rateOverTime": {"constantMin": 0, "constantMax": 0},
                       "bursts": [{"time": 0, "count": {"constantMin": burst, "constantMax": burst}, "cycleCount": 1,
                                   "repeatInterval": 0.1}]},
          "shape": {"enabled": True, "shapeType": 1, "radius": 40}}
    if extra:
        for k, v in extra.items():
            ps.setdefault(k, {}).update(v) if isinstance(v, dict) else ps.update({k: v})
    return node(name, transform, [ps], active=active)


def game_over_popup():
    """The end of a level: the brewed Brewling stands in the scene behind, so
    the middle of the screen stays clear; a drag anywhere turns it."""
    p = SAFE + "/Popups/GameOver"
    win = p + "/WinPivot"
    lose = p + "/LosePivot"
    icons = win + "/Icons"
    counter = p + "/ManaCrystals"
    bottom = GAME_OVER_BUTTONS_Y
    return screen("GameOver", {
        "class": "UI_GameOver",
        "bg": {"ref": p + "/Bg"},
        "winPivot": {"ref": win},
        "losePivot": {"ref": lose},
        "emojiSpeechBubble": {"ref": p + "/EmojiSpeechBubble", "component": "Animator"},
        "brewlingName": {"ref": win + "/Name", "component": "Text"},
        "brewlingTribe": {"ref": win + "/Tribe", "component": "Text"},
        "nextButton": {"ref": win + "/Next", "component": "Button"},
        "crystals2XRVButton": {"ref": win + "/Double", "component": "Button"},
        "gemPfx": {"ref": p + "/GemPfx", "component": "ParticleSystem"},
        "heartPfx": {"ref": p + "/HeartPfx", "component": "ParticleSystem"},
        "manaCrystals": {"ref": counter},
        "ingredientIconTemplate": {"ref": icons + "/Icon", "component": "Image"},
    }, p, [
        # Under everything else, so the buttons take their taps and the rest turns the Brewling.
        node("Spin", full(), [image([0, 0, 0, 0]), {"class": "GameOverBrewlingSpin", "rotationSpeed": 360}]),
        node("Bg", full(), children=[
            node("TopShade", rect((0, 1), (1, 1), (0, -330), (0, 660)), [image([0.17, 0.12, 0.23, 0.55], raycast=False)]),
            node("BottomShade", rect((0, 0), (1, 0), (0, BANNER_CLEAR + 150), (0, 300)),
                 [image([0.17, 0.12, 0.23, 0.55], raycast=False)]),
        ]),
        node("WinPivot", full(), children=[
            label("Title", "Well brewed!", 80, rect((0, 1), (1, 1), (0, -190), (0, 130)), "#FFE08A"),
            label("Name", "", 96, rect((0, 1), (1, 1), (0, -330), (0, 140)), PAPER),
            label("Tribe", "", 56, rect((0, 1), (1, 1), (0, -450), (0, 90)), "#D9C8F0"),
            # Under the names, clear of the Brewling in the middle of the screen.
            node("Icons", rect((0.5, 1), (0.5, 1), (0, -570), (900, 130)), [
                {"class": "HorizontalLayoutGroup", "spacing": 20, "childAlignment": 4, "childControlWidth": False,
                 "childControlHeight": False, "childForceExpandWidth": False, "childForceExpandHeight": False},
            ], [node("Icon", rect(size=(140, 140)), [image("#FFFFFF", raycast=False, preserveAspect=True)],
                     active=False)]),
            button("Double", "x2 <sprite=0>", win, p, "ClickedDoubleCrystals",
                   rect((0.5, 0), (0.5, 0), (-230, bottom), (420, 150)), ORANGE),
            button("Next", "Next", win, p, "ClickedNextLevel", rect((0.5, 0), (0.5, 0), (230, bottom), (420, 150)),
                   GREEN, size=64),
        ]),
        node("LosePivot", full(), children=[
            label("Title", "The brew went flat", 80, rect((0, 1), (1, 1), (0, -250), (0, 140)), PAPER),
            button("Retry", "Try again", lose, p, "ClickedRetry", rect((0.5, 0), (0.5, 0), (0, bottom), (560, 150)),
                   GREEN),
        ], active=False),
        node("ManaCrystals", rect((1, 1), (1, 1), (-200, -110), (340, 110)), [
            text("<sprite=0>0", 64, PAPER),
            {"class": "UI_ManacrystalCollected", "text": {"ref": counter, "component": "Text"},
             "gemsPfx": {"ref": p + "/GemPfx", "component": "ParticleSystem"}},
        ]),
        # The crystals leave the middle of the screen and fly into the counter.
        # Each speck is a crystal like the counter's own.
        canvas_particles("GemPfx", centred(0, 0, 10, 10), "#FFFFFF", 10, 56, 500, 3.0,
                         {"flyIn": {"enabled": True, "target": {"ref": counter, "component": "RectTransform"},
                                    "delay": 0.4, "duration": 0.6},
                          "main": {"playOnAwake": True},
                          "renderer": {"material": "Materials/UI/CrystalFleck"}}, active=False),
        canvas_particles("HeartPfx", centred(0, 150, 10, 10), "#FFFFFF", 8, 60, 300, 1.2,
                         {"main": {"gravityModifier": -60}, "renderer": {"material": "Materials/UI/HeartFleck"}}),
        node("EmojiSpeechBubble", centred(260, 250, 200, 160), [
            {"class": "Animator", "controller": "Screen"}, image(PAPER, raycast=False),
        ], [label("Label", "\u2665", 80, color="#FF7FB0")], active=False),
    ])


# A card's icon slots: the most ingredients a shipped level brews (a body, three colours, three features).
BEASTIARY_SLOTS = 7


def beastiary_popup():
    # The collection: page buttons by ingredient count over a scroll view of
    # recycled cards; the card template is hidden once the cards are made.
    p = SAFE + "/Popups/Beastiary"
    card_path = p + "/Card"
    pages = p + "/PageSelect"
    scroll = card_path + "/Scroll"
    content = scroll + "/Viewport/Content"
    entry = content + "/Entry"
    slots = entry + "/Ingredients"

    def page_button(n, x):
        b = button(str(n), str(n), pages, p, "ClickedSetPage%d" % n, centred(x, 0, 160, 120), INK, size=60)
        b["components"][1]["colors"] = {"normalColor": "#FFFFFF", "selectedColor": "#F0A040"}
        return b

    return screen("Beastiary", {
        "class": "UI_Beastiary",
        "content": {"ref": content, "component": "RectTransform"},
        "elementTemplate": {"ref": entry, "component": "BeastiaryElement"},
        # Three cards and their gaps fit the card's width; a card is tall enough for its name and
        # icons over the miniature.
        "elementSize": [280, 390], "spacing": 40,
    }, p, [
        node("Dim", full(), [image(DIM)]),
        # Clear of the banner along the bottom edge.
        node("Card", centred(0, 150, 1060, 1400), [image(PAPER)], [
            label("Title", "Beastiary", 80, rect((0, 1), (1, 1), (0, -80), (0, 130)), PURPLE),
            node("Scroll", rect((0, 0), (1, 1), (0, -120), (-40, -400)), [
                image([0, 0, 0, 0.06]),
                {"class": "ScrollRect", "content": {"ref": content, "component": "RectTransform"},
                 "viewport": {"ref": scroll + "/Viewport", "component": "RectTransform"}, "horizontal": False},
            ], [
                node("Viewport", full(), [{"class": "RectMask2D"}], [
                    # Laid out from its top-left corner, the way the cards are placed.
                    node("Content", rect((0, 1), (1, 1), (0, 0), (0, 1100), (0, 1)), children=[
                        node("Entry", rect((0, 1), (0, 1), (0, 0), (280, 390)), [
                            image(PURPLE, raycast=False),
                            {"class": "BeastiaryElement", "img": {"ref": entry, "component": "Image"},
                             "ingredients": [{"ref": slots + "/Slot%d" % i, "component": "Image"}
                                             for i in range(BEASTIARY_SLOTS)],
                             "newTag": {"ref": entry + "/NewTag"},
                             "brewlingName": {"ref": entry + "/Name", "component": "Text"}},
                        ], [
                            node("Ingredients", rect((0, 1), (1, 1), (0, -78), (-20, 50)), [
                                {"class": "HorizontalLayoutGroup", "spacing": 2, "childAlignment": 4,
                                 "childControlWidth": False, "childControlHeight": False,
                                 "childForceExpandWidth": False, "childForceExpandHeight": False},
                            ], [node("Slot%d" % i, rect(size=(34, 34)),
                                     [image("#FFFFFF", raycast=False, preserveAspect=True)], active=False)
                                for i in range(BEASTIARY_SLOTS)]),
                            # The name heads the card, above the icons: the miniature stands from
                            # below the card's foot up to under the icons, and a name over it would
                            # hide the creature it names.
                            label("Name", "???", 30, rect((0, 1), (1, 1), (0, -26), (-16, 44)), PAPER),
                            # On the card's top edge, clear of the name and of the miniature.
                            node("NewTag", rect((1, 1), (1, 1), (-46, 18), (100, 40)), [image(ORANGE, raycast=False)],
                                 [label("Label", "New!", 28, color=PAPER)], active=False),
                        ], active=False),
                    ]),
                ]),
            ]),
            close_button(card_path, p),
        ]),
        # Above the cards: one button per ingredient count.
        node("PageSelect", centred(0, 620, 800, 130), children=[
            page_button(n, -285 + 190 * i) for i, n in enumerate(range(2, 6))]),
    ])


def cauldron_reward_popup():
    # The new cauldron turns slowly on its pivot inside the card; collect puts it in the level.
    p = SAFE + "/Popups/CauldronReward"
    card_path = p + "/Card"
    return screen("CauldronReward", {
        "class": "UI_CauldronReward",
        "cauldronPivot": {"ref": card_path + "/CauldronPivot", "component": "RectTransform"},
    }, p, card(p, "New cauldron!", [
        # The cauldron stands on its pivot, 6.6 units tall and 8 across: 50 reference pixels a unit
        # put it between the title and Collect.
        dict(node("CauldronPivot", centred(0, -190, 10, 10)), scale=50, rotation=[12, 25, 0]),
        button("Collect", "Collect", card_path, p, "ClickedCollect", centred(0, -330, 560, 150), GREEN),
    ], height=1000))


RARITY_BADGES = [("Common", "#8C8496"), ("Rare", "#2F80ED"), ("Epic", "#9B51E0"), ("Mythical", "#E08A2E")]


def chest_reward_popup():
    """The chest opening: a flat chest whose lid lifts ("Opening Chest" of the
    ChestReward animator), the prizes as 3D copies over their pivots, the
    rarity badge of the prize, and the collect and main menu buttons."""
    p = SAFE + "/Popups/ChestReward"
    card_path = p + "/Card"
    chest = card_path + "/Chest"
    prizes = card_path + "/Prizes"
    badges = card_path + "/Rarity"
    pivots = []
    for i, x in enumerate((0, -250, 250)):
        pivot = node("Pivot%d" % i, centred(x, 0, 10, 10))
        # Models under the screen canvas stand in its units: one unit of an
        # ingredient's model is this many reference pixels across. The tallest
        # prize (the mandrake, about three units) still ends below the rarity
        # badge, and none reaches down into the opened lid.
        pivot["scale"] = 115
        pivots.append(pivot)
    return screen("ChestReward", {
        "class": "UI_ChestReward",
        "chestAnimator": {"ref": chest, "component": "Animator"},
        "rewardPivots": [{"ref": prizes + "/Pivot%d" % i, "component": "RectTransform"} for i in range(3)],
        "openButton": {"ref": card_path + "/Open"},
        "collectButton": {"ref": card_path + "/Collect"},
        "mainMenuButton": {"ref": card_path + "/MainMenu"},
        "rarity": {"ref": badges},
    }, p, card(p, "Chest", [
        node("Rarity", centred(0, 435, 400, 80), children=[
            node(n, full(), [image(c, raycast=False)], [label("Label", n.upper(), 48, color=PAPER)], active=False)
            for n, c in RARITY_BADGES], active=False),
        # A low chest above Collect, so the prize between its lifted lid and the badge has room.
        # Planks of wood bound by iron straps with gold corners, a gold hasp and keyhole at the front, and
        # a domed lid with its own straps and rim: it reads as a treasure chest, not as two boards.
        node("Chest", centred(0, -150, 420, 240), [{"class": "Animator", "controller": "ChestReward"}], [
            node("Body", centred(0, -40, 380, 120), [image("#8B5A2B", raycast=False)], [
                node("Plank", centred(0, 20, 380, 4), [image("#5D3A1A", raycast=False)]),
                node("PlankLow", centred(0, -20, 380, 4), [image("#5D3A1A", raycast=False)]),
                node("Foot", centred(0, -54, 380, 12), [image("#4E342E", raycast=False)]),
                node("StrapLeft", centred(-120, 0, 26, 120), [image("#455A64", raycast=False)]),
                node("StrapRight", centred(120, 0, 26, 120), [image("#455A64", raycast=False)]),
                node("CornerLeft", centred(-178, 48, 24, 24), [image("#F2C94C", raycast=False)]),
                node("CornerRight", centred(178, 48, 24, 24), [image("#F2C94C", raycast=False)]),
                node("CornerLowLeft", centred(-178, -48, 24, 24), [image("#F2C94C", raycast=False)]),
                node("CornerLowRight", centred(178, -48, 24, 24), [image("#F2C94C", raycast=False)]),
                node("Band", centred(0, 22, 64, 76), [image("#F2C94C", raycast=False)], [
                    node("Keyhole", centred(0, 4, 16, 16), [image("#3E2723", raycast=False)]),
                    node("KeySlot", centred(0, -12, 7, 20), [image("#3E2723", raycast=False)])]),
            ]),
            node("Lid", centred(0, 50, 400, 80), [image("#A0522D", raycast=False)], [
                node("Dome", centred(0, 48, 360, 22), [image("#A0522D", raycast=False)]),
                node("DomeTop", centred(0, 64, 300, 14), [image("#A0522D", raycast=False)]),
                node("Rim", centred(0, -36, 400, 10), [image("#F2C94C", raycast=False)]),
                node("StrapLeft", centred(-120, 10, 26, 110), [image("#455A64", raycast=False)]),
                node("StrapRight", centred(120, 10, 26, 110), [image("#455A64", raycast=False)]),
                node("Hasp", centred(0, -22, 40, 36), [image("#F2C94C", raycast=False)]),
            ]),
        ]),
        node("Prizes", centred(0, 24, 800, 200), children=pivots),
        button("Open", "Open", card_path, p, "ClickOpenChest", centred(0, -380, 600, 150), GREEN),
        button("Collect", "Collect", card_path, p, "ClickedCollect", centred(0, -330, 600, 150), GREEN,
               active=False),
        button("MainMenu", "Main menu", card_path, p, "MainMenu", centred(0, -500, 600, 120), GREY, size=48,
               active=False),
    ], height=1300))


def chest_animator():
    opening = {"length": 0.5, "loop": False, "curves": [
        {"path": "Lid", "property": "localPosition.y", "interpolation": "smooth", "keys": [[0, 50], [0.5, 110]]},
        {"path": "Lid", "property": "localScale.y", "interpolation": "smooth", "keys": [[0, 1], [0.5, 0.45]]},
    ]}
    return {"clips": {"Opening Chest": opening}, "defaultState": "Idle",
            "states": [{"name": "Idle"}, {"name": "Opening Chest", "clip": "Opening Chest"}]}


POPUPS = ["Settings", "Pause", "GameOver", "Revive", "ReviveCountDown", "ChestReward", "CauldronReward",
          "PurchaseBuilding", "AddMoreIngredients", "IngredientPurchase", "BuildingProcessReward", "Beastiary",
          "RateUs"]
PANELS = ["Main", "Ingame", "LevelSelect", "Skins", "Garden"]
TITLES = {"Ingame": "", "Skins": "Skins", "Garden": "Garden", "GameOver": "Well brewed!", "Revive": "Revive?",
          "ReviveCountDown": "Revive?", "ChestReward": "Chest", "CauldronReward": "New cauldron!",
          "PurchaseBuilding": "Build", "AddMoreIngredients": "More ingredients", "IngredientPurchase": "Ingredient",
          "BuildingProcessReward": "Reward", "Beastiary": "Beastiary"}


def tutorials_overlay():
    p = SAFE + "/Hints/Tutorials"
    # Each minigame's hint names the gesture that plays it; where the finger must move, a gold arrow
    # shows which way.
    def arrow(glyph):
        return "<color=#F2C94C>" + glyph + "</color>"
    hints = [("DropInIngredient", 0, "Drag an ingredient into the cauldron"), ("Mix", 1, "Swipe round to stir"),
             ("TapWand", 2, "Tap the wand"), ("Garden", 3, "Drag a Brewling up " + arrow("\u2191") + " into the garden"),
             ("OpenDroppedChest", 4, "Tap the chest"),
             ("PourLiquid", 5, "Drag the bottle up " + arrow("\u2191") + " over the cauldron, hold to pour"),
             ("MortarAndPestle", 6, "Hold a finger down to pound"), ("RotateBrewling", 7, "Drag to turn your Brewling"),
             ("WandHold", 8, "Hold the wand"),
             ("MeltIngredient", 9, "Drag the pot down " + arrow("\u2193") + " onto the burner, hold it there"),
             ("GrateIngredient", 10, "Rub side to side " + arrow("\u2194") + " over the grater"),
             ("ScoopIngredient", 11, "Swipe down " + arrow("\u2193") + " to scoop"),
             ("CutIngredient", 12, "Hold and slide " + arrow("\u2194") + " to chop along it")]
    names = ["dropInIngredient", "mix", "tapWand", "garden", "openDroppedChest", "pourLiquid", "mortarAndPestle",
             "RotateBrewling", "WandHold", "meltIngredient", "grateIngredient", "scoopIngredient", "cutIngredient"]
    # Hints lie under the popups and clear of every button. The Brewling's hint shows with the game-over
    # popup: it stands just above the popup's buttons, clear of them; the garden's hang from the top, just
    # under the lowest of the buttons pinned there (SPEED UP), above the card strip and the Back button and
    # clear of the middle of the garden, where the camera shows what it focuses; the level's sit at the
    # foot of the level's screen.
    heights = {"RotateBrewling": GAME_OVER_BUTTONS_Y + 75 + 20 + 90}
    from_top = {"Garden": -(430 + 65 + 20 + 90), "OpenDroppedChest": -(430 + 65 + 20 + 90)}

    def place(n):
        if n == "Garden":
            # The drag hint stands right on top of the cards it names, clear of the screen's edges, where
            # the pointers to sites out of view line up; the garden's panels keep off it.
            return rect((0, 0), (1, 0), (0, BANNER_CLEAR + 180 + CARD_H + 40 + 15 + 60), (-320, 120))
        if n in from_top:
            return rect((0, 1), (1, 1), (0, from_top[n]), (-120, 180))
        return rect((0, 0), (1, 0), (0, heights.get(n, 420)), (-120, 180))
    children = [node(n, place(n), [image([0, 0, 0, 0.55], raycast=False)],
                     [label("Label", t, 44 if n == "Garden" else 56, color=PAPER)], active=False)
                for n, _, t in hints]
    tutorials = [{"name": names[i], "tutorialId": i, "tutorial": {"ref": p + "/" + n}} for n, i, _ in hints]
    # The merge level's hint names what its tray holds; it stands where the others do, under the merge
    # shot's tray.
    children.append(node("DropInBrewling", rect((0, 0), (1, 0), (0, 420), (-120, 180)),
                         [image([0, 0, 0, 0.55], raycast=False)],
                         [label("Label", "Drag a Brewling into the cauldron", 56, color=PAPER)], active=False))
    tutorials.append({"name": "dropInBrewling", "tutorialId": 13, "tutorial": {"ref": p + "/DropInBrewling"}})
    return node("Tutorials", full(), [{"class": "UI_Tutorial", "tutorials": tutorials}], children)


def fade_overlay():
    p = SAFE + "/Overlays/FadeToBlack"
    return node("FadeToBlack", full(), [{"class": "UI_FadeToBlack",
                                         "fadeOverlay": {"ref": p + "/Overlay", "component": "Image"}}],
                [node("Overlay", full(), [image([0, 0, 0, 0])])])


def generic_alert():
    p = SAFE + "/Alert"
    card_path = p + "/Card"
    return node("Alert", full(), [
        {"class": "Animator", "controller": "Screen"},
        {"class": "UI_GenericAlert",
         "title": {"ref": card_path + "/Title", "component": "Text"},
         "body": {"ref": card_path + "/Body", "component": "Text"},
         "btn1": {"ref": card_path + "/Button1", "component": "Button"},
         "btn2": {"ref": card_path + "/Button2", "component": "Button"},
         "btn3": {"ref": card_path + "/Button3", "component": "Button"},
         "closeBtn": {"ref": card_path + "/Close", "component": "Button"},
         "fadeBtn": {"ref": p + "/Dim", "component": "Button"},
         "btn1Text": {"ref": card_path + "/Button1/Label", "component": "Text"},
         "btn2Text": {"ref": card_path + "/Button2/Label", "component": "Text"},
         "btn3Text": {"ref": card_path + "/Button3/Label", "component": "Text"}},
    ], [
        node("Dim", full(), [image(DIM), {"class": "Button", "transition": 0}]),
        node("Card", centred(0, 0, 900, 1000), [image(PAPER)], [
            label("Title", "", 70, rect((0, 1), (1, 1), (0, -90), (0, 140)), PURPLE),
            label("Body", "", 50, centred(0, 150, 780, 300)),
            button("Button1", "", card_path, p, None, centred(0, -100, 600, 120), GREEN, size=48),
            button("Button2", "", card_path, p, None, centred(0, -240, 600, 120), PURPLE, size=48),
            button("Button3", "", card_path, p, None, centred(0, -380, 600, 120), GREY, size=48),
            button("Close", "\u2715", card_path, p, None, rect((1, 1), (1, 1), (-80, -80), (120, 120)), ORANGE,
                   size=60),
        ]),
    ], active=False)


def debug_menu():
    p = SAFE + "/DebugMenu"
    btn = p + "/ButtonTemplate"
    inp = p + "/Column/InputTemplate"
    return node("DebugMenu", rect((0, 1), (0, 1), (20, -20), (560, 1500), (0, 1)), [
        # Its own group, so hiding the whole screen from the menu leaves the menu.
        {"class": "CanvasGroup", "ignoreParentGroups": True},
        {"class": "VerticalLayoutGroup", "spacing": 10, "childControlWidth": True, "childControlHeight": False,
         "childForceExpandWidth": True, "childForceExpandHeight": False},
        {"class": "DebugMenu",
         "debugInputTemplate": {"ref": inp, "component": "DebugInput"},
         "debugButtonTemplate": {"ref": btn, "component": "DebugButton"}},
    ], [
        node("ButtonTemplate", rect(size=(560, 90)), [
            image([0.1, 0.1, 0.1, 0.8]),
            {"class": "Button", "targetGraphic": {"ref": btn, "component": "Image"}},
            {"class": "DebugButton", "title": {"ref": btn + "/Title", "component": "Text"},
             "button": {"ref": btn, "component": "Button"}},
        ], [label("Title", "", 34, color="#FFFFFF")], active=False),
        node("Column", rect(size=(560, 420)), [
            {"class": "VerticalLayoutGroup", "spacing": 6, "childControlWidth": True, "childControlHeight": False,
             "childForceExpandWidth": True, "childForceExpandHeight": False},
        ], [
            node("InputTemplate", rect(size=(560, 90)), [
                image([0.1, 0.1, 0.1, 0.8]),
                {"class": "InputField", "textComponent": {"ref": inp + "/Value", "component": "Text"}},
                {"class": "DebugInput", "inputField": {"ref": inp, "component": "InputField"},
                 "titleText": {"ref": inp + "/Title", "component": "Text"}},
            ], [
                label("Title", "", 32, rect((0, 0), (0.6, 1)), "#FFFFFF", 3),
                label("Value", "", 36, rect((0.6, 0), (1, 1)), "#FFE08A", 3),
            ], active=False),
        ]),
    ])


def garden_pointers():
    """The garden screen's off-screen pointers: an inactive pointer template the
    manager pools, an arrow that turns toward the target and the target's icon."""
    p = SAFE + "/Panels/Garden/TargetArrows"
    pointer = node("Pointer", centred(0, 0, 120, 120), [
        {"class": "GardenTargetArrow", "rotatePivot": {"ref": p + "/Pointer/Pivot", "component": "RectTransform"},
         "targetImage": {"ref": p + "/Pointer/Icon", "component": "Image"},
         "manaImage": "Sprites/WorldText/Crystal", "giftImage": "Sprites/WorldText/Gift",
         "gemRocksimage": ["Sprites/WorldText/GemBlue", "Sprites/WorldText/GemGreen", "Sprites/WorldText/GemPurple"]},
        image("#FFFFFFE6"),
    ], [
        node("Pivot", centred(0, 0, 0, 0), [], [
            node("Tip", centred(75, 0, 40, 40), [image(ORANGE, raycast=False)]),
        ]),
        node("Icon", centred(0, 0, 84, 84), [image("#FFFFFF", raycast=False)]),
    ], active=False)
    # Inset from the screen's edges and clear of the banner, so a pointer is never cut off.
    return node("TargetArrows", rect((0, 0), (1, 1), (0, BANNER_CLEAR / 2), (-160, -BANNER_CLEAR - 160)), [
        {"class": "GardenTargetArrows", "template": {"ref": p + "/Pointer", "component": "GardenTargetArrow"}},
    ], [pointer])


CARD_W, CARD_H = 190, 250


def garden_card(strip):
    """The inactive card the strip copies: a portrait, the name and a "new" tag."""
    c = strip + "/Content/Card"
    return node("Card", rect((0, 0.5), (0, 0.5), (0, 0), (CARD_W, CARD_H)), [
        image(PAPER),
        {"class": "BrewlingElement", "brewlingName": {"ref": c + "/Name", "component": "Text"},
         "brewlingImg": {"ref": c + "/Portrait", "component": "Image"}, "newTag": {"ref": c + "/NewTag"}},
    ], [
        node("Portrait", centred(0, 25, 170, 170), [image("#FFFFFF", raycast=False, preserveAspect=True)]),
        label("Name", "", 28, rect((0, 0), (1, 0), (0, 35), (0, 60)), INK),
        # Standing on the portrait's top edge, over the card's own top margin and
        # into the strip's padding: the portrait it marks shows whole.
        node("NewTag", rect((1, 1), (1, 1), (-40, 1), (80, 32)), [image(ORANGE, raycast=False)],
             [label("Label", "New!", 24, color=PAPER)]),
    ], active=False)


def garden_panel():
    """The garden screen. Only its buttons, counters and card strip take
    touches: presses anywhere else reach the garden under it."""
    p = SAFE + "/Panels/Garden"
    strip = p + "/Cards"
    counter = p + "/Crystals"
    back = button("Back", "Back", p, p, "ClickedBackToMain",
                  rect((0.5, 0), (0.5, 0), (0, BANNER_CLEAR + 95), (500, 150)), GREY,
                  extra=[{"class": "Animator", "controller": "GardenBack"}])
    # Inside the button's right edge: the button ends 30 units from the screen's.
    beastiary_tag = node("NewTag", rect((1, 1), (1, 1), (-85, -10), (150, 70)), [image(ORANGE, raycast=False)],
                         [label("Label", "New!", 40, color=PAPER)], active=False)
    # The crystals fly from where a reward was paid to the counter, drawn on the canvas.
    fly_in = node("CrystalFlyIn", centred(0, 0, 10, 10), [{
        "class": "ParticleSystem", "canvasSpace": True,
        "main": {"duration": 0.3, "loop": False, "playOnAwake": False,
                 "startLifetime": {"constantMin": 2, "constantMax": 2},
                 "startSpeed": {"constantMin": 250, "constantMax": 500},
                 "startSize": {"constantMin": 40, "constantMax": 60},
                 "startColor": {"mode": 1, "colorMin": "#5EE6F2", "colorMax": "#FFFFFF"}, "maxParticles": 20},
        "emission": {"enabled": True, "rateOverTime": {"constantMin": 0, "constantMax": 0},
                     "bursts": [{"time": 0, "count": {"constantMin": 10, "constantMax": 10}, "cycleCount": 1,
                                 "repeatInterval": 0.1}]},
        "shape": {"enabled": True, "shapeType": 1, "radius": 30},
        "flyIn": {"enabled": True, "target": {"ref": counter, "component": "RectTransform"}, "delay": 0.25,
                  "duration": 0.45}}])
    return screen("Garden", {
        "class": "UI_Garden",
        "scrollGroup": {"ref": strip + "/Content", "component": "HorizontalLayoutGroup"},
        "gardenProgressBarTemplate": {"ref": p + "/ProgressBarTemplate", "component": "GardenProgressBar"},
        "targetArrows": {"ref": p + "/TargetArrows", "component": "GardenTargetArrows"},
        "brewlingElementTemplate": {"ref": strip + "/Content/Card", "component": "BrewlingElement"},
        "backButton": {"ref": p + "/Back", "component": "Animator"},
        "ManaCrystalCollectPfx": {"ref": counter, "component": "UI_ManacrystalCollected"},
        "increaseWorkerSpeedBtn": {"ref": p + "/SpeedUp", "component": "Button"},
        "increaseWorkerSpeedBtnTxt": {"ref": p + "/SpeedUp/Label", "component": "Text"},
        "beastiaryNewTag": {"ref": p + "/Beastiary/NewTag"},
        "newWorldButton": {"ref": p + "/World"},
    }, p, [
        garden_pointers(),
        # Counters, top left: crystals, then rock and wood.
        node("CrystalsBack", rect((0, 1), (0, 1), (210, -110), (360, 120)), [image(DIM, raycast=False)]),
        node("Crystals", rect((0, 1), (0, 1), (210, -110), (360, 120)), [
            text("<sprite=0>0", 64, PAPER),
            {"class": "TextDataDisplayer", "values": [3], "formattingText": "<sprite=0>{0}"},
            {"class": "UI_ManacrystalCollected", "text": {"ref": counter, "component": "Text"},
             "gemsPfx": {"ref": p + "/CrystalFlyIn", "component": "ParticleSystem"}},
        ]),
        node("Stock", rect((0, 1), (0, 1), (210, -300), (360, 220)), [image(DIM, raycast=False)], [
            node("Text", full(), [text("0<sprite=6>\n0<sprite=2>", 60, PAPER),
                                  {"class": "GardenInventory", "text": {"ref": p + "/Stock/Text", "component": "Text"}}]),
        ]),
        # Buttons, top right: the Beastiary, the other world, the work-speed video.
        button("Beastiary", "Beastiary", p, p, "ClickedBeastiary", rect((1, 1), (1, 1), (-200, -110), (340, 130)),
               ORANGE, size=48, children=[beastiary_tag]),
        # Dark like the main panel's Levels: it stands over the purple sky.
        button("World", "Other world", p, p, "ClickedToggleWorld", rect((1, 1), (1, 1), (-200, -270), (340, 130)),
               INK, size=46),
        button("SpeedUp", "SPEED UP", p, p, "ClickedIncreaseWorkerSpeed",
               rect((1, 1), (1, 1), (-200, -430), (340, 130)), GREEN, size=46, greyed=SLATE),
        # The card strip, above the back button: drag a card up into the garden.
        # Its pivot is its bottom edge: a carried Brewling let go in its lower
        # three quarters goes back onto the bar.
        node("Cards", rect((0, 0), (1, 0), (0, BANNER_CLEAR + 180), (-40, CARD_H + 40), (0.5, 0)), [
            image(DIM),
            {"class": "RectMask2D"},
            {"class": "ScrollRect", "content": {"ref": strip + "/Content", "component": "RectTransform"},
             "horizontal": True, "vertical": False, "movementType": 2},
        ], [
            # From the strip's left edge; the garden screen sets its width to
            # hold every card, so it scrolls sideways. The card handler sits
            # here, under the scroll view: a press on a card reaches it first,
            # and it hands sideways drags on to the scroll view.
            node("Content", rect((0, 0), (0, 1), (0, 0), (0, 0), (0, 0.5)), [
                {"class": "HorizontalLayoutGroup", "spacing": 16, "childAlignment": 4, "childScaleWidth": True,
                 "padding": {"left": 20, "right": 20, "top": 20, "bottom": 20}},
                {"class": "BrewlingBar"}],
                 [garden_card(strip)]),
        ], active=False),
        node("ProgressBarTemplate", centred(0, 0, 260, 90), [
            {"class": "GardenProgressBar", "text": {"ref": p + "/ProgressBarTemplate/Caption", "component": "Text"},
             "fillImage": {"ref": p + "/ProgressBarTemplate/Back/Fill", "component": "Image"}}], [
            label("Caption", "", 30, rect((0, 0.55), (1, 1)), PAPER),
            node("Back", rect((0, 0), (1, 0.5)), [image(INK, raycast=False)], [
                node("Fill", full(4), [image(GREEN, raycast=False, type=1, fillMethod=0, fillOrigin=0,
                                              fillAmount=0)])]),
        ], active=False),
        fly_in,
        back,
    ])


def garden_back_animator():
    """The garden's back button pulses while the garden has nothing left to point at."""
    pulse = {"length": 1.2, "loop": True, "curves": [
        {"path": "", "property": "localScale.x", "interpolation": "smooth", "keys": [[0, 1], [0.6, 1.08], [1.2, 1]]},
        {"path": "", "property": "localScale.y", "interpolation": "smooth", "keys": [[0, 1], [0.6, 1.08], [1.2, 1]]},
    ]}
    rest = {"length": 0.1, "loop": False, "curves": [
        {"path": "", "property": "localScale.x", "keys": [[0, 1], [0.1, 1]]},
        {"path": "", "property": "localScale.y", "keys": [[0, 1], [0.1, 1]]},
    ]}
    return {
        "parameters": [{"name": "NoTasks", "type": "bool"}],
        "clips": {"Rest": rest, "NoTasks": pulse},
        "defaultState": "Rest",
        "states": [
            {"name": "Rest", "clip": "Rest", "transitions": [{"to": "NoTasks", "conditions": [{"if": "NoTasks"}]}]},
            {"name": "NoTasks", "clip": "NoTasks", "transitions": [{"to": "Rest", "conditions": [{"ifNot": "NoTasks"}]}]},
        ],
    }


def building_reward_popup():
    """The ingredient a building's claim won: a still 3D copy in the middle, the
    badge of its rarity under it and the claim button."""
    p = SAFE + "/Popups/BuildingProcessReward"
    card_path = p + "/Card"
    # Ingredient models are a few units across; the pivot scales them to canvas units.
    # Just over the badge, and small enough that the tallest prize stays under the title.
    pivot = node("IngredientPivot", centred(0, -100, 10, 10))
    pivot["scale"] = 150
    badges = [("Common", GREY), ("Rare", "#3D7DD8"), ("Epic", "#9B51E0"), ("Mythical", ORANGE)]
    return screen("BuildingProcessReward", {
        "class": "UI_BuildingProcessReward",
        "ingredientPivot": {"ref": card_path + "/IngredientPivot", "component": "RectTransform"},
        "rarity": {"ref": card_path + "/Rarity"},
        # What the popup shows when opened without a claim.
        "unlockedIngredient": "FoxTuft",
    }, p, card(p, "New ingredient!", [
        pivot,
        node("Rarity", centred(0, -200, 360, 90), children=[
            node(n, full(), [image(c, raycast=False)], [label("Label", n, 48, color=PAPER)], active=False)
            for n, c in badges]),
        button("Claim", "Claim", card_path, p, "Claim", centred(0, -380, 560, 150), GREEN, size=64),
    ], height=1100))


def purchase_building_popup():
    """A building's price in rock and wood, with build and cancel."""
    p = SAFE + "/Popups/PurchaseBuilding"
    card_path = p + "/Card"
    return screen("PurchaseBuilding", {
        "class": "UI_PurchaseBuilding",
        "rockPrice": {"ref": card_path + "/Rock/Price", "component": "Text"},
        "woodPrice": {"ref": card_path + "/Wood/Price", "component": "Text"},
    }, p, card(p, "Build", [
        node("Rock", centred(0, 150, 600, 110), children=[
            label("Name", "Rock", 56, rect((0, 0), (0.6, 1)), GREY),
            label("Price", "0", 64, rect((0.6, 0), (1, 1)))]),
        node("Wood", centred(0, 20, 600, 110), children=[
            label("Name", "Wood", 56, rect((0, 0), (0.6, 1)), "#8A5A2B"),
            label("Price", "0", 64, rect((0.6, 0), (1, 1)))]),
        button("Confirm", "Build", card_path, p, "ClickedPurchase", centred(0, -160, 600, 150), GREEN),
        button("Cancel", "Cancel", card_path, p, "ClickedCancel", centred(0, -330, 600, 130), GREY, size=48),
    ], height=900))


def game_canvas():
    panels = [main_panel(), ingame_panel(),
              level_select_panel(), placeholder("Skins", "UI_Panel", "Skins", "UI_Skins"),
              garden_panel()]
    popup_builders = {"Settings": settings_popup, "Pause": pause_popup, "RateUs": rate_us_popup,
                      "AddMoreIngredients": add_more_popup, "IngredientPurchase": ingredient_purchase_popup,
                      "GameOver": game_over_popup, "Beastiary": beastiary_popup,
                      "CauldronReward": cauldron_reward_popup,
                      "BuildingProcessReward": building_reward_popup, "PurchaseBuilding": purchase_building_popup,
                      "ChestReward": chest_reward_popup,
                      "Revive": lambda: placeholder("Revive", "UI_Popup", TITLES["Revive"], "UI_Revive")}
    popups = [popup_builders[n]() if n in popup_builders else placeholder(n, "UI_Popup", TITLES[n]) for n in POPUPS]
    # Reached only through scene wiring, not by the screen controller.
    popups.append(ingredients_overview_popup())
    controller = {
        "class": "CanvasController",
        "panels": [{"ref": SAFE + "/Panels/" + n} for n in PANELS],
        "popups": [{"ref": SAFE + "/Popups/" + n} for n in POPUPS],
        "overlays": [{"ref": SAFE + "/Hints/Tutorials"}, {"ref": SAFE + "/Overlays/FadeToBlack"}],
        "alert": {"ref": SAFE + "/Alert", "component": "UI_GenericAlert"},
        "loading": {"ref": SAFE + "/Loading"},
        "interactionBlocker": {"ref": SAFE + "/InteractionBlocker"},
        "canvas": {"ref": CANVAS, "component": "Canvas"},
        "narrowViewScaler": {"ref": SAFE, "component": "RectTransform"},
    }
    return node(CANVAS, full(), [
        {"class": "Canvas", "renderMode": 0},
        {"class": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
        controller,
    ], [
        node("Backdrop", full(), [image(PURPLE, raycast=False)]),
        node("SafeArea", full(), children=[
            node("Panels", full(), children=panels),
            # The hints, over the panels they explain and under every popup.
            node("Hints", full(), children=[tutorials_overlay()]),
            node("Popups", full(), children=popups),
            node("Overlays", full(), children=[fade_overlay()]),
            generic_alert(),
            node("Loading", full(), [image(DIM)], [label("Label", "Loading...", 70, color=PAPER)], active=False),
            node("InteractionBlocker", full(), [{"class": "NoImage"}], active=False),
            debug_menu(),
        ]),
    ])


# The level's table stands in front of a cauldron 6.6 high and nearly 4 in radius (centre z 0.6), the tray
# at z -5.4; bottles and vials hover up to 11 high over the pot. Each shot keeps in view what its step is
# played with, clear of the in-level panel's header and instruction boxes.
# "End" frames the brewed Brewling on its stand in the band the game-over popup leaves clear.
# "Merge" shows the tray's Brewlings above the merge hint and the pot's mouth at the carrying height (9)
# under the instruction box, so the finger carrying a Brewling over the pot stays clear of the header.
SHOTS = [("Start", [0, 16, -27], [24, 0, 0]), ("End", [0, 10.5, -19], [1.75, 0, 0]),
         ("CauldronSmoke", [0, 13, -10], [45, 0, 0]), ("Table", [0, 9, -15.5], [38, 0, 0]),
         ("Melt", [0, 7.5, -15], [20, 0, 0]), ("Grating", [0, 16, -14], [35, 0, 0]),
         ("Mixing", [0, 15, -8], [58, 0, 0]), ("Garden", [0, 20, -20], [45, 0, 0]),
         ("Merge", [0, 15, -29], [22, 0, 0])]


# The portrait studio's camera: where it stands and how it is turned. It
# looks at the Brewling's middle from in front, turned round to the
# Brewling's left and a little from above, so a tail that sweeps out behind
# shows beside the body instead of hidden by it; the sun comes from that side.
# Only the turn holds for the picture: the studio slides the camera along its
# own axes to frame each Brewling, whatever its size.
STUDIO_LOOK_AT = (0.0, 0.68, 0.0)
STUDIO_DISTANCE = 2.9
STUDIO_YAW = 40.0
STUDIO_PITCH = 12.0


def studio_camera():
    yaw, pitch = math.radians(STUDIO_YAW), math.radians(STUDIO_PITCH)
    cx, cy, cz = STUDIO_LOOK_AT
    d = STUDIO_DISTANCE
    position = [round(cx + d * math.sin(yaw) * math.cos(pitch), 4), round(cy + d * math.sin(pitch), 4),
                round(cz - d * math.cos(yaw) * math.cos(pitch), 4)]
    return position, [STUDIO_PITCH, -STUDIO_YAW, 0]


STUDIO_CAMERA = studio_camera()


def game_scene():
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": SHOTS[0][1], "rotation": SHOTS[0][2],
              "components": [{"class": "Camera", "clearFlags": 1, "backgroundColor": PURPLE, "fieldOfView": 50}]}
    light = {"name": "Directional Light", "rotation": [50, -30, 0],
             "components": [{"class": "Light", "type": 0, "intensity": 1.0}]}
    shots = {"name": "CameraPositions", "components": [{
        "class": "CameraPositions",
        "cams": [{"position": i, "cam": {"ref": "CameraPositions/" + n, "component": "Camera"}}
                 for i, (n, _, _) in enumerate(SHOTS)],
    }], "children": [{"name": n, "position": pos, "rotation": rot,
                      "components": [{"class": "Camera", "enabled": False}]} for n, pos, rot in SHOTS]}
    game_manager = {"name": "GameManager", "components": [{
        "class": "GameManager", "mainLight": {"ref": "Directional Light", "component": "Light"}}]}
    background = {"name": "BackgroundController", "components": [{
        "class": "BackgroundController", "backgroundImage": {"ref": CANVAS + "/Backdrop"}}]}
    # Inactive until the garden is shown; the manager's start-up pass finds it.
    # The garden stands far behind the level's table, beyond the cameras' far
    # plane: neither scene shows through the other, whichever is on show.
    garden = {"name": "GardenController", "active": False, "position": [0, 0, -2000], "components": [{
        "class": "GardenController", "groundPlane": {"ref": "GardenController/GroundPlane", "component": "Transform"}}],
        "children": [{"name": "GroundPlane", "components": [
            {"class": "MeshFilter", "sharedMesh": "Meshes/Garden/Ground/Ground"},
            {"class": "MeshRenderer", "sharedMaterials": ["Materials/Garden/Ground"]},
            # Meadow green in the first world, snow in the second.
            {"class": "GardenWorldMaterial", "colors": ["#7CC45A", "#E8F1F7"]}],
            # The land round the grid, a shade darker, a little below it: the
            # camera panned to its limits and zoomed out sees ground, not sky.
            "children": [{"name": "Surround", "position": [0, -0.02, 0], "scale": [20, 1, 20], "components": [
                {"class": "MeshFilter", "sharedMesh": "Meshes/Garden/Ground/Ground"},
                {"class": "MeshRenderer", "sharedMaterials": ["Materials/Garden/Ground"]},
                {"class": "GardenWorldMaterial", "colors": ["#6AB04C", "#D5E3EC"]}]}]}]}
    # The garden's pools live beside the controller, not under it: a world
    # change destroys the controller's children.
    garden_pool = {"name": "GardenPool", "components": [{
        "class": "GardenPool", "clearShrubPfx": {"template": "Effects/Garden/ClearShrub", "component": "PooledPS"}}]}
    # Pointers at dropped chests, each a copy of the garden's tap label; beside
    # the controller for the same reason as the pools.
    chest_pointers = {"name": "DroppedChestPointers", "components": [{
        "class": "OpenDroppedChestTutorial",
        "arrowObject": {"template": "Garden/UI/TapLabel", "component": "ArrowObject"}}]}
    # The portrait studio, far below the table: its camera sees only the
    # Brewling it builds (layer "BrewlingImages", 16) and clears to clear.
    studio = {"name": "BrewlingImages", "position": [0, -60, 0], "components": [{
        "class": "BrewlingImages", "imageSize": [256, 256], "zeroY": 0.2,
        "cam": {"ref": "BrewlingImages/StudioCamera", "component": "Camera"}}],
        "children": [{"name": "StudioCamera", "position": STUDIO_CAMERA[0], "rotation": STUDIO_CAMERA[1],
                      "components": [{
            "class": "Camera", "enabled": False, "clearFlags": 1, "backgroundColor": "#00000000",
            "fieldOfView": 30, "cullingMask": 1 << 16}]}]}
    # The canvas comes first: the manager opens the main panel while it starts.
    return {"name": "Game", "objects": [camera, light, shots, game_canvas(), background, garden, garden_pool,
                                     chest_pointers, studio, game_manager]}


# ---------------------------------------------------------------- the screens' animator

def screen_animator():
    def clip(length, scale_from, scale_to, event):
        return {"length": length, "loop": False, "curves": [
            {"path": "", "property": "localScale.x", "interpolation": "smooth",
             "keys": [[0, scale_from], [length, scale_to]]},
            {"path": "", "property": "localScale.y", "interpolation": "smooth",
             "keys": [[0, scale_from], [length, scale_to]]},
        ], "events": [{"time": length, "function": event}]}

    return {
        "clips": {
            "PopupSlideOpen": clip(0.25, 0.85, 1.0, "OpenAnimationComplete"),
            "PopupSlideClosed": clip(0.2, 1.0, 0.85, "CloseAnimationComplete"),
        },
        "defaultState": "Idle",
        "states": [
            {"name": "Idle"},
            {"name": "PopupSlideOpen", "clip": "PopupSlideOpen"},
            {"name": "PopupSlideClosed", "clip": "PopupSlideClosed"},
        ],
    }


def write(path, data, header=None):
    full_path = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    with open(full_path, "w", encoding="utf-8") as f:
        if header:
            f.write("// " + header + "\n// Written by tools_gen/scenes/make_scenes.py; edit that and run it again.\n")
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    write("Scenes/Scene0.json", preloader_scene(), "Scene 0: the preloader.")
    write("Scenes/Scene1.json", game_scene(), "Scene 1: the game.")
    # Animator files are plain JSON, without comments.
    write("Animators/Screen.json", screen_animator())
    write("Animators/GardenBack.json", garden_back_animator())
    write("Animators/ChestReward.json", chest_animator())
