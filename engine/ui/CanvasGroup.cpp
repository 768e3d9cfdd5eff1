/*
 * Folds the canvas groups on an object and its ancestors into one state, walking up from the
 * object itself. A disabled group neither contributes nor stops the walk.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/internal/CanvasSystem.h"
#include "engine/serial/Field.h"

namespace engine {

GroupState GroupStateOf(const GameObject& object) {
    GroupState s;
    for (Transform* t = object.transformPtr(); t; t = t->parentPtr()) {
        bool stop = false;
        for (auto& c : t->owner()->allComponents()) {
            if (!(UiKindOf(*c) & kUiCanvasGroup)) continue;
            auto* g = static_cast<CanvasGroup*>(c.get());
            if (!g->enabled()) continue;
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the whole component list, so another enabled group on the same object still
        // counts whichever comes first.
        if (stop) break;
    }
    return s;
}

void CanvasGroup::VisitFields(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
}

} // namespace engine
