#pragma once
// A camera renders the renderers on its culling layers, either to the screen or
// into its target texture. Left-handed, y up: a camera looks along its +z.
// Screen points are pixels from the bottom-left corner of the target; their z
// is the distance in front of the camera along its forward axis.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/math/MathTypes.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class RenderTexture;

class Camera : public Behaviour {
public:
    Camera();
    ~Camera() override;

    // The first enabled camera tagged "MainCamera" on an active object.
    static Ref<Camera> main();
    // Enabled cameras on active objects, in creation order.
    static std::vector<Ref<Camera>> allCameras();
    static int allCamerasCount();
    // The camera being rendered right now, else empty.
    static Ref<Camera> current();

    bool orthographic() const { return ortho; }
    void SetOrthographic(bool value) { ortho = value; }
    float orthographicSize() const { return orthoSize; }
    void SetOrthographicSize(float value) { orthoSize = value; }
    // Vertical, in degrees.
    float fieldOfView() const { return fov; }
    void SetFieldOfView(float value) { fov = value; }
    float nearClipPlane() const { return nearClip; }
    void SetNearClipPlane(float value) { nearClip = value; }
    float farClipPlane() const { return farClip; }
    void SetFarClipPlane(float value) { farClip = value; }

    CameraClearFlags clearFlags() const { return clear; }
    void SetClearFlags(CameraClearFlags flags) { clear = flags; }
    const Color& backgroundColor() const { return background; }
    void SetBackgroundColor(const Color& c) { background = c; }

    // Cameras draw in increasing depth; render-texture cameras before the screen's.
    float depth() const { return drawDepth; }
    void SetDepth(float value) { drawDepth = value; }
    // Bit per layer; -1 sees everything.
    int cullingMask() const { return mask; }
    void SetCullingMask(int value) { mask = value; }

    const std::shared_ptr<RenderTexture>& targetTexture() const { return target; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> rt) { target = std::move(rt); }
    DepthTextureMode depthTextureMode() const { return depthMode; }
    void SetDepthTextureMode(DepthTextureMode mode) { depthMode = mode; }
    // Stored: the screen's multisampling follows the quality level.
    bool allowHDR() const { return hdr; }
    void SetAllowHDR(bool value) { hdr = value; }
    bool allowMSAA() const { return msaa; }
    void SetAllowMSAA(bool value) { msaa = value; }
    bool useOcclusionCulling() const { return occlusion; }
    void SetUseOcclusionCulling(bool value) { occlusion = value; }

    // Normalised viewport rectangle on the target (0..1).
    const Rect& rect() const { return viewportRect; }
    void SetRect(const Rect& r) { viewportRect = r; }
    // The viewport in pixels of the target (the screen or the target texture).
    Rect pixelRect() const;
    void SetPixelRect(const Rect& pixels);
    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height of the viewport unless set; ResetAspect goes back to that.
    float aspect() const;
    void SetAspect(float value) { aspectOverride = value; }
    void ResetAspect() { aspectOverride = 0.0f; }

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point, in world space.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // Renders this camera now (even when disabled), into its target.
    void Render();

    void VisitFields(FieldVisitor& visitor) override;

    // Render-system bookkeeping.
    int registryIndex = -1;
    std::uint64_t creationOrder = 0;

private:
    Vector2 targetSize() const;

    bool ortho = false;
    float orthoSize = 5.0f;
    float fov = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color background{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    float drawDepth = 0.0f;
    int mask = -1;
    std::shared_ptr<RenderTexture> target;
    DepthTextureMode depthMode = DepthTextureMode::None;
    bool hdr = true;
    bool msaa = true;
    bool occlusion = true;
    Rect viewportRect{0, 0, 1, 1};
    float aspectOverride = 0.0f;
};

} // namespace engine
