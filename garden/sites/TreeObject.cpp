#include "garden/sites/TreeObject.h"

#include <string>

#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/GardenController.h"
#include "level/LevelAssets.h"
#include "screens/FeedbackEffects.h"

BREW_REGISTER_COMPONENT(TreeObject)

void TreeObject::VisitFields(engine::FieldVisitor& v) {
    v("collectFX", collectFX);
    v("gems", gems);
}

void TreeObject::SetEmpty() {
    for (auto& g : gems)
        if (g) g->SetActive(false);
}

void TreeObject::Respawn() {
    for (auto& g : gems)
        if (g) g->SetActive(true);
}

void TreeObject::Collect(int amount) {
    SetEmpty();
    LevelAssets* assets = LevelAssets::Instance();
    FloatingText* tmpl = assets ? assets->floatingText.Get() : nullptr;
    auto garden = GardenController::Find();
    if (tmpl) {
        auto copy = engine::Instantiate(*tmpl->gameObject(), transform()->position(),
                                        tmpl->transform()->rotation(),
                                        garden ? garden->transform() : engine::Ref<engine::Transform>{});
        if (copy) {
            copy->SetActive(true);
            if (auto text = copy->GetComponent<FloatingText>()) text->SetText("<sprite=2>" + std::to_string(amount), false);
        }
    }
    if (collectFX) collectFX->Play();
}
