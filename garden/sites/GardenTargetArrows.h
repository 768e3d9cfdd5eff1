#pragma once
// Off-screen pointers on the garden screen: one per target, shown on the
// screen's edge in the target's direction while the target is off screen. A
// press on a pointer moves the garden camera to its target.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "framework/ObjectPool.h"

class GardenTargetArrow : public PooledObject, public engine::IPointerDownHandler {
public:
    engine::Ref<engine::RectTransform> rotatePivot;
    engine::Ref<engine::Image> targetImage;
    std::shared_ptr<engine::Sprite> manaImage;
    std::shared_ptr<engine::Sprite> giftImage;
    // By GardenPortal::PortalGems value.
    std::vector<std::shared_ptr<engine::Sprite>> gemRocksimage;
    engine::Ref<engine::RectTransform> parent;
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::RectTransform> rt;
    bool init = false;
    // The point last pointed at.
    engine::Vector3 worldPos{0, 0, 0};

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void SetManaTree(bool isMana, int gemrockIdx);
    void PointAtWorldPos(engine::Vector3 p);
    void OnPointerDown(engine::PointerEventData& eventData) override;

    // Where a pointer at local point l of a W x H area sits: on the line from
    // the centre toward l, held inside the area; the centre for no direction.
    static engine::Vector2 EdgePoint(engine::Vector2 l, engine::Vector2 size);

    // Where pointing at a position takes the pointer, worked out before
    // anything is moved: the manager spreads a frame's pointers first and
    // then moves each one once.
    struct Aim {
        enum class Kind { Unchanged, Hidden, Shown };
        Kind kind = Kind::Unchanged;
        engine::Vector2 at{0.0f, 0.0f}; // in the parent area, when shown
        bool turn = false;
        float degrees = 0.0f; // the turn of rotatePivot about z
    };
    Aim AimAt(engine::Vector3 p);
    // The same through `area`, the screen to `parent` mapping of this frame
    // (shared by the pointers of one area).
    Aim AimAt(engine::Vector3 p, const engine::RectTransformUtility::ScreenToRectangle& area);
    void Take(const Aim& aim);
    // The camera the pointer's canvas is seen through (none for an overlay).
    const engine::Camera* UiCamera();

private:
    // The canvas the pointer is drawn on, looked up once.
    engine::Ref<engine::Canvas> drawnOn;
};

class GardenTargetArrows : public engine::Behaviour {
public:
    struct ArrowTarget {
        engine::Ref<GardenTargetArrow> arrow;
        engine::Ref<engine::Transform> target;
        bool usePos = false;
        engine::Vector3 pos{0, 0, 0};
    };

    engine::Ref<GardenTargetArrow> templateArrow;
    std::unique_ptr<ObjectPoolOf<GardenTargetArrow>> _arrowPool;
    std::vector<ArrowTarget> targetArrows;

    // The garden screen's pointer manager, while one exists.
    static engine::Ref<GardenTargetArrows> Current() { return current; }

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void AddArrow(const engine::Ref<engine::Transform>& target, engine::Vector3 pos, bool isMana, int gemrockIdx);
    void AddArrow(const engine::Ref<engine::Transform>& target, bool isMana, int gemrockIdx);
    void RemoveArrow(const engine::Ref<engine::Transform>& target);
    void ClearArrows();

private:
    ObjectPoolOf<GardenTargetArrow>* Pool();
    void Add(const engine::Ref<engine::Transform>& target, bool usePos, engine::Vector3 pos, bool isMana,
             int gemrockIdx);
    inline static engine::Ref<GardenTargetArrows> current;
};
