#include "garden/sites/GardenTargetArrows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Quat.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "garden/GardenController.h"
#include "screens/UI_Garden.h"

BREW_REGISTER_COMPONENT(GardenTargetArrow)
BREW_REGISTER_COMPONENT(GardenTargetArrows)

using engine::Ref;
using engine::Vector2;
using engine::Vector3;

void GardenTargetArrow::VisitFields(engine::FieldVisitor& v) {
    v("rotatePivot", rotatePivot);
    v("targetImage", targetImage);
    v("manaImage", manaImage);
    v("giftImage", giftImage);
    v("gemRocksimage", gemRocksimage);
}

void GardenTargetArrow::Awake() {
    init = true;
    rt = GetComponent<engine::RectTransform>();
    cam = engine::Camera::main();
    if (auto p = transform()->parent()) parent = p->gameObject()->GetComponent<engine::RectTransform>();
}

void GardenTargetArrow::SetManaTree(bool isMana, int gemrockIdx) {
    std::shared_ptr<engine::Sprite> icon = isMana ? manaImage : giftImage;
    if (gemrockIdx >= 0 && static_cast<std::size_t>(gemrockIdx) < gemRocksimage.size())
        icon = gemRocksimage[static_cast<std::size_t>(gemrockIdx)];
    if (targetImage) targetImage->sprite = icon;
}

Vector2 GardenTargetArrow::EdgePoint(Vector2 l, Vector2 size) {
    const float len = std::sqrt(l.x * l.x + l.y * l.y);
    if (!(len > 0.0f)) return {0, 0};
    const Vector2 n(l.x / len, l.y / len);
    float k = len;
    // An axis the direction does not move along sets no limit.
    if (n.x != 0.0f) k = std::min(k, std::fabs(size.x * 0.5f / n.x));
    if (n.y != 0.0f) k = std::min(k, std::fabs(size.y * 0.5f / n.y));
    return {n.x * k, n.y * k};
}

const engine::Camera* GardenTargetArrow::UiCamera() {
    if (!drawnOn) drawnOn = GetComponentInParent<engine::Canvas>();
    return drawnOn && drawnOn->renderMode != engine::RenderMode::ScreenSpaceOverlay ? drawnOn->worldCamera.Get()
                                                                                     : nullptr;
}

GardenTargetArrow::Aim GardenTargetArrow::AimAt(Vector3 p) {
    if (!init) Awake();
    return AimAt(p, engine::RectTransformUtility::ScreenToRectangle(parent.Get(), UiCamera()));
}

GardenTargetArrow::Aim GardenTargetArrow::AimAt(Vector3 p, const engine::RectTransformUtility::ScreenToRectangle& area) {
    if (!init) Awake();
    worldPos = p;
    Aim aim;
    if (!cam) cam = engine::Camera::main();
    if (!cam || !parent) return aim;
    const Vector3 s3 = cam->WorldToScreenPoint(p);
    Vector3 local = cam->transform()->InverseTransformPoint(p);
    // A target behind the camera projects mirrored onto the screen: it is never
    // "on screen", and its sideways offset gives the direction.
    const bool inFront = local.z > 0.0f;
    if (inFront && area.Contains({s3.x, s3.y})) {
        aim.kind = Aim::Kind::Hidden;
        return aim;
    }
    local.z = 1.0f;
    const Vector3 sideways = cam->transform()->TransformPoint(local);
    const Vector3 s2 = cam->WorldToScreenPoint(sideways);
    Vector2 l;
    if (!area.ToLocal({s2.x, s2.y}, l)) return aim;
    const auto r = parent->rect();
    aim.kind = Aim::Kind::Shown;
    aim.at = EdgePoint(l, {r.width, r.height});
    aim.turn = l.x != 0.0f || l.y != 0.0f;
    if (aim.turn) aim.degrees = std::atan2(l.y, l.x) * 57.29578f;
    return aim;
}

void GardenTargetArrow::Take(const Aim& aim) {
    if (aim.kind == Aim::Kind::Unchanged) return;
    const bool shown = aim.kind == Aim::Kind::Shown;
    if (gameObject()->activeSelf() != shown) gameObject()->SetActive(shown);
    if (!shown) return;
    transform()->SetLocalPosition({aim.at.x, aim.at.y, 0});
    if (rotatePivot && aim.turn) rotatePivot->SetLocalRotation(engine::Euler(0.0f, 0.0f, aim.degrees));
}

void GardenTargetArrow::PointAtWorldPos(Vector3 p) { Take(AimAt(p)); }

void GardenTargetArrow::OnPointerDown(engine::PointerEventData&) {
    if (auto c = GardenController::Find()) c->FocusOnPosition(worldPos);
}

// ---------------------------------------------------------------- the manager

void GardenTargetArrows::VisitFields(engine::FieldVisitor& v) { v("template", templateArrow); }

void GardenTargetArrows::Awake() {
    if (!current) current = Ref<GardenTargetArrows>(this);
    if (templateArrow) templateArrow->gameObject()->SetActive(false);
}

void GardenTargetArrows::OnDestroy() {
    if (current.Get() == this) current = {};
}

ObjectPoolOf<GardenTargetArrow>* GardenTargetArrows::Pool() {
    if (!_arrowPool && templateArrow) {
        _arrowPool = std::make_unique<ObjectPoolOf<GardenTargetArrow>>(templateArrow, 5,
                                                                       templateArrow->transform()->parent(), false);
    }
    return _arrowPool.get();
}

void GardenTargetArrows::Add(const Ref<engine::Transform>& target, bool usePos, Vector3 pos, bool isMana,
                             int gemrockIdx) {
    auto* pool = Pool();
    if (!pool) return;
    auto arrow = pool->GetObject();
    if (!arrow) return;
    arrow->SetManaTree(isMana, gemrockIdx);
    targetArrows.push_back({arrow, target, usePos, pos});
}

void GardenTargetArrows::AddArrow(const Ref<engine::Transform>& target, Vector3 pos, bool isMana, int gemrockIdx) {
    Add(target, true, pos, isMana, gemrockIdx);
}

void GardenTargetArrows::AddArrow(const Ref<engine::Transform>& target, bool isMana, int gemrockIdx) {
    Add(target, false, {0, 0, 0}, isMana, gemrockIdx);
}

void GardenTargetArrows::RemoveArrow(const Ref<engine::Transform>& target) {
    for (auto it = targetArrows.begin(); it != targetArrows.end(); ++it)
        if (it->target == target) {
            if (auto* pool = Pool()) pool->ReturnObject(it->arrow);
            targetArrows.erase(it);
            return;
        }
}

void GardenTargetArrows::ClearArrows() {
    if (auto* pool = Pool())
        for (auto& e : targetArrows) pool->ReturnObject(e.arrow);
    targetArrows.clear();
}

namespace {
// The garden screen's counters, buttons and bar, in the pointers' area.
std::vector<engine::Rect> BlockedIn(const engine::RectTransform& area) {
    std::vector<engine::Rect> out;
    for (const engine::Rect& r : UI_Garden::FreeViewOfTheGarden().covered) {
        Vector2 lo, hi;
        if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(&area, r.min(), nullptr, lo) &&
            engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(&area, r.max(), nullptr, hi))
            out.push_back(engine::Rect::MinMaxRect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x),
                                                   std::max(lo.y, hi.y)));
    }
    return out;
}

// The pointers placed so far, in square buckets about a pointer wide: whether
// a spot lies within a pointer of one asks only the buckets round it, so a
// garden of hundreds of pointers is not every pair of them at every try.
class PlacedPointers {
public:
    void Add(Vector2 p, float gap) {
        if (side <= 0.0f) side = gap;
        // Pointers stacked on one spot (an edge that is full) answer as one.
        auto& bucket = buckets[Key(Bucket(p.x), Bucket(p.y))];
        if (std::find(bucket.begin(), bucket.end(), p) == bucket.end()) bucket.push_back(p);
    }
    // A placed pointer nearer than gap on both axes.
    bool AnyWithin(Vector2 p, float gap) {
        if (buckets.empty()) return false;
        const int r = static_cast<int>(std::ceil(gap / side));
        const std::int64_t bx = Bucket(p.x), by = Bucket(p.y);
        for (std::int64_t x = bx - r; x <= bx + r; ++x)
            for (std::int64_t y = by - r; y <= by + r; ++y) {
                const auto it = buckets.find(Key(x, y));
                if (it == buckets.end()) continue;
                for (const Vector2& q : it->second)
                    if (std::fabs(p.x - q.x) < gap && std::fabs(p.y - q.y) < gap) return true;
            }
        return false;
    }

private:
    float side = 0.0f;
    std::unordered_map<std::int64_t, std::vector<Vector2>> buckets;
    std::int64_t Bucket(float v) const { return static_cast<std::int64_t>(std::floor(v / side)); }
    static std::int64_t Key(std::int64_t x, std::int64_t y) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << 32 ^ static_cast<std::uint32_t>(y));
    }
};

// A pointer of this frame: where its aim puts it, before it is moved.
struct Slot {
    GardenTargetArrow* arrow;
    GardenTargetArrow::Aim aim;
};

void SpreadOnTheEdgeOf(std::vector<Slot>& slots) {
    // Targets in about the same direction put their pointers on one spot of
    // the edge: each later one slides along its edge, towards the edge's
    // middle (or, with no room that way, away from it), until it covers none
    // placed before it and none of the screen's buttons and counters.
    PlacedPointers placed;
    std::vector<engine::Rect> blocked;
    bool blockedKnown = false;
    // The pointer size and area of a look round the edge that found no free
    // spot: with more placed since, the same look finds none either.
    bool edgeFull = false;
    float fullGap = 0.0f;
    Vector2 fullHalf(0.0f);
    for (Slot& slot : slots) {
        GardenTargetArrow* a = slot.arrow;
        if (slot.aim.kind != GardenTargetArrow::Aim::Kind::Shown || !a->parent) continue;
        if (!blockedKnown) blocked = BlockedIn(*a->parent), blockedKnown = true;
        const auto area = a->parent->rect();
        const Vector2 half(area.width * 0.5f, area.height * 0.5f);
        float gap = 100.0f;
        if (a->rt) gap = std::max({1.0f, a->rt->rect().width, a->rt->rect().height});
        // With no spot left round the edge, a pointer has nowhere to be drawn
        // but over another, where a press could never reach it: it waits,
        // hidden, until the camera makes room.
        if (edgeFull && fullGap == gap && fullHalf == half) {
            slot.aim.kind = GardenTargetArrow::Aim::Kind::Hidden;
            continue;
        }
        const Vector2 start = slot.aim.at;
        const bool onSide = std::fabs(half.x - std::fabs(start.x)) < std::fabs(half.y - std::fabs(start.y));
        const float inward = onSide ? (start.y > 0.0f ? -1.0f : 1.0f) : (start.x > 0.0f ? -1.0f : 1.0f);
        auto covers = [&](Vector2 p) {
            const engine::Rect box(p.x - gap * 0.5f, p.y - gap * 0.5f, gap, gap);
            return placed.AnyWithin(p, gap) ||
                   std::any_of(blocked.begin(), blocked.end(), [&](const engine::Rect& b) { return b.Overlaps(box); });
        };
        Vector2 at = start;
        for (float along : {inward, -inward}) {
            at = start;
            for (int tries = 0; tries < 64 && covers(at); ++tries) {
                if (onSide)
                    at.y = std::clamp(at.y + along * gap * 0.5f, -half.y, half.y);
                else
                    at.x = std::clamp(at.x + along * gap * 0.5f, -half.x, half.x);
            }
            if (!covers(at)) break;
        }
        // That edge is full: the nearest free spot round the others.
        if (covers(at)) {
            float best = std::numeric_limits<float>::max();
            const float step = gap * 0.5f;
            auto consider = [&](Vector2 p) {
                const float d = std::fabs(p.x - start.x) + std::fabs(p.y - start.y);
                if (d < best && !covers(p)) best = d, at = p;
            };
            for (float x = -half.x; x <= half.x; x += step) consider({x, half.y}), consider({x, -half.y});
            for (float y = -half.y; y <= half.y; y += step) consider({half.x, y}), consider({-half.x, y});
            if (best == std::numeric_limits<float>::max()) {
                edgeFull = true, fullGap = gap, fullHalf = half;
                slot.aim.kind = GardenTargetArrow::Aim::Kind::Hidden;
                continue;
            }
        }
        slot.aim.at = at;
        placed.Add(at, gap);
    }
}
} // namespace

void GardenTargetArrows::LateUpdate() {
    std::vector<Slot> slots;
    slots.reserve(targetArrows.size());
    // The pointers share their area: it is measured once a frame.
    std::optional<engine::RectTransformUtility::ScreenToRectangle> area;
    const engine::RectTransform* areaOf = nullptr;
    for (std::size_t i = 0; i < targetArrows.size();) {
        auto& e = targetArrows[i];
        // A pointer whose moving target has gone has nothing left to point at.
        if (!e.arrow || (!e.usePos && !e.target)) {
            if (e.arrow)
                if (auto* pool = Pool()) pool->ReturnObject(e.arrow);
            targetArrows.erase(targetArrows.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        GardenTargetArrow* arrow = e.arrow.Get();
        if (!arrow->init) arrow->Awake();
        if (!area || arrow->parent.Get() != areaOf) {
            areaOf = arrow->parent.Get();
            area.emplace(areaOf, arrow->UiCamera());
        }
        Slot slot{arrow, arrow->AimAt(e.usePos ? e.pos : e.target->position(), *area)};
        // Left where it is, a pointer on show still takes its room on the edge.
        if (slot.aim.kind == GardenTargetArrow::Aim::Kind::Unchanged && arrow->gameObject()->activeSelf()) {
            const Vector3 at = arrow->transform()->localPosition();
            slot.aim.kind = GardenTargetArrow::Aim::Kind::Shown;
            slot.aim.at = {at.x, at.y};
        }
        slots.push_back(slot);
        ++i;
    }
    SpreadOnTheEdgeOf(slots);
    for (const Slot& slot : slots) slot.arrow->Take(slot.aim);
}
