#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/internal/CanvasSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {
namespace {

struct PointerState {
    PointerEventData data;
    bool pressed = false;
    Vector2 lastPosition{0.0f};
};

// Quick taps on one spot are one gesture, owned by what took its first press.
// A screen that closes under a burst of taps must not hand the later taps to
// whatever it uncovers: a tap of the burst reaches its owner or nothing.
struct TapBurst {
    bool running = false;
    Ref<GameObject> owner; // reads empty once destroyed, and the burst goes on without it
    float lastTime = 0;    // unscaled time of the burst's last press or release
    Vector2 position{0.0f};
};

// A tap that comes this soon after the last one, about a fingertip away, continues it.
constexpr float kBurstInterval = 0.35f;
constexpr float kBurstReachOfScreenHeight = 0.05f;

struct State {
    int dragThreshold = 10;
    bool enabled = true;
    PointerState pointer;
    Ref<GameObject> selected;
    TapBurst burst;
};
State& S() {
    static State s;
    return s;
}

// Enabled behaviours of the object that answer I.
template <typename I> std::vector<Ref<Behaviour>> Handlers(GameObject* go) {
    std::vector<Ref<Behaviour>> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (auto& c : go->allComponents())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (b->enabled() && dynamic_cast<I*>(b)) out.emplace_back(b);
    return out;
}

// The object itself or the nearest parent that answers I.
template <typename I> GameObject* HandlerObject(GameObject* go) {
    for (Transform* t = go ? go->transformPtr() : nullptr; t; t = t->parentPtr())
        if (!Handlers<I>(t->owner()).empty()) return t->owner();
    return nullptr;
}

template <typename I, typename Fn> bool Execute(GameObject* go, PointerEventData& data, Fn fn) {
    auto handlers = Handlers<I>(go);
    for (auto& h : handlers) {
        Behaviour* b = h.Get();
        if (!b || !b->isActiveAndEnabled()) continue;
        try {
            fn(dynamic_cast<I*>(b), data);
        } catch (const MissingReference& e) {
            Log::Error(std::string("MissingReference in pointer handler on ") + b->name() + ": " + e.what());
        }
    }
    return !handlers.empty();
}

RaycastResult TopHit(Vector2 p) {
    auto hits = EventSystem::RaycastAll(p);
    return hits.empty() ? RaycastResult{} : hits.front();
}

Camera* CameraOf(const RaycastResult& hit) {
    if (!hit.gameObject) return nullptr;
    for (Transform* t = hit.gameObject->transformPtr(); t; t = t->parentPtr())
        if (auto c = t->owner()->GetComponent<Canvas>()) return c->eventCamera();
    return nullptr;
}

// What takes a press on this hit: its press handler, else its click handler.
GameObject* PressTarget(GameObject* hit) {
    if (GameObject* down = HandlerObject<IPointerDownHandler>(hit)) return down;
    return HandlerObject<IPointerClickHandler>(hit);
}

float BurstReach() {
    return kBurstReachOfScreenHeight * static_cast<float>(Screen::height());
}

bool ContinuesBurst(const TapBurst& b, Vector2 pos) {
    if (!b.running) return false;
    const float since = Time::unscaledTime() - b.lastTime;
    return since >= 0 && since <= kBurstInterval && glm::distance(pos, b.position) <= BurstReach();
}

// A press of a running burst that would reach anything but the burst's owner
// (closed since, or covered by what opened in its place) is spent: nothing
// sees it, canvas or scene, until the finger lifts.
bool SpendsBurstPress(TapBurst& b, Vector2 pos) {
    if (!ContinuesBurst(b, pos)) {
        b = TapBurst{};
        return false;
    }
    b.lastTime = Time::unscaledTime();
    b.position = pos;
    GameObject* owner = b.owner.Get();
    if (owner && owner->activeInHierarchy() && PressTarget(TopHit(pos).gameObject.Get()) == owner) return false;
    return true;
}

void Release(PointerState& ps, Vector2 pos) {
    PointerEventData& d = ps.data;
    // A press that became a drag, or slid away, was no tap: it ends any burst.
    TapBurst& burst = S().burst;
    if (d.dragging || glm::distance(pos, d.pressPosition) > BurstReach()) {
        burst = TapBurst{};
    } else {
        burst.lastTime = Time::unscaledTime();
        burst.position = pos;
    }
    d.position = pos;
    d.pointerCurrentRaycast = TopHit(pos);
    GameObject* press = d.pointerPress.Get();
    if (press)
        Execute<IPointerUpHandler>(press, d,
                                   [](IPointerUpHandler* h, PointerEventData& e) { h->OnPointerUp(e); });
    GameObject* clickNow = HandlerObject<IPointerClickHandler>(d.pointerCurrentRaycast.gameObject.Get());
    if (press && press == clickNow && d.eligibleForClick) {
        d.clickCount += 1;
        d.clickTime = Time::unscaledTime();
        Execute<IPointerClickHandler>(
            press, d, [](IPointerClickHandler* h, PointerEventData& e) { h->OnPointerClick(e); });
    }
    if (d.dragging && d.pointerDrag)
        Execute<IEndDragHandler>(d.pointerDrag.Get(), d,
                                 [](IEndDragHandler* h, PointerEventData& e) { h->OnEndDrag(e); });
    d.dragging = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerDrag.Reset();
    d.eligibleForClick = false;
    ps.pressed = false;
}

void Press(PointerState& ps, Vector2 pos) {
    PointerEventData& d = ps.data;
    int clicks = d.clickCount;
    d = PointerEventData{};
    d.clickCount = clicks;
    d.position = d.pressPosition = pos;
    d.eligibleForClick = true;
    RaycastResult hit = TopHit(pos);
    d.pointerCurrentRaycast = d.pointerPressRaycast = hit;
    d.rawPointerPress = hit.gameObject;
    d.pointerEnter = hit.gameObject;
    d.pressEventCamera = d.enterEventCamera = Ref<Camera>(CameraOf(hit));
    GameObject* target = PressTarget(hit.gameObject.Get());
    if (target && !Handlers<IPointerDownHandler>(target).empty())
        Execute<IPointerDownHandler>(
            target, d, [](IPointerDownHandler* h, PointerEventData& e) { h->OnPointerDown(e); });
    d.pointerPress = Ref<GameObject>(target);
    TapBurst& burst = S().burst;
    // A press that nothing on the canvas takes starts no burst: the scene's own taps go on as they were.
    if (!burst.running && target) {
        burst.running = true;
        burst.owner = d.pointerPress;
        burst.lastTime = Time::unscaledTime();
        burst.position = pos;
    }
    S().selected = d.pointerPress;
    GameObject* drag = HandlerObject<IDragHandler>(hit.gameObject.Get());
    d.pointerDrag = Ref<GameObject>(drag);
    if (drag)
        Execute<IInitializePotentialDragHandler>(
            drag, d,
            [](IInitializePotentialDragHandler* h, PointerEventData& e) { h->OnInitializePotentialDrag(e); });
    ps.pressed = true;
    ps.lastPosition = pos;
}

void Move(PointerState& ps, Vector2 pos) {
    PointerEventData& d = ps.data;
    d.delta = pos - ps.lastPosition;
    d.position = pos;
    GameObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    if (!d.dragging) {
        float threshold = static_cast<float>(S().dragThreshold);
        if (d.useDragThreshold && glm::distance(pos, d.pressPosition) < threshold) return;
        d.pointerCurrentRaycast = TopHit(pos);
        Execute<IBeginDragHandler>(drag, d,
                                   [](IBeginDragHandler* h, PointerEventData& e) { h->OnBeginDrag(e); });
        d.dragging = true;
        // A drag taken by another object (a scroll view under a button) ends the press: no click.
        if (d.pointerPress && d.pointerPress.Get() != drag) {
            Execute<IPointerUpHandler>(d.pointerPress.Get(), d,
                                       [](IPointerUpHandler* h, PointerEventData& e) { h->OnPointerUp(e); });
            d.pointerPress.Reset();
        }
        d.eligibleForClick = false;
    }
    if (d.delta != Vector2(0.0f) && d.pointerDrag)
        Execute<IDragHandler>(d.pointerDrag.Get(), d,
                              [](IDragHandler* h, PointerEventData& e) { h->OnDrag(e); });
}

} // namespace

float EventSystem::tapBurstInterval() {
    return kBurstInterval;
}
int EventSystem::pixelDragThreshold() {
    return S().dragThreshold;
}
void EventSystem::SetPixelDragThreshold(int pixels) {
    S().dragThreshold = std::max(0, pixels);
}
void EventSystem::SetEnabled(bool enabled) {
    S().enabled = enabled;
}
bool EventSystem::enabled() {
    return S().enabled;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 p) {
    canvas_system::Update();
    std::vector<RaycastResult> out;
    const auto& items = canvas_system::Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const CanvasItem& item = *it;
        Graphic* g = item.graphic;
        if (!g) continue; // particles take no pointer
        if (!g->raycastTarget || !item.blocksRaycasts) continue;
        if (item.clip && !(p.x >= item.clipRect.xMin() && p.x <= item.clipRect.xMax() &&
                           p.y >= item.clipRect.yMin() && p.y <= item.clipRect.yMax()))
            continue;
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        Camera* cam = item.canvas->eventCamera();
        Vector2 local;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, p, cam, local)) continue;
        Rect r = rt->rect();
        if (local.x < r.xMin() || local.x > r.xMax() || local.y < r.yMin() || local.y > r.yMax()) continue;
        if (!g->HitsLocalPoint(local)) continue;
        RaycastResult res;
        res.gameObject = Ref<GameObject>(g->owner());
        res.screenPosition = p;
        res.sortingOrder = item.sortingOrder;
        res.depth = item.depth;
        out.push_back(res);
    }
    return out;
}

bool EventSystem::IsPointerOverGameObject() {
    return IsPointerOverGameObject(-1);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    Vector2 p;
    if (pointerId <= 0) {
        p = Vector2(Input::mousePosition());
    } else {
        bool found = false;
        for (const Touch& t : Input::touches())
            if (t.fingerId == pointerId) {
                p = t.position;
                found = true;
            }
        if (!found) return false;
    }
    return !RaycastAll(p).empty();
}

Ref<GameObject> EventSystem::currentSelectedGameObject() {
    return S().selected;
}
void EventSystem::SetSelectedGameObject(const Ref<GameObject>& object) {
    S().selected = object;
}

void EventSystem::Process() {
    State& s = S();
    if (!s.enabled) return;
    PointerState& ps = s.pointer;
    Vector2 pos(Input::mousePosition());
    // A press whose objects vanished simply ends; nothing is sent to them.
    if (Input::GetMouseButtonDown(0)) {
        if (ps.pressed) Release(ps, ps.lastPosition);
        if (SpendsBurstPress(s.burst, pos)) {
            Input::SwallowPress();
            ps.lastPosition = pos;
            return;
        }
        Press(ps, pos);
    }
    if (ps.pressed) {
        if (pos != ps.lastPosition) Move(ps, pos);
        if (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0)) Release(ps, pos);
    }
    ps.lastPosition = pos;
}

void EventSystem::Reset() {
    State& s = S();
    s.pointer = PointerState{};
    s.burst = TapBurst{};
    s.selected.Reset();
}

} // namespace engine
