#pragma once
// The two halves of a cut made through SliceRequest; both carry a rigid body.
#include "engine/core/GameObject.h"

struct SliceResult {
    engine::Ref<engine::GameObject> negative;
    engine::Ref<engine::GameObject> positive;
};
