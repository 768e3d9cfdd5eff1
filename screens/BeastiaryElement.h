#pragma once
// One card of the collection: a live miniature of the species built from its
// ingredients, the ingredient icons (grey where the player lacks one), the
// species name or "???", and a new tag the first time a brewed species shows.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/UI_Beastiary.h"

class PrizeBody;

class BeastiaryElement : public engine::Behaviour {
public:
    engine::Ref<engine::Image> img;
    engine::Ref<engine::RectTransform> _rt;
    engine::Ref<PrizeBody> brewling;
    engine::Ref<UI_Beastiary> beastiary;
    std::vector<engine::Ref<engine::Renderer>> renderers;
    std::vector<std::vector<std::shared_ptr<engine::Material>>> startingMaterials;
    // One per ingredient slot.
    std::vector<engine::Ref<engine::Image>> ingredients;
    engine::Ref<engine::GameObject> newTag;
    engine::Ref<engine::Text> brewlingName;
    bool isinit = false;

    engine::Ref<engine::RectTransform> rt();

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Init();
    void Setup(const UI_Beastiary::Entry& entry);
    void PrepBrewling(const UI_Beastiary::Entry& entry);
    static std::vector<std::shared_ptr<engine::Material>>
    GetCopy(const std::vector<std::shared_ptr<engine::Material>>& materials);
    void SetBlack();
    void SetAllMaterials(const std::shared_ptr<engine::Material>& material);
    void SetShadersOnMats();
    void ResetMaterials();

    // The scale the miniature takes for that tier.
    static float MiniatureScale(int tier) { return tier > 0 ? 45.0f : 60.0f; }

private:
    void ReleaseBrewling();
};
