#pragma once
// What a player can read and press on the frame as it stands: every visible
// text of the screen and world-space canvases lies on the screen, shows at
// least most of its ink in the final picture and fits its box; every visible
// button takes a press at its centre. Tests and the executable's checked
// screenshots run it; each finding names the text or button, its object path
// and what is wrong (what covers it, where it leaves its box).
//
// Texts and buttons behind a full-screen layer that takes the pointer (a
// popup's dimmer, a panel's background) are not looked at: the player is not
// meant to read or press them. A text hidden on purpose (switched off, alpha
// 0, entirely outside the mask that clips it) is not looked at either, and
// the part of a text a mask clips away does not count.
//
// A text or button off the screen, however far, is a finding: the player can
// neither read nor reach it. A screen kept open but out of sight on purpose (a
// closed panel parked off the screen, one sliding away) is left alone only
// when it is hidden the way a player would see it hidden: its canvas or object
// switched off, its group's alpha near 0, or its buttons not interactable.
// A screen off the screen at full alpha and taking presses is a finding.
#include <string>
#include <vector>

namespace engine {

class GameObject;

struct ScreenFinding {
    // "off-screen", "covered", "overlap" (two texts' glyphs run into each
    // other), "overflow", "broken-word", "unpressable" or "button-covered" (a
    // graphic that takes no press drawn over a button).
    std::string kind;
    std::string text;   // the text's content, or the button's label when it has one
    std::string path;   // the object's path from its root
    std::string detail; // what is wrong, in words
    std::string Describe() const;
};

struct ScreenCheckOptions {
    // The share of a text's ink that must show in the final frame.
    float minVisible = 0.9f;
    // A pixel of ink shows when the frame with the text differs from the
    // frame without it by at least this much on some channel (0..255).
    int minDifference = 24;
    // Draw the frame first; false when the screen already holds this frame
    // (the executable checks right after the step that drew it).
    bool drawFirst = true;
    // Only the texts and buttons under this object are looked at (one screen
    // of several open); what covers them may be anything. All when null.
    const GameObject* within = nullptr;
};

// Needs a render device (a headless one does); without one it answers a
// single finding that says so. The screen holds the frame again afterwards.
std::vector<ScreenFinding> CheckScreen(const ScreenCheckOptions& options = {});

// The findings as a JSON array of objects {kind, text, path, detail}.
std::string ScreenFindingsJson(const std::vector<ScreenFinding>& findings);
// One line per finding.
std::string DescribeFindings(const std::vector<ScreenFinding>& findings);

} // namespace engine
