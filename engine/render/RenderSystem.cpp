/*
 * Turns the registered cameras, lights and renderers into batched GPU draws. Draw and DrawNow lead
 * to DrawFrame, which renders cameras with a target texture first, then the screen cameras
 * interleaved with the overlays. For each camera, RenderCamera fills the pass constants, picks
 * lights, draws a shadow map, culls by frustum and layer, and passes sorted DrawItems to Submit,
 * which merges equal neighbours into instanced batches. Components are held as raw pointers, so
 * they must unregister before they are destroyed.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {

// One submesh to draw with one material or, in the shadow pass, with a null material and the
// caster shader. All its pointers are borrowed: model points into a transform or a queued mesh,
// which must stay in place until Submit has copied the matrix.
struct RenderSystem::DrawItem {
    const Material* material;
    const Shader* shader;
    Mesh* mesh;
    int submesh;
    int queue;
    int order;
    int slot;
    float distance;
    const Matrix4x4* model;
    bool flip;
    // Packed sort keys, so sorting compares numbers instead of chasing pointers.
    std::uint64_t layerKey = 0; // queue, sorting order, then (opaque only) slot and shader
    std::uint64_t stateKey = 0; // material and mesh
    // Must run before the sort, since DrawsBefore compares these keys first. Adding 0x8000 to the
    // order makes negative values sort below positive ones: -1 becomes 0x7FFF and 1 becomes
    // 0x8001. This holds for orders from -32768 to 32767; beyond that the mask wraps them.
    void MakeKeys() {
        bool transparent = queue > RenderQueue::GeometryLast;
        layerKey = (static_cast<std::uint64_t>(queue & 0xFFFF) << 48) |
                   (static_cast<std::uint64_t>((order + 0x8000) & 0xFFFF) << 32);
        // Transparent items leave the low bits at zero, so that within one queue and order the
        // distance decides before slot and shader do.
        if (!transparent)
            layerKey |= (static_cast<std::uint64_t>(slot & 0xFF) << 24) |
                        static_cast<std::uint64_t>(shader->sortKey() & 0xFFFFFF);
        stateKey =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(material ? material->GetInstanceID() : 0))
             << 32) |
            static_cast<std::uint32_t>(mesh->GetInstanceID());
    }
};

namespace {
bool DrawsBefore(const RenderSystem::DrawItem& a, const RenderSystem::DrawItem& b);
}

namespace {

// Frustum planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) from a
// view-projection matrix in OpenGL clip space.
struct Frustum {
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Each half of
    // that test is a sum or difference of matrix rows, for example r3 + r0 >= 0 for the left side.
    // The planes are not normalized, which is fine for Visible because both sides of its
    // comparison scale alike.
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    // r is how far the box reaches along the plane's normal, so the box is rejected only when its
    // innermost corner is still outside. For the plane x + 1 >= 0 and an extent of 1, a centre at
    // x = -3 gives -2 < -1 and is culled, while -1.5 gives -0.5 and stays. A box near a frustum
    // corner can pass without being in view.
    bool Visible(const Bounds& b) const {
        for (const Vector4& p : planes) {
            Vector3 n(p);
            float r = std::abs(n.x) * b.extents.x + std::abs(n.y) * b.extents.y + std::abs(n.z) * b.extents.z;
            if (glm::dot(n, b.center) + p.w < -r) return false;
        }
        return true;
    }
};

// Gives the axis-aligned box around the transformed box without visiting its eight corners: the
// absolute matrix entries add up each local extent's reach along a world axis. A quarter turn
// about z changes extents (2, 1, 1) to (1, 2, 1).
Bounds WorldBounds(const Bounds& local, const Matrix4x4& m) {
    Bounds b;
    b.center = MultiplyPoint3x4(m, local.center);
    for (int axis = 0; axis < 3; ++axis)
        b.extents[axis] = std::abs(m[0][axis]) * local.extents.x + std::abs(m[1][axis]) * local.extents.y +
                          std::abs(m[2][axis]) * local.extents.z;
    return b;
}

// A negative determinant means the transform mirrors the mesh and so reverses its triangle
// winding. A scale of (-1, 1, 1) counts as mirrored; (-1, -1, 1) does not, as the two flips cancel
// out.
bool Mirrored(const Matrix4x4& m) {
    return glm::determinant(glm::mat3(m)) < 0.0f;
}

// The range test has to come before the shift, because shifting by a negative amount or by 32 and
// more is undefined.
bool SeesLayer(int mask, int layer) {
    return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0;
}

RectInt ToPixels(const Rect& r) {
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.x + r.width)), y1 = static_cast<int>(std::lround(r.y + r.height));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

} // namespace

namespace {
// Queue and sorting order first. Opaque draws then go by slot (later material
// slots draw over earlier ones: the flash overlay), shader, material and mesh,
// so equal pairs end up next to each other and batch; transparent ones go back
// to front.
bool DrawsBefore(const RenderSystem::DrawItem& a, const RenderSystem::DrawItem& b) {
    if (a.layerKey != b.layerKey) return a.layerKey < b.layerKey;
    // Equal layer keys imply equal queues, so looking at a's queue is enough to know that both
    // items are transparent.
    if (a.queue > RenderQueue::GeometryLast) {
        if (a.distance != b.distance) return a.distance > b.distance;
        if (a.slot != b.slot) return a.slot < b.slot;
        if (a.shader != b.shader) return a.shader->sortKey() < b.shader->sortKey();
    }
    if (a.stateKey != b.stateKey) return a.stateKey < b.stateKey;
    if (a.submesh != b.submesh) return a.submesh < b.submesh;
    if (a.flip != b.flip) return a.flip < b.flip;
    // Distance comes last for opaque items, nearest first, so it only orders items that are
    // otherwise equal and never splits a batch.
    return a.distance < b.distance;
}
} // namespace

RenderSystem& RenderSystem::Get() {
    // Never destroyed: components may unregister during static destruction.
    static RenderSystem* instance = new RenderSystem();
    return *instance;
}

RenderSystem::RenderSystem() = default;

void RenderSystem::SetDevice(std::unique_ptr<RenderDevice> device, GraphicsBackend backend) {
    gpu = std::move(device);
    kind = backend;
    // No settings have reached the new device yet; this value makes the next
    // ApplySettingsIfChanged see a difference and send them. A null device is accepted: drawing
    // then does nothing and screenSize answers with defaultScreen.
    appliedQuality = ~0u;
    if (gpu) {
        Vector2Int s = gpu->screenSize();
        if (s.x > 0 && s.y > 0) defaultScreen = s;
    }
}

// ------------------------------------------------------------------ registries

void RenderSystem::RegisterRenderer(Renderer* r) {
    // The renderer carries its own index in the list, which lets UnregisterRenderer remove it
    // without a search.
    r->registryIndex = static_cast<int>(rendererList.size());
    rendererList.push_back(r);
}

// Moves the last entry into the freed place, so the list does not keep registration order:
// removing A from A, B, C leaves C, B. The check at the top makes a second unregister, or one for
// a renderer that is not in the list, do nothing.
void RenderSystem::UnregisterRenderer(Renderer* r) {
    int i = r->registryIndex;
    if (i < 0 || i >= static_cast<int>(rendererList.size()) || rendererList[static_cast<size_t>(i)] != r)
        return;
    rendererList[static_cast<size_t>(i)] = rendererList.back();
    rendererList[static_cast<size_t>(i)]->registryIndex = i;
    rendererList.pop_back();
    // Has to come last: when r is itself the last entry, the lines above have just written i back
    // into it.
    r->registryIndex = -1;
}

void RenderSystem::RegisterCamera(Camera* c) {
    // The counter only grows, which gives cameras of equal depth a fixed drawing order in
    // DrawFrame.
    c->creationOrder = ++cameraCounter;
    cameraList.push_back(c);
}

void RenderSystem::UnregisterCamera(Camera* c) {
    cameraList.erase(std::remove(cameraList.begin(), cameraList.end(), c), cameraList.end());
    // A camera may go away while it is being rendered, and this pointer must not outlive it.
    if (rendering == c) rendering = nullptr;
}

void RenderSystem::RegisterLight(Light* l) {
    lightList.push_back(l);
}

void RenderSystem::UnregisterLight(Light* l) {
    lightList.erase(std::remove(lightList.begin(), lightList.end(), l), lightList.end());
}

Vector2Int RenderSystem::screenSize() const {
    return gpu ? gpu->screenSize() : defaultScreen;
}

// The size is also kept in defaultScreen, so it takes effect without a device. A size that is not
// positive is logged and changes nothing.
void RenderSystem::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Screen.SetResolution: the size must be positive");
        return;
    }
    defaultScreen = {width, height};
    if (gpu) gpu->SetScreenSize(width, height);
}

// Without a camera the mesh goes to every camera whose mask includes the layer; with one it goes
// to that camera alone and the layer is not tested. The choice is stored as its own flag, so a Ref
// that yields null later is not taken for "any camera". The shared pointers keep mesh and material
// alive until the queue is cleared.
void RenderSystem::QueueMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix,
                             std::shared_ptr<Material> material, int layer, Camera* camera, int submesh) {
    if (!mesh || !material) return;
    queued.push_back({std::move(mesh), matrix, std::move(material), layer, Ref<Camera>(camera),
                      camera == nullptr, submesh});
}

int RenderSystem::AddOverlay(int order, Graphics::OverlayFn fn) {
    int h = nextOverlay++;
    overlays.push_back({h, order, std::move(fn)});
    // The stable sort keeps overlays of equal order in the sequence they were added.
    std::stable_sort(overlays.begin(), overlays.end(), [](auto& a, auto& b) { return a.order < b.order; });
    return h;
}

void RenderSystem::RemoveOverlay(int handle) {
    overlays.erase(
        std::remove_if(overlays.begin(), overlays.end(), [&](auto& o) { return o.handle == handle; }),
        overlays.end());
}

// ------------------------------------------------------------------ frame

void RenderSystem::BeginFrame() {
    if (gpu) gpu->PumpEvents();
}

void RenderSystem::SetDrawInterval(int n) {
    // At least 1, because Draw takes the frame number modulo this value.
    interval = std::max(1, n);
}

// Overlays, the device and the component lists are left alone; only the draw interval, the queued
// meshes, the active render texture and the scene lighting go back to their starting state.
void RenderSystem::OnWorldReset() {
    interval = 1;
    queued.clear();
    undrawn.clear();
    RenderTexture::SetActive(nullptr);
    RenderSettings::Reset();
}

void RenderSystem::ApplySettingsIfChanged() {
    // Comparing change counters makes this cheap enough to call before each camera as well as once
    // per frame.
    if (!gpu || appliedQuality == QualitySettings::changeCount()) return;
    appliedQuality = QualitySettings::changeCount();
    gpu->ApplySettings({QualitySettings::antiAliasing(), QualitySettings::renderScale()});
}

void RenderSystem::Draw() {
    ++frames;
    // A mesh queued on a frame that is not drawn goes with that frame, as it
    // would have been drawn with it: the next drawn frame shows its own.
    if (!gpu || frames % static_cast<std::uint64_t>(interval) != 0) {
        // Kept only for a draw of this same frame on demand (DrawNow).
        undrawn = std::move(queued);
        // A moved-from vector is valid but its contents are unspecified, so it is emptied
        // explicitly.
        queued.clear();
        return;
    }
    undrawn.clear();
    DrawFrame();
}

// Draws whatever the interval says. Meshes kept from the undrawn frame are used only if nothing
// was queued since; otherwise they are dropped in favour of the newer ones.
void RenderSystem::DrawNow() {
    if (!gpu) return;
    ++frames;
    // Right after an undrawn frame, its meshes (particles) are this frame's.
    if (queued.empty()) queued = std::move(undrawn);
    undrawn.clear();
    DrawFrame();
}

void RenderSystem::DrawFrame() {
    auto start = std::chrono::steady_clock::now();
    stats = {};
    ApplySettingsIfChanged();
    gpu->BeginFrame();
    // An exception from the hook is logged and the frame goes on, so the cameras still draw.
    if (beforeCameras) {
        try {
            beforeCameras();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception before the cameras: ") + e.what());
        }
    }

    // Cameras that draw into a texture run before all screen cameras, so what they render is ready
    // when a screen camera samples it in the same frame.
    std::vector<Camera*> offscreen, onscreen;
    for (Camera* c : cameraList)
        if (c->isActiveAndEnabled()) (c->targetTexture() ? offscreen : onscreen).push_back(c);
    auto byDepth = [](Camera* a, Camera* b) {
        return a->depth() != b->depth() ? a->depth() < b->depth() : a->creationOrder < b->creationOrder;
    };
    std::stable_sort(offscreen.begin(), offscreen.end(), byDepth);
    std::stable_sort(onscreen.begin(), onscreen.end(), byDepth);
    for (Camera* c : offscreen)
        RenderCamera(*c);

    Vector2Int screen = gpu->screenSize();
    gpu->SetRenderTarget(nullptr);
    gpu->SetScissor(nullptr);
    gpu->SetViewport({0, 0, screen.x, screen.y});
    // Clears the whole screen once, so that areas no camera covers are black and cameras that
    // clear only depth, or nothing, start from a known picture.
    gpu->Clear(true, true, Color(0, 0, 0, 1));
    // Screen cameras and overlays share one order: a camera draws after every
    // overlay whose order is below its depth (and before those at or above it),
    // so a camera can be put over the canvas when needed.
    auto list = overlays; // an overlay may remove itself
    size_t next = 0;
    for (Camera* c : onscreen) {
        // With overlays at orders 0 and 10 and a camera at depth 5, the sequence is overlay 0,
        // camera, overlay 10. At depth 10 it is the same, since 10 < 10 is false and equal orders
        // go after the camera.
        while (next < list.size() && static_cast<float>(list[next].order) < c->depth())
            RunOverlay(list[next++]);
        RenderCamera(*c);
    }
    while (next < list.size())
        RunOverlay(list[next++]);
    // Emptied only after the last camera, because several cameras may draw the same queued mesh.
    queued.clear();
    // Taken before Present, so time spent waiting there is not counted.
    stats.submitMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    gpu->Present();
}

// Sets target, scissor, viewport and constants anew for each overlay, so none of them depends on
// what the previous camera or overlay left behind. The projection maps one unit to one pixel, with
// depth from -100 to 100.
void RenderSystem::RunOverlay(const Overlay& overlay) {
    Vector2Int screen = gpu->screenSize();
    gpu->BeginOverlay();
    gpu->SetRenderTarget(nullptr);
    gpu->SetScissor(nullptr);
    gpu->SetViewport({0, 0, screen.x, screen.y});
    PassConstants pc;
    pc.projection =
        Ortho(0.0f, static_cast<float>(screen.x), 0.0f, static_cast<float>(screen.y), -100.0f, 100.0f);
    pc.viewProjection = pc.projection;
    float t = Time::time();
    pc.time = Vector4(t / 20.0f, t, t * 2.0f, t * 3.0f);
    pc.screenParams = Vector4(screen.x, screen.y, 1.0f + 1.0f / screen.x, 1.0f + 1.0f / screen.y);
    pc.ambient = Color(1, 1, 1, 1);
    gpu->SetPassConstants(pc);
    OverlayPass pass;
    pass.device = gpu.get();
    pass.w = screen.x;
    pass.h = screen.y;
    // One failing overlay is logged and the rest of the frame still draws.
    try {
        overlay.fn(pass);
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in a screen overlay: ") + e.what());
    }
    gpu->SetScissor(nullptr);
}

// Appends a single matrix and draws at once, so overlay meshes appear in the order of the calls
// and are not batched.
void OverlayPass::DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, const Material& material, int submesh) {
    if (!device) return;
    DrawBatch b;
    b.mesh = &mesh;
    b.submesh = submesh;
    b.material = &material;
    b.firstInstance = device->AppendInstances(&matrix, 1);
    b.instanceCount = 1;
    b.flipWinding = Mirrored(matrix);
    device->Draw(b);
}

void OverlayPass::SetClipRect(const RectInt* pixels) {
    if (device) device->SetScissor(pixels);
}

// Switches the pass to a camera's view and viewport. A null camera, or one that renders into a
// texture, gives the pixel projection over the whole screen that RunOverlay sets up.
void OverlayPass::SetCamera(const Camera* cam) {
    if (!device) return;
    PassConstants pc;
    float t = Time::time();
    pc.time = Vector4(t / 20.0f, t, t * 2.0f, t * 3.0f);
    pc.ambient = Color(1, 1, 1, 1);
    if (cam && !cam->targetTexture()) {
        RectInt viewport = ToPixels(cam->pixelRect());
        device->SetViewport(viewport);
        pc.view = cam->worldToCameraMatrix();
        pc.projection = cam->projectionMatrix();
        pc.viewProjection = pc.projection * pc.view;
        pc.cameraPosition = cam->owner()->transformPtr()->position();
        pc.screenParams = Vector4(viewport.width, viewport.height, 1.0f + 1.0f / viewport.width,
                                  1.0f + 1.0f / viewport.height);
    } else {
        device->SetViewport({0, 0, w, h});
        pc.projection = Ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -100.0f, 100.0f);
        pc.viewProjection = pc.projection;
        pc.screenParams = Vector4(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h);
    }
    device->SetPassConstants(pc);
}

// The scissor is lifted first because it would limit the clear. It is not put back, so a caller
// that still needs its clip rectangle must set it again.
void OverlayPass::ClearDepth() {
    if (!device) return;
    device->SetScissor(nullptr);
    device->Clear(false, true, Color());
}

// Draws a renderer with its world position read as screen pixels, lit by the scene's lights.
// Disabled or inactive renderers, and those without geometry, are skipped.
void OverlayPass::DrawRenderer(const Renderer& renderer, const RectInt* clip) {
    if (!device || !renderer.enabled()) return;
    const GameObject* go = renderer.owner();
    Mesh* mesh = renderer.renderMesh();
    if (!go || !go->activeInHierarchy() || !mesh || mesh->vertexCount() == 0 || mesh->subMeshCount() == 0)
        return;
    const Matrix4x4& m = go->transformPtr()->localToWorldMatrix();
    // Where it draws on the screen, inside the clip: nothing to do when that is empty.
    const Bounds wb = WorldBounds(mesh->bounds(), m);
    // Rounds outward so that partly covered pixels stay inside the scissor. Bounds from 10.2 to
    // 20.7 give 10 to 21; a clip starting at 15 then leaves x = 15 and a width of 6.
    RectInt area{static_cast<int>(std::floor(wb.min().x)), static_cast<int>(std::floor(wb.min().y)), 0, 0};
    int x1 = static_cast<int>(std::ceil(wb.max().x)), y1 = static_cast<int>(std::ceil(wb.max().y));
    if (clip) {
        area.x = std::max(area.x, clip->x);
        area.y = std::max(area.y, clip->y);
        x1 = std::min(x1, clip->x + clip->width);
        y1 = std::min(y1, clip->y + clip->height);
    }
    area.x = std::max(area.x, 0);
    area.y = std::max(area.y, 0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    area.width = x1 - area.x;
    area.height = y1 - area.y;
    if (area.width <= 0 || area.height <= 0) return;

    // Screen pixels as for the graphics, with room in depth for a model
    // scaled up to canvas units; the viewer looks along +z like a camera.
    constexpr float kDepth = 100000.0f;
    PassConstants pc;
    pc.projection = Ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -kDepth, kDepth);
    pc.viewProjection = pc.projection;
    float t = Time::time();
    pc.time = Vector4(t / 20.0f, t, t * 2.0f, t * 3.0f);
    pc.screenParams = Vector4(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h);
    pc.cameraPosition = Vector3(w * 0.5f, h * 0.5f, -kDepth);
    pc.zBufferParams = Vector4(1.0f);
    pc.projectionParams = Vector4(-1.0f, -kDepth, kDepth, 1.0f / kDepth);
    pc.ambient = RenderSettings::ambientLight();
    RenderSystem::Get().CollectLights(pc.cameraPosition, pc);
    device->SetViewport({0, 0, w, h});
    device->SetScissor(&area);
    device->SetPassConstants(pc);
    const auto& mats = renderer.sharedMaterials();
    for (size_t i = 0; i < mats.size(); ++i) {
        if (!mats[i] || !mats[i]->shader()) continue;
        // Material slots beyond the last submesh draw that submesh again, on top of the earlier
        // slots.
        DrawMesh(*mesh, m, *mats[i], std::min(static_cast<int>(i), mesh->subMeshCount() - 1));
    }
    // Gives the overlay back its clip rectangle and the pixel projection, so its next DrawMesh
    // works as before. A camera set earlier with SetCamera has to be set again.
    device->SetScissor(clip);
    SetCamera(nullptr);
}

// ------------------------------------------------------------------ one camera

void RenderSystem::CollectLights(const Vector3& viewer, PassConstants& pc) const {
    struct Pick {
        const Light* light;
        float score;
    };
    std::vector<Pick> picks;
    const Vector3 camPos = viewer;
    for (Light* l : lightList) {
        if (!l->isActiveAndEnabled() || l->intensity() <= 0.0f) continue;
        float score;
        if (l->type() == LightType::Directional) {
            score = 1e9f + l->intensity();
        } else {
            float d = glm::length(l->owner()->transformPtr()->position() - camPos);
            score = l->intensity() * l->range() / (1.0f + d);
        }
        picks.push_back({l, score});
    }
    std::stable_sort(picks.begin(), picks.end(),
                     [](const Pick& a, const Pick& b) { return a.score > b.score; });
    // The smallest of the array size in PassConstants, the quality level's limit and the lights
    // found, so the loop stays inside both arrays.
    int limit = std::min({kMaxLights, QualitySettings::pixelLightCount(), static_cast<int>(picks.size())});
    pc.lightCount = limit;
    for (int i = 0; i < limit; ++i) {
        const Light* l = picks[static_cast<size_t>(i)].light;
        const Transform* t = l->owner()->transformPtr();
        Color c = l->color() * l->intensity();
        pc.lightColor[i] = Vector4(c.r, c.g, c.b, 1.0f);
        if (l->type() == LightType::Directional) {
            // w tells the two kinds apart: 0 means xyz is the direction towards the light, 1 means
            // it is a position.
            pc.lightPosition[i] = Vector4(-t->forward(), 0.0f);
            pc.lightAttenuation[i] = Vector4(0.0f);
        } else {
            pc.lightPosition[i] = Vector4(t->position(), 1.0f);
            // The lower limit keeps a range of zero from dividing by zero. A range of 10 gives an
            // attenuation factor of 0.01.
            float r = std::max(l->range(), 1e-3f);
            pc.lightAttenuation[i] = Vector4(1.0f / (r * r), 0, 0, 0);
        }
    }
}

// Draws the shadow map for the first active directional light that casts shadows. pc is written
// only at the end, so every early return of false leaves it as it was. This changes the device's
// pass constants, so the caller must set its own afterwards.
bool RenderSystem::RenderShadowMap(const Camera& cam, PassConstants& pc) {
    if (!QualitySettings::shadows()) return false;
    const Light* sun = nullptr;
    for (Light* l : lightList)
        if (l->isActiveAndEnabled() && l->type() == LightType::Directional &&
            l->shadows() != LightShadows::None) {
            sun = l;
            break;
        }
    if (!sun) return false;
    // Looked up once, on first use; the result is kept for the rest of the run, even when it is
    // null.
    static Shader* caster = Shader::Find("Hidden/ShadowCaster");
    if (!caster) return false;

    const QualityLevel& q = QualitySettings::current();
    const Transform* ct = cam.owner()->transformPtr();
    // Limiting the far plane to the shadow distance spends the map's texels near the viewer: a far
    // plane of 1000 with a distance of 50 covers only the first 50 units.
    float nearZ = cam.nearClipPlane(), farZ = std::min(cam.farClipPlane(), q.shadowDistance);
    if (farZ <= nearZ) return false;
    // A sphere around the part of the view that receives shadows keeps the map's
    // size steady as the camera turns.
    Vector3 corners[8];
    int k = 0;
    for (float z : {nearZ, farZ}) {
        // Half the view's height at depth z. A 60 degree field of view at z = 10 gives 10 *
        // tan(30°), about 5.77.
        float h =
            cam.orthographic() ? cam.orthographicSize() : z * std::tan(cam.fieldOfView() * kDeg2Rad * 0.5f);
        float w = h * cam.aspect();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[k++] = ct->TransformPoint(Vector3(sx * w, sy * h, z));
    }
    Vector3 centre(0.0f);
    for (auto& c : corners)
        centre += c / 8.0f;
    float radius = 0.0f;
    for (auto& c : corners)
        radius = std::max(radius, glm::length(c - centre));
    Vector3 dir = sun->owner()->transformPtr()->forward();
    float pullBack = radius + 50.0f; // casters behind the sphere still throw shadows into it
    Vector3 eye = centre - dir * pullBack;
    // LookAt needs an up vector that is not parallel to the view direction, so a light shining
    // almost straight up or down uses z instead.
    Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Matrix4x4 lightView = LookAt(eye, centre, up);
    // With a radius of 20 the eye stands 70 units back and the far plane is at 90, so the sphere
    // fills depths 50 to 90 and the space before it is left for casters.
    Matrix4x4 lightProj = Ortho(-radius, radius, -radius, radius, 0.0f, pullBack + radius);
    Matrix4x4 lightVP = lightProj * lightView;

    Frustum frustum(lightVP);
    std::vector<DrawItem> items;
    // Casters are culled against the light's volume and the light's mask, not the camera's, since
    // an object out of view can still throw a shadow into it. ShadowsOnly renderers take part
    // here, while RenderCamera leaves them out.
    for (Renderer* r : rendererList) {
        if (!r->enabled() || r->drawnByCanvas || r->shadowCastingMode() == ShadowCastingMode::Off) continue;
        GameObject* go = r->owner();
        if (!go || !go->activeInHierarchy() || !SeesLayer(sun->cullingMask(), go->layer())) continue;
        Mesh* mesh = r->renderMesh();
        if (!mesh || mesh->vertexCount() == 0 || mesh->subMeshCount() == 0) continue;
        const Matrix4x4& m = go->transformPtr()->localToWorldMatrix();
        if (!frustum.Visible(WorldBounds(mesh->bounds(), m))) continue;
        // Each submesh is drawn once with the caster shader, whatever materials the renderer has.
        for (int s = 0; s < mesh->subMeshCount(); ++s)
            items.push_back({nullptr, caster, mesh, s, 0, 0, 0, 0.0f, &m, Mirrored(m)});
    }
    for (auto& it : items)
        it.MakeKeys();
    std::sort(items.begin(), items.end(), DrawsBefore);
    gpu->BeginShadowMap(q.shadowResolution);
    PassConstants lp;
    lp.view = lightView;
    lp.projection = lightProj;
    lp.viewProjection = lightVP;
    lp.cameraPosition = eye;
    gpu->SetPassConstants(lp);
    Submit(items, nullptr, false);
    gpu->EndShadowMap();

    // Maps clip coordinates from -1..1 to the 0..1 used for sampling: -1 becomes 0 and 1 becomes
    // 1. The matrix is stored by columns, so the last four values are the translation.
    const Matrix4x4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f);
    pc.shadows = true;
    pc.worldToShadow = bias * lightVP;
    // The world size of one shadow texel: a radius of 20 at resolution 2048 gives 40 / 2048, about
    // 0.02. The second shadow parameter is 1.5 such texels as a fraction of the map's depth range,
    // here 0.029 / 90, about 0.0003.
    float texel = 2.0f * radius / static_cast<float>(q.shadowResolution);
    pc.shadowParams = Vector4(sun->shadowStrength(), texel * 1.5f / (pullBack + radius),
                              1.0f / static_cast<float>(q.shadowResolution), texel);
    return true;
}

void RenderSystem::RenderCamera(Camera& cam) {
    if (!gpu || !cam.owner()) return;
    ApplySettingsIfChanged();
    // Remembered so that a camera rendered from within another one's pass hands the role back when
    // done. Every return after this point has to restore it.
    Camera* previous = rendering;
    rendering = &cam;
    ++stats.cameras;

    RenderTexture* target = cam.targetTexture().get();
    if (target && !target->IsCreated()) target->Create();
    Rect pr = cam.pixelRect();
    RectInt viewport = ToPixels(pr);
    // Leaves before the viewport size is used as a divisor below.
    if (viewport.width <= 0 || viewport.height <= 0) {
        rendering = previous;
        return;
    }

    const Transform* ct = cam.owner()->transformPtr();
    PassConstants pc;
    pc.view = cam.worldToCameraMatrix();
    pc.projection = cam.projectionMatrix();
    pc.viewProjection = pc.projection * pc.view;
    pc.cameraPosition = ct->position();
    float t = Time::time();
    pc.time = Vector4(t / 20.0f, t, t * 2.0f, t * 3.0f);
    pc.screenParams =
        Vector4(viewport.width, viewport.height, 1.0f + 1.0f / viewport.width, 1.0f + 1.0f / viewport.height);
    float n = cam.nearClipPlane(), f = cam.farClipPlane();
    // With a depth d from 0 to 1, 1 / (x * d + y) is the distance as a fraction of the far plane,
    // and z and w give the distance itself. For n = 1 and f = 100, x is -99 and y is 100, so d = 0
    // gives 0.01 and d = 1 gives 1.
    pc.zBufferParams = Vector4(1.0f - f / n, f / n, (1.0f - f / n) / f, (f / n) / f);
    pc.projectionParams = Vector4(cam.orthographic() ? -1.0f : 1.0f, n, f, 1.0f / f);
    pc.ambient = RenderSettings::ambientLight();
    CollectLights(ct->position(), pc);
    RenderShadowMap(cam, pc);

    // The target is set only after the shadow pass, which draws into its own map.
    gpu->SetRenderTarget(target);
    Vector2Int full = target ? Vector2Int(target->width(), target->height()) : gpu->screenSize();
    // A clear in OpenGL ignores the viewport but obeys the scissor, so a camera covering part of
    // its target needs the scissor to keep from wiping the rest.
    bool partial =
        viewport.x != 0 || viewport.y != 0 || viewport.width != full.x || viewport.height != full.y;
    gpu->SetViewport(viewport);
    gpu->SetScissor(partial ? &viewport : nullptr);
    switch (cam.clearFlags()) {
    case CameraClearFlags::Skybox:
        gpu->Clear(true, true, RenderSettings::skyboxColor());
        break;
    case CameraClearFlags::SolidColor:
        gpu->Clear(true, true, cam.backgroundColor());
        break;
    case CameraClearFlags::Depth:
        gpu->Clear(false, true, Color());
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    // Set here rather than earlier because the shadow pass has put its own constants on the
    // device.
    gpu->SetPassConstants(pc);

    Frustum frustum(pc.viewProjection);
    Vector3 camPos = pc.cameraPosition, camFwd = ct->forward();
    std::vector<DrawItem> items;
    items.reserve(rendererList.size());
    int mask = cam.cullingMask();
    // Adds one item per material slot that has a shader. The items keep the address of m, so
    // callers must pass a matrix that lives until Submit, not a temporary. Distance is measured
    // along the camera's forward axis, not in a straight line.
    auto addItems = [&](Renderer* r, Mesh* mesh, const std::vector<std::shared_ptr<Material>>& mats,
                        const Matrix4x4& m, const Bounds& wb) {
        int subCount = mesh->subMeshCount();
        float dist = glm::dot(wb.center - camPos, camFwd);
        bool flip = Mirrored(m);
        for (size_t i = 0; i < mats.size(); ++i) {
            const Material* mat = mats[i].get();
            if (!mat || !mat->shader()) continue;
            int sub = std::min(static_cast<int>(i), subCount - 1);
            items.push_back({mat, mat->shader(), mesh, sub, mat->renderQueue(), r ? r->sortingOrder() : 0,
                             static_cast<int>(i), dist, &m, flip});
        }
    };
    std::uint64_t frameMark = frames;
    for (Renderer* r : rendererList) {
        if (!r->enabled() || r->drawnByCanvas) continue;
        GameObject* go = r->owner();
        if (!go || !go->activeInHierarchy() || !SeesLayer(mask, go->layer())) continue;
        if (r->shadowCastingMode() == ShadowCastingMode::ShadowsOnly) continue;
        Mesh* mesh = r->renderMesh();
        if (!mesh || mesh->vertexCount() == 0 || mesh->subMeshCount() == 0 || r->sharedMaterials().empty())
            continue;
        const Matrix4x4& m = go->transformPtr()->localToWorldMatrix();
        Bounds wb = WorldBounds(mesh->bounds(), m);
        if (!frustum.Visible(wb)) continue;
        r->MarkVisible(frameMark);
        ++stats.visibleRenderers;
        addItems(r, mesh, r->sharedMaterials(), m, wb);
    }
    for (auto& q : queued) {
        if (!q.anyCamera && q.camera.Get() != &cam) continue;
        if (q.anyCamera && !SeesLayer(mask, q.layer)) continue;
        if (q.mesh->vertexCount() == 0) continue;
        Bounds wb = WorldBounds(q.mesh->bounds(), q.matrix);
        if (!frustum.Visible(wb)) continue;
        const Material* mat = q.material.get();
        if (!mat->shader()) continue;
        // The inner max keeps the upper bound from falling below zero, which std::clamp does not
        // allow. With three submeshes, 5 becomes 2 and -1 becomes 0.
        int sub = std::clamp(q.submesh, 0, std::max(0, q.mesh->subMeshCount() - 1));
        items.push_back({mat, mat->shader(), q.mesh.get(), sub, mat->renderQueue(), 0, 0,
                         glm::dot(wb.center - camPos, camFwd), &q.matrix, Mirrored(q.matrix)});
    }

    for (auto& it : items)
        it.MakeKeys();
    std::sort(items.begin(), items.end(), DrawsBefore);
    Submit(items, &cam, HasFlag(cam.depthTextureMode(), DepthTextureMode::Depth));
    gpu->SetScissor(nullptr);
    rendering = previous;
}

// Expects sorted items, because only neighbours are merged. All matrices are uploaded at once in
// item order, so a batch is just a range of them: with base 10 and items A, A, B, the first draw
// starts at 10 with two instances and the second at 12 with one.
void RenderSystem::Submit(std::vector<DrawItem>& items, const Camera* cam, bool depthCapture) {
    instanceScratch.clear();
    instanceScratch.reserve(items.size());
    for (auto& it : items)
        instanceScratch.push_back(*it.model);
    int base =
        items.empty() ? 0 : gpu->AppendInstances(instanceScratch.data(), static_cast<int>(items.size()));
    bool captured = false;
    size_t i = 0;
    while (i < items.size()) {
        const DrawItem& first = items[i];
        // Captured just before the first transparent draw, so the depth texture holds the opaque
        // geometry and transparent shaders can read it.
        if (depthCapture && !captured && first.queue > RenderQueue::GeometryLast) {
            gpu->CaptureDepthTexture();
            captured = true;
        }
        size_t j = i + 1;
        while (j < items.size() && items[j].mesh == first.mesh && items[j].submesh == first.submesh &&
               items[j].material == first.material && items[j].shader == first.shader &&
               items[j].flip == first.flip && items[j].queue == first.queue)
            ++j;
        DrawBatch b;
        b.mesh = first.mesh;
        b.submesh = first.submesh;
        b.material = first.material;
        // Shadow items have no material, so the shader has to be passed explicitly.
        b.shaderOverride = first.material ? nullptr : first.shader;
        b.firstInstance = base + static_cast<int>(i);
        b.instanceCount = static_cast<int>(j - i);
        b.flipWinding = first.flip;
        gpu->Draw(b);
        ++stats.drawCalls;
        stats.instances += b.instanceCount;
        i = j;
    }
    // With no transparent items, or no items at all, the loop never captured, so it is done here.
    if (depthCapture && !captured) gpu->CaptureDepthTexture();
    (void)cam;
}

} // namespace engine
