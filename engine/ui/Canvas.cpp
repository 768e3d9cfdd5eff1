/*
 * Turns the live canvases into one flat, sorted list of items and then into draw commands.
 * Canvases register themselves on construction; Update picks the active root ones, places them,
 * walks their hierarchies solving rectangles as it goes, and flattens the sorted groups into the
 * item list. BuildDrawList reads that list and never refreshes it, so Update has to run first, as
 * BuildFrame does. The list, the groups and the last draw list live in a single CanvasLoop, whose
 * items hold raw pointers and are dropped when an object is destroyed.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/internal/CanvasSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/render/Camera.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serial/Field.h"
#include "engine/ui/Font.h"

namespace engine {

const UiRenderCallback& CurrentUiRenderCallback();

namespace {

// Never destroyed: scene objects left at exit are deleted after function statics.
std::vector<Canvas*>& Registry() {
    static auto* list = new std::vector<Canvas*>();
    return *list;
}

// Items that sort as one block: those of a root canvas, or of a nested canvas with
// overrideSorting. seq is the creation order and settles ties.
struct Group {
    int modeRank = 0;
    int order = 0;
    int seq = 0;
    std::vector<CanvasItem> items;
};

// Passed by value down the walk, so a change made at one object reaches its descendants but not
// its siblings. clipRect has meaning only while clip is true.
struct WalkState {
    float alpha = 1;
    bool blocks = true;
    bool clip = false;
    Rect clipRect;
};

class CanvasLoop : public EngineSystem {
public:
    const char* systemName() const override { return "Canvas"; }
    void BeginFrame() override {
        // Comes before the events so that handlers and hit tests work on this frame's rectangles.
        canvas_system::Update();
        // An exception from an event handler is logged here and costs the rest of this frame's
        // event processing, not the frame itself.
        try {
            EventSystem::Process();
        } catch (const std::exception& e) {
            Log::Error(std::string("Pointer event failed: ") + e.what());
        }
    }
    void Draw() override {
        // With a renderer the list is built inside its overlay pass, after the
        // 3D scene of this same frame; without one it is built here.
        if (rendererDraws && rendererDraws()) return;
        canvas_system::BuildFrame();
    }
    // Items point straight at components, so the whole list goes when an object dies; the next
    // Update refills it. The groups keep old copies, but Update clears them before reading.
    void OnObjectDestroyed(GameObject&) override { items.clear(); }
    void OnWorldReset() override {
        items.clear();
        lastList.Clear();
        EventSystem::Reset();
    }

    std::vector<CanvasItem> items;
    std::vector<Group> groups;
    UiDrawList lastList;
    std::function<bool()> rendererDraws;
};

CanvasLoop& Loop() {
    static auto* loop = new CanvasLoop(); // the world keeps a pointer to it until exit
    return *loop;
}

// World-space canvases sort beneath screen-space-camera ones, and those beneath overlays, whatever
// their sortingOrder.
int ModeRank(RenderMode m) {
    switch (m) {
    case RenderMode::WorldSpace:
        return 0;
    case RenderMode::ScreenSpaceCamera:
        return 1;
    case RenderMode::ScreenSpaceOverlay:
        return 2;
    }
    return 2;
}

// Called after the object's own rectangle is solved and before its children are visited, so what a
// group sets on the children is there when Walk solves them.
void RunLayoutGroups(RectTransform& rt) {
    for (auto& c : rt.owner()->allComponents())
        if (UiKindOf(*c) & kUiLayoutGroup)
            if (auto* g = static_cast<LayoutGroup*>(c.get()); g->enabled()) g->SetLayout(rt);
}

// A screen canvas laid out and drawn like an overlay (no camera of its own).
bool DrawsModels(const Canvas& root) {
    // World space is ruled out first because such a canvas also gets a null event camera when
    // there is no main camera.
    return root.renderMode != RenderMode::WorldSpace && !root.eventCamera();
}

// Goes over the components twice: first to settle group, alpha and clip, then to emit items. A
// mask or canvas group therefore affects graphics on its own object, in whatever order the
// components were added. Parents are emitted before children, so children draw on top.
void Walk(Transform* t, Canvas* root, size_t groupIndex, WalkState state, std::vector<Group>& groups) {
    GameObject* go = t->owner();
    if (!go->activeInHierarchy()) return;
    auto* rt = RectTransform::Of(t);
    if (rt) {
        rt->ApplyLayout();
        RunLayoutGroups(*rt);
    }
    unsigned kinds = 0;
    for (auto& comp : go->allComponents()) {
        unsigned kind = UiKindOf(*comp);
        kinds |= kind;
        if (kind == 0) continue;
        if (kind & kUiCanvas) {
            auto* c = static_cast<Canvas*>(comp.get());
            if (c != root && c->enabled() && c->overrideSorting) {
                // A new group takes this canvas and everything below it; groupIndex is a local
                // copy, so siblings stay in the old group. The rank comes from the root, so a
                // nested canvas never leaves its root's mode band. An index is used because
                // push_back can move the groups.
                Group g;
                g.modeRank = ModeRank(root->renderMode);
                g.order = c->sortingOrder;
                g.seq = static_cast<int>(groups.size());
                groups.push_back(std::move(g));
                groupIndex = groups.size() - 1;
            }
        } else if (kind & kUiCanvasGroup) {
            auto* cg = static_cast<CanvasGroup*>(comp.get());
            if (!cg->enabled()) continue;
            // Drops what was inherited before this group's own values apply: under a parent at
            // 0.5, an own alpha of 0.8 gives 0.8 here instead of 0.4.
            if (cg->ignoreParentGroups) {
                state.alpha = 1;
                state.blocks = true;
            }
            state.alpha *= cg->alpha;
            state.blocks = state.blocks && cg->blocksRaycasts;
        } else if (kind & kUiRectMask) {
            auto* m = static_cast<RectMask2D*>(comp.get());
            if (!m->enabled() || !rt) continue;
            Rect r = RectTransformUtility::ScreenRect(rt, root->eventCamera());
            if (state.clip) {
                Rect a = state.clipRect;
                // Intersects with the mask above. The outer max keeps disjoint masks from giving a
                // negative size: 0..100 against 150..200 gives 150..150, an empty width.
                r = Rect::MinMaxRect(std::max(a.xMin(), r.xMin()), std::max(a.yMin(), r.yMin()),
                                     std::max(std::max(a.xMin(), r.xMin()), std::min(a.xMax(), r.xMax())),
                                     std::max(std::max(a.yMin(), r.yMin()), std::min(a.yMax(), r.yMax())));
            }
            state.clip = true;
            state.clipRect = r;
        }
    }
    for (auto& comp : go->allComponents()) {
        // kinds does not change in this loop, so this leaves on the first pass when the object has
        // nothing to draw.
        if (!(kinds & (kUiGraphic | kUiParticles | kUiRenderer))) break;
        const unsigned kind = UiKindOf(*comp);
        CanvasItem item;
        if (kind & kUiGraphic) {
            auto* g = static_cast<Graphic*>(comp.get());
            if (!g->enabled()) continue;
            item.graphic = g;
        } else if (kind & kUiParticles) {
            // Drawn here, in hierarchy order, instead of by the cameras.
            auto* ps = static_cast<ParticleSystem*>(comp.get());
            if (!ps->canvasSpace || !ps->enabled()) continue;
            item.particles = ps;
        } else if (kind & kUiRenderer) {
            // Screen canvases draw their 3D models themselves; a world-space
            // canvas leaves them to the cameras, in the world where they are.
            if (!DrawsModels(*root)) continue;
            item.renderer = static_cast<Renderer*>(comp.get());
        } else {
            continue;
        }
        // The root, not the nearest canvas: BuildDrawList takes the camera and drawOverScene from
        // it.
        item.canvas = root;
        item.clip = state.clip;
        item.clipRect = state.clipRect;
        item.alpha = state.alpha;
        item.blocksRaycasts = state.blocks;
        groups[groupIndex].items.push_back(item);
    }
    for (int i = 0; i < t->childCount(); ++i)
        Walk(t->GetChildPtr(i), root, groupIndex, state, groups);
}

// sizeOnly leaves the transform's pose alone (a canvas just added may still
// be switched to world space by whoever added it).
void PlaceRoot(Canvas& c, bool sizeOnly = false) {
    RectTransform* rt = c.rectTransform();
    if (!rt) return;
    if (c.renderMode == RenderMode::WorldSpace) {
        rt->ClearRootRect();
        return;
    }
    Vector2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    float scale = 1.0f;
    if (auto scaler = c.owner()->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        scale = scaler->ComputeScaleFactor(screen);
    c.SetScaleFactor(scale);
    // Reads the factor back from the canvas because SetScaleFactor replaces unusable values with
    // 1, which keeps this division valid. A 1080 x 1920 screen at factor 2 becomes 540 x 960
    // canvas units.
    rt->SetRootRect(screen / c.scaleFactor());
    if (sizeOnly) return;
    if (Camera* cam = c.renderMode == RenderMode::ScreenSpaceCamera ? c.worldCamera.Get() : nullptr) {
        // In front of the camera at its plane distance, filling its view: one
        // screen pixel is the world size of a pixel at that distance.
        const Transform* ct = cam->owner()->transformPtr();
        // Keeps the plane just beyond the near plane so it is not cut away: distance 0.1 with a
        // near plane at 0.3 becomes 0.303.
        float d = std::max(c.planeDistance, cam->nearClipPlane() * 1.01f);
        // World height the camera sees at distance d. An orthographic size is half the height; a
        // 60 degree field of view at distance 100 sees about 115.5 units.
        float viewHeight = cam->orthographic()
                               ? 2.0f * cam->orthographicSize()
                               : 2.0f * d * std::tan(cam->fieldOfView() * 0.5f * 3.14159265f / 180.0f);
        float perPixel = viewHeight / std::max(1.0f, static_cast<float>(cam->pixelHeight()));
        // One canvas unit is scaleFactor pixels, each perPixel world units wide.
        Vector3 s(c.scaleFactor() * perPixel);
        if (rt->localScale() != s) rt->SetLocalScale(s);
        Quaternion q = ct->rotation();
        // A centred pivot lies on the camera's axis. Any other is shifted along the camera's own
        // right and up axes, so the rectangle still fills the view.
        Vector3 pivotAt = ct->position() + ct->forward() * d +
                          q * Vector3((rt->pivot() - Vector2(0.5f)) * screen * perPixel, 0.0f);
        if (rt->position() != pivotAt) rt->SetPosition(pivotAt);
        if (rt->rotation() != q) rt->SetRotation(q);
        return;
    }
    Vector3 s(c.scaleFactor());
    if (rt->localScale() != s) rt->SetLocalScale(s);
    // On a 1080 x 1920 screen the centre is (540, 960); a pivot of (0, 0) subtracts the same
    // amount and lands at the origin, while a pivot of (0.5, 0.5) stays at the centre.
    Vector3 centre(screen * 0.5f, 0.0f);
    // The pivot sits at the screen's centre point so the rectangle covers the screen.
    Vector3 pivotAt = centre + Vector3((rt->pivot() - Vector2(0.5f)) * screen, 0.0f);
    if (rt->position() != pivotAt) rt->SetPosition(pivotAt);
    if (rt->rotation() != Quaternion(1, 0, 0, 0)) rt->SetRotation(Quaternion(1, 0, 0, 0));
}

} // namespace

// ---------------------------------------------------------------- kinds

unsigned UiKindOf(const Component& c) {
    // The casts run once per concrete type and the resulting bits are cached. Callers static_cast
    // on the strength of these bits, so a new kind needs its own test below. The map has no lock,
    // so calls must stay on one thread.
    static std::unordered_map<const std::type_info*, unsigned> cache;
    const std::type_info* type = &typeid(c);
    auto it = cache.find(type);
    if (it != cache.end()) return it->second;
    auto* p = const_cast<Component*>(&c);
    unsigned k = 0;
    if (dynamic_cast<Canvas*>(p)) k |= kUiCanvas;
    if (dynamic_cast<CanvasGroup*>(p)) k |= kUiCanvasGroup;
    if (dynamic_cast<RectMask2D*>(p)) k |= kUiRectMask;
    if (dynamic_cast<Graphic*>(p)) k |= kUiGraphic;
    if (dynamic_cast<LayoutGroup*>(p)) k |= kUiLayoutGroup;
    if (dynamic_cast<LayoutElement*>(p)) k |= kUiLayoutElement;
    if (dynamic_cast<ILayoutSize*>(p)) k |= kUiLayoutSize;
    if (dynamic_cast<ParticleSystem*>(p)) k |= kUiParticles;
    if (dynamic_cast<Renderer*>(p)) k |= kUiRenderer;
    cache.emplace(type, k);
    return k;
}

// ---------------------------------------------------------------- Canvas

Canvas::Canvas() {
    // Every canvas is listed, even a disabled or nested one; the loops over the registry filter
    // for active roots themselves.
    Registry().push_back(this);
}
Canvas::~Canvas() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}
const std::vector<Canvas*>& Canvas::all() {
    return Registry();
}

void Canvas::SetScaleFactor(float value) {
    // Zero, negative, infinite and NaN factors become 1, since PlaceRoot divides by the result.
    scale = (std::isfinite(value) && value > 0) ? value : 1.0f;
}

Canvas* Canvas::rootCanvas() const {
    // Climbs to the top without stopping, so the last enabled canvas met is the outermost.
    // Disabled ones above are passed over, but this canvas is the answer when none is found, even
    // if it is disabled itself.
    Canvas* found = const_cast<Canvas*>(this);
    for (Transform* t = owner()->transformPtr()->parentPtr(); t; t = t->parentPtr())
        if (auto c = t->owner()->GetComponent<Canvas>(); c && c->enabled()) found = c.Get();
    return found;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}
RectTransform* Canvas::rectTransform() const {
    return RectTransform::Of(owner()->transformPtr());
}
Camera* Canvas::eventCamera() const {
    // Mode and camera come from the root, so a nested canvas's own settings for them have no
    // effect.
    const Canvas* r = rootCanvas();
    // A screen-space-camera canvas without a camera is drawn like an overlay.
    if (r->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (r->renderMode == RenderMode::WorldSpace && !r->worldCamera) return Camera::main().Get();
    return r->worldCamera.Get();
}

void Canvas::ForceUpdateCanvases() {
    // Also rebuilds the item list, so do not call it while looping over canvas_system::Items().
    canvas_system::Update();
}

void Canvas::Awake() {
    // Rectangles made right after the canvas already see the screen's size.
    if (isRootCanvas()) PlaceRoot(*this, true);
}

// Sizes and poses the roots only; child rectangles and the item list stay as the last Update left
// them.
void canvas_system::PlaceRoots() {
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) PlaceRoot(*c);
}

// ---------------------------------------------------------------- the loop

EngineSystem& canvas_system::FrameSystem() {
    return Loop();
}

void canvas_system::Update() {
    CanvasLoop& loop = Loop();
    loop.groups.clear();
    loop.items.clear();
    // Gathered before any layout runs, because a canvas created meanwhile would grow the registry
    // and break a loop over it.
    std::vector<Canvas*> roots;
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    for (Canvas* c : roots) {
        // Turned before the walk, so mask rectangles projected through the camera use this frame's
        // rotation.
        if (c->facesCamera && c->renderMode == RenderMode::WorldSpace)
            if (Camera* cam = c->eventCamera()) c->owner()->transformPtr()->SetRotation(cam->transform()->rotation());
        PlaceRoot(*c);
        Group g;
        g.modeRank = ModeRank(c->renderMode);
        g.order = c->sortingOrder;
        g.seq = static_cast<int>(loop.groups.size());
        loop.groups.push_back(std::move(g));
        Walk(c->owner()->transformPtr(), c, loop.groups.size() - 1, WalkState{}, loop.groups);
    }
    // Mode first, then order, then creation. A nested canvas with order 5 under an overlay root of
    // order 0 draws above another overlay root of order 3.
    std::stable_sort(loop.groups.begin(), loop.groups.end(), [](const Group& a, const Group& b) {
        if (a.modeRank != b.modeRank) return a.modeRank < b.modeRank;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    // Counts across all groups, so each item has its own depth and a higher one is drawn later.
    int depth = 0;
    for (auto& g : loop.groups)
        for (auto& item : g.items) {
            item.sortingOrder = g.order;
            item.depth = depth++;
            loop.items.push_back(item);
        }
}

const std::vector<CanvasItem>& canvas_system::Items() {
    return Loop().items;
}

namespace {

// One square per particle, in canvas units around its position, tinted by
// its colour and the canvas groups above it.
void PopulateParticles(UiDrawList& out, const ParticleSystem& ps, const CanvasItem& item,
                       const Camera* worldCamera) {
    if (ps.particles().empty() || item.alpha <= 0.0f) return;
    UiDrawCommand state;
    state.worldCamera = worldCamera;
    state.overScene = item.canvas->drawOverScene;
    state.clip = item.clip;
    state.clipRect = item.clipRect;
    // With a material texture each particle shows the whole picture. With the font atlas both
    // corners collapse to one point, so the square takes a single flat texel.
    Vector2 uv0(0.0f), uv1(1.0f);
    if (ps.renderer.material && ps.renderer.material->mainTexture()) {
        state.texture = ps.renderer.material->mainTexture();
    } else if (auto font = Font::Default()) {
        state.fontAtlas = &font->atlas();
        uv0 = uv1 = font->atlas().solidUv() * 0.5f;
    }
    const Vector2 uvs[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    const Vector3 scale = ps.owner()->transformPtr()->lossyScale();
    for (const Particle& p : ps.particles()) {
        Color c = p.color;
        c.a *= item.alpha;
        if (c.a <= 0.0f) continue;
        Vector3 centre = ps.WorldPosition(p);
        // Only the x scale counts, made positive so a mirrored parent does not flip the square:
        // size 20 at scale -0.5 gives a half width of 5.
        float h = 0.5f * p.size * std::abs(scale.x);
        const Vector3 corners[4] = {centre + Vector3(-h, -h, 0), centre + Vector3(h, -h, 0),
                                    centre + Vector3(h, h, 0), centre + Vector3(-h, h, 0)};
        out.AddQuad(state, corners, uvs, c);
    }
}

} // namespace

namespace {
std::function<bool(const Graphic&)>& DrawFilter() {
    static auto* filter = new std::function<bool(const Graphic&)>();
    return *filter;
}
} // namespace

// An empty function removes the filter. Only graphics are asked about; particles and models are
// handled before the test in BuildDrawList.
void canvas_system::SetDrawFilter(std::function<bool(const Graphic&)> keep) {
    DrawFilter() = std::move(keep);
}

void canvas_system::BuildDrawList(UiDrawList& out) {
    out.Clear();
    const auto& keep = DrawFilter();
    for (const CanvasItem& item : Loop().items) {
        // World-space and screen-space-camera canvases stay in world units:
        // the renderer draws them through their camera, depth-tested into the
        // scene it drew.
        const Camera* worldCamera = item.canvas->eventCamera();
        // A world-space canvas with no camera of its own and no main camera cannot be projected,
        // so it is left out. A screen canvas without a camera goes on as an overlay.
        if (!worldCamera && item.canvas->renderMode == RenderMode::WorldSpace) continue;
        if (item.particles) {
            PopulateParticles(out, *item.particles, item, worldCamera);
            continue;
        }
        if (item.renderer) {
            // Group alpha only decides whether the model is drawn; the command carries no alpha.
            // It carries no camera either, as Walk collects models only for canvases that have
            // none.
            if (item.alpha <= 0.0f) continue;
            UiDrawCommand state;
            state.renderer = item.renderer;
            state.clip = item.clip;
            state.clipRect = item.clipRect;
            out.AddRenderer(state);
            continue;
        }
        if (keep && !keep(*item.graphic)) continue;
        UiDrawCommand state;
        state.worldCamera = worldCamera;
        state.overScene = item.canvas->drawOverScene;
        state.material = item.graphic->material.get();
        state.clip = item.clip;
        state.clipRect = item.clipRect;
        // Tint and group alpha multiply, so 0.8 under 0.5 gives 0.4; at zero the graphic builds no
        // geometry.
        Color multiplier = item.graphic->tint;
        multiplier.a *= item.alpha;
        if (multiplier.a <= 0.0f) continue;
        item.graphic->Populate(out, state, multiplier);
    }
}

namespace {
// Skips inactive branches as Walk does, so it marks renderers only where Walk could collect them.
void MarkBelow(Transform* t, std::vector<Ref<Renderer>>& out) {
    GameObject* go = t->owner();
    if (!go->activeInHierarchy()) return;
    for (auto& comp : go->allComponents())
        if (UiKindOf(*comp) & kUiRenderer) {
            auto* r = static_cast<Renderer*>(comp.get());
            r->drawnByCanvas = true;
            out.emplace_back(r);
        }
    for (int i = 0; i < t->childCount(); ++i)
        MarkBelow(t->GetChildPtr(i), out);
}
} // namespace

void canvas_system::MarkCanvasRenderers() {
    static auto* marked = new std::vector<Ref<Renderer>>();
    // Flags from the previous call are undone first, so a renderer moved out of a canvas, or whose
    // canvas was switched off, goes back to the cameras. Refs that have become empty are skipped.
    for (auto& r : *marked)
        if (r) r->drawnByCanvas = false;
    marked->clear();
    for (Canvas* c : Registry())
        if (c->isActiveAndEnabled() && c->isRootCanvas() && DrawsModels(*c))
            MarkBelow(c->owner()->transformPtr(), *marked);
}

const UiDrawList& LastUiDrawList() {
    return Loop().lastList;
}

const UiDrawList& canvas_system::BuildFrame() {
    CanvasLoop& loop = Loop();
    // Lays out again, since objects may have moved after the update at the start of the frame.
    canvas_system::Update();
    canvas_system::BuildDrawList(loop.lastList);
    if (const auto& cb = CurrentUiRenderCallback()) cb(loop.lastList);
    return loop.lastList;
}

// The function returns true when the renderer has drawn the interface this frame, and Draw then
// does nothing. Without one, Draw builds the frame itself.
void canvas_system::SetRendererDraws(std::function<bool()> drawsThisFrame) {
    Loop().rendererDraws = std::move(drawsThisFrame);
}

// The scale factor is not visited, because PlaceRoot works it out again for screen canvases.
void Canvas::VisitFields(FieldVisitor& v) {
    v("renderMode", renderMode);
    v("worldCamera", worldCamera);
    v("planeDistance", planeDistance);
    v("drawOverScene", drawOverScene);
    v("facesCamera", facesCamera);
    v("overrideSorting", overrideSorting);
    v("sortingOrder", sortingOrder);
}

} // namespace engine
