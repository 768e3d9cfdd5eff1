/*
 * Fills a card from a saved Brewling record and turns a drag of its portrait into a placement in
 * the garden. Awake notes where the portrait rests and SetDragDelta offsets it from there, so
 * Awake has to run before a drag. The record stored by SetupWithoutPortrait supplies the id that
 * ShowPortrait loads and SetDragDelta places. Once its Brewling is placed, the card shrinks and
 * then has its screen remove it.
 */
#include "screens/BrewlingElement.h"

#include <algorithm>
#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Geometry.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "framework/RoutineHelper.h"
#include "garden/GardenController.h"
#include "level/BrewlingImages.h"
#include "level/CurveManager.h"
#include "screens/CanvasController.h"
#include "screens/UI_Garden.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(BrewlingElement)

using engine::Ref;
using engine::Vector2;
using engine::Vector3;

void BrewlingElement::VisitFields(engine::FieldVisitor& v) {
    v("brewlingName", brewlingName);
    v("brewlingImg", brewlingImg);
    v("newTag", newTag);
}

Ref<engine::RectTransform> BrewlingElement::rt() {
    if (!_rt) _rt = Ref<engine::RectTransform>(engine::RectTransform::Of(transform().Get()));
    return _rt;
}

void BrewlingElement::Awake() {
    ui_garden = GetComponentInParent<UI_Garden>();
    ac = CurveManager::GetCurve("EaseOut");
    if (brewlingImg) brewlingImgRt = Ref<engine::RectTransform>(engine::RectTransform::Of(brewlingImg->transform().Get()));
    if (brewlingImgRt) brewlingImgPos = brewlingImgRt->anchoredPosition();
}

void BrewlingElement::Setup(const PlayerData::SavedBrewling& saved) {
    SetupWithoutPortrait(saved);
    ShowPortrait();
}

void BrewlingElement::SetupWithoutPortrait(const PlayerData::SavedBrewling& saved) {
    savedBrewling = saved;
    if (brewlingName) brewlingName->SetText("Brewling: " + std::to_string(saved.brewlingId));
    if (newTag) newTag->SetActive(!saved.hideNewTag);
    if (brewlingImg) {
        brewlingImg->sprite = nullptr;
        brewlingImg->SetEnabled(false);
    }
    portraitShown = false;
}

void BrewlingElement::ShowPortrait() {
    const int id = savedBrewling.brewlingId;
    auto sprite = BrewlingImages::LoadSprite(id);
    if (!sprite) {
        // No portrait stored yet: the studio renders one on the spot.
        BrewlingImages::Portray(id);
        sprite = BrewlingImages::LoadSprite(id);
    }
    if (brewlingImg) {
        brewlingImg->sprite = sprite;
        brewlingImg->SetEnabled(true);
    }
    portraitShown = true;
}

// A root 1920 units high on a screen of 960 pixels gives 2. Without a canvas the answer is 1, and
// a screen height of zero counts as one pixel so the division holds.
float BrewlingElement::CanvasUnitsPerPixel() {
    const float pixels = static_cast<float>(std::max(1, engine::Screen::height()));
    auto screens = engine::World::Get().FindObjectsOfType<CanvasController>(false);
    engine::Canvas* canvas = !screens.empty() && screens.front()->canvas ? screens.front()->canvas.Get() : nullptr;
    if (!canvas) return 1.0f;
    engine::RectTransform* root = canvas->rootCanvas() ? canvas->rootCanvas()->rectTransform() : canvas->rectTransform();
    return root ? root->rect().height / pixels : 1.0f;
}

// The delta is the whole drag since its start, because the portrait is set from its resting
// position each time. The caller has to stop on true: another call past the lift would add another
// Brewling.
bool BrewlingElement::SetDragDelta(Vector2 delta) {
    const float k = CanvasUnitsPerPixel();
    if (brewlingImgRt) {
        brewlingImgRt->SetAnchoredPosition(brewlingImgPos + Vector2(k * delta.x, k * delta.y));
        // Falls from 1 at rest through 0.5 at 150 canvas units to 0 at 300. Exactly 300 does not
        // place yet; at 2 units per pixel, 151 pixels give -2/300 and do.
        const float t = (kPlaceLift - k * delta.y) / kPlaceLift;
        brewlingImgRt->SetLocalScale(Vector3(1.0f) * ac.Evaluate(t));
        if (t >= 0.0f) return false;
    } else if ((kPlaceLift - k * delta.y) / kPlaceLift >= 0.0f) {
        return false;
    }
    auto garden = GardenController::Current();
    auto cam = engine::Camera::main();
    if (!garden || !cam) return false;
    const engine::Ray ray = cam->ScreenPointToRay(engine::Input::mousePosition());
    const engine::Plane ground(Vector3(0.0f, 1.0f, 0.0f), garden->transform()->position());
    float enter = 0.0f;
    // A ray that misses the ground leaves the card as it is, so a later drag step can try again.
    if (!ground.Raycast(ray, enter)) return false;
    garden->AddBrewling(savedBrewling.brewlingId, ray.GetPoint(enter));
    for (auto& t : engine::World::Get().FindObjectsOfType<UI_Tutorial>(true))
        if (t) t->HideTutorials();
    disabled = true;
    // The shrink outlives this call, so its steps hold a reference they can test in case the card
    // is destroyed meanwhile.
    Ref<BrewlingElement> self(this);
    const Vector3 from = transform()->localScale();
    RoutineHelper::Lerp(
        0.2f,
        [self, from](float t) {
            if (!self) return;
            self->transform()->SetLocalScale(from * (1.0f - std::clamp(t, 0.0f, 1.0f)));
            if (self->ui_garden) self->ui_garden->UpdateLayoutGroup();
        },
        [self] {
            if (self && self->ui_garden) self->ui_garden->RemoveElement(*self);
        });
    return true;
}
