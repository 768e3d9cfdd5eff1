/*
 * Pairs each change of a local tally with the same change of the shared animation count; lowering
 * at zero does nothing.
 */
#include "screens/AnimationCountRaises.h"

#include "screens/CanvasController.h"

void AnimationCountRaises::Raise() {
    ++raised;
    CanvasController::SetAnimationCount(CanvasController::AnimationCount() + 1);
}

void AnimationCountRaises::Lower() {
    if (raised <= 0) return;
    --raised;
    CanvasController::SetAnimationCount(CanvasController::AnimationCount() - 1);
}

void AnimationCountRaises::GiveBackAll() {
    while (raised > 0)
        Lower();
}
