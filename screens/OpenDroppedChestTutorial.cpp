/*
 * Clones the arrow template under this object for each chest and keeps a list of the clones.
 */
#include "screens/OpenDroppedChestTutorial.h"

#include <algorithm>

#include "engine/serial/Field.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(OpenDroppedChestTutorial)

void OpenDroppedChestTutorial::VisitFields(engine::FieldVisitor& v) { v("arrowObject", arrowObject); }

void OpenDroppedChestTutorial::AddArrowObject(const engine::Ref<engine::Transform>& chestWorldPosition) {
    ArrowObject* tmpl = arrowObject.Get();
    if (!tmpl) return;
    auto copy = engine::Instantiate(*tmpl->gameObject(), transform());
    auto arrow = copy ? copy->GetComponent<ArrowObject>() : engine::Ref<ArrowObject>{};
    if (!arrow) return;
    arrow->target = chestWorldPosition;
    // Activated after the target is set, so the arrow has its chest from the start.
    copy->SetActive(true);
    arrowobjs.push_back(arrow);
}

// Erases every matching entry; an unknown arrow changes nothing.
void OpenDroppedChestTutorial::RemoveArrowObject(const engine::Ref<ArrowObject>& arrow) { std::erase(arrowobjs, arrow); }
