#pragma once
// One card of the garden screen's Brewling bar: its portrait, name and "new"
// tag. Dragged up far enough it drops its Brewling into the garden.
#include "engine/math/AnimationCurve.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/PlayerData.h"

class UI_Garden;

class BrewlingElement : public engine::Behaviour {
public:
    // Canvas units the portrait must be lifted, and passed, to place its Brewling.
    static constexpr float kPlaceLift = 300.0f;

    engine::Ref<engine::RectTransform> _rt;
    engine::Ref<engine::Text> brewlingName;
    engine::Ref<engine::Image> brewlingImg;
    bool disabled = false;
    engine::Ref<engine::GameObject> newTag;
    engine::Ref<engine::RectTransform> brewlingImgRt;
    engine::Vector2 brewlingImgPos{0.0f};
    engine::AnimationCurve ac;
    engine::Ref<UI_Garden> ui_garden;
    PlayerData::SavedBrewling savedBrewling;

    engine::Ref<engine::RectTransform> rt();

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Setup(const PlayerData::SavedBrewling& saved);
    // Setup in two steps, for a strip that spreads the portraits' loading
    // over frames: the record, name and tag (the portrait hidden), then the
    // portrait (the stored one, else the studio's on the spot).
    void SetupWithoutPortrait(const PlayerData::SavedBrewling& saved);
    void ShowPortrait();
    bool showsPortrait() const { return portraitShown; }
    // Moves and scales the portrait for a drag of delta screen pixels; past the
    // lift it places the Brewling where the pointer meets the garden's ground
    // and answers true.
    bool SetDragDelta(engine::Vector2 delta);

    // Canvas units per screen pixel of the screen controller's root rectangle.
    static float CanvasUnitsPerPixel();

private:
    bool portraitShown = false;
};
