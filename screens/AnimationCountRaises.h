#pragma once
// What one screen has added to the screen controller's animation count (which
// holds the touch blocker up), so it lowers only its own raises: a stale or
// repeated end event cannot take away another screen's, and a screen hidden
// mid-animation can give back what it raised.
class AnimationCountRaises {
public:
    void Raise();
    void Lower();
    // The end events will never come (the screen was hidden): give everything back.
    void GiveBackAll();
    int count() const { return raised; }

private:
    int raised = 0;
};
