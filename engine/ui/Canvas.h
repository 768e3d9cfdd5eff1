#pragma once
// The root of an on-screen (or in-world) user interface. Root canvases in the
// two screen modes take the screen's size in canvas units (pixels divided by
// the scale factor) and are placed so that world coordinates under them are
// screen pixels: a screen-space-camera canvas covers the screen exactly as its
// camera would show it, so it is laid out, hit and drawn like an overlay. A
// world-space canvas keeps the transform and size it is given and is drawn
// and hit through its world camera, over the 3D scene.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
public:
    Canvas();
    ~Canvas() override;
    void VisitFields(FieldVisitor& visitor) override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // The camera of a screen-space-camera or world-space canvas (may be empty).
    // A world-space canvas without one (a copy of a template knows none) is
    // drawn and hit through the main camera, the one that shows the scene.
    Ref<Camera> worldCamera;
    // A world-space root canvas turned every frame as its camera is turned, so
    // it reads flat on the screen whatever the camera's pose.
    bool facesCamera = false;
    float planeDistance = 100.0f;
    // A world-space canvas drawn over the scene its camera drew rather than
    // into its depth: a label that must read over the models around it.
    bool drawOverScene = false;
    // Higher orders draw later (on top) and are hit first. A nested canvas
    // sorts apart from its parent only with overrideSorting.
    int sortingOrder = 0;
    bool overrideSorting = false;

    // Canvas units to screen pixels; set by a canvas scaler, 1 otherwise.
    float scaleFactor() const { return scale; }
    void SetScaleFactor(float value);

    bool isRootCanvas() const;
    // The outermost canvas above (or this one).
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;
    // The camera hit tests and conversions use: none for overlay canvases; for
    // a world-space canvas its own, else the main camera.
    Camera* eventCamera() const;

    // Solves every rectangle and layout group now (the frame loop does it
    // before events and before drawing).
    static void ForceUpdateCanvases();

    static const std::vector<Canvas*>& all();

    void Awake() override;

private:
    float scale = 1.0f;
};

} // namespace engine
