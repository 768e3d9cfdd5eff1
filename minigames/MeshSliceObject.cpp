/*
 * Forwards a cut to the slicing layer once per new slice id, then lets both resulting halves fall
 * and lists their bodies among the cutting minigame's pieces.
 */
#include "minigames/MeshSliceObject.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/TypeRegistry.h"
#include "minigames/CuttingIngredient.h"
#include "tools/SliceRequest.h"

BREW_REGISTER_COMPONENT(MeshSliceObject)

void MeshSliceObject::Slice(const engine::Plane& plane, int sliceId,
                            const std::function<void(const SliceResult&)>& callBack) {
    // Only a repeat of the latest id is dropped: starting from -1, calls with ids 4, 4, 5 make two
    // requests.
    if (sliceId == _sliceId) return;
    _sliceId = sliceId;
    engine::Log::Error("Slice: " + owner()->name());
    SliceRequest::Slice(gameObject(), plane, [callBack](const SliceResult& result) {
        auto a = result.negative->GetComponent<engine::Rigidbody>();
        auto b = result.positive->GetComponent<engine::Rigidbody>();
        engine::Log::Error("A: " + result.negative->name());
        engine::Log::Error("B: " + result.positive->name());
        // The caller's callback runs first, while the halves' bodies are still as the slicing
        // layer left them.
        if (callBack) callBack(result);
        for (const auto& body : {a, b}) {
            if (!body) continue;
            body->SetIsKinematic(false);
            body->SetUseGravity(true);
            auto& pieces = CuttingIngredient::cutPieces;
            if (std::find(pieces.begin(), pieces.end(), body) == pieces.end()) pieces.push_back(body);
        }
    });
}
