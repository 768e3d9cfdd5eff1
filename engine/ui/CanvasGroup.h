#pragma once
#include "engine/core/Component.h"

namespace engine {

// Fades and switches off a whole subtree: alpha multiplies every graphic
// below, interactable gates the buttons and fields below, blocksRaycasts
// false lets touches pass through to whatever lies under the subtree.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the walk up: groups above this one have no effect below it.
    bool ignoreParentGroups = false;
    void VisitFields(FieldVisitor& visitor) override;
};

// Combined effect of the groups above (and on) an object.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& object);

} // namespace engine
