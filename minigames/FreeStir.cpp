/*
 * Moves and tilts a spoon by pointer drag, and keeps a looping sound running while the pointer is
 * held. Start swaps the old tool for the spoon and allows stirring; after that Update does the
 * work from frame to frame, as long as canStir is set.
 */
#include "minigames/FreeStir.h"

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/render/Screen.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/AudioSourceCtrl.h"
#include "framework/RayCastUtil.h"
#include "framework/SoundManager.h"

BREW_REGISTER_COMPONENT(FreeStir)

void FreeStir::VisitFields(engine::FieldVisitor& v) {
    v("oldStirTool", oldStirTool);
    v("spoon", spoon);
    v("spoonRotationOffset", spoonRotationOffset);
}

void FreeStir::Start() {
    if (spoon) spoon->SetActive(false);
    audioIsPlaying = false;
    Init();
    canStir = true;
}

void FreeStir::Init() {
    if (oldStirTool) oldStirTool->SetActive(false);
    if (spoon) spoon->SetActive(true);
}

void FreeStir::RemoveSpoon() {
    if (spoon) spoon->SetActive(false);
    if (oldStirTool) oldStirTool->SetActive(true);
}

void FreeStir::StartedStirring() {
    canStir = true;
}

// Stops the loop itself, because with canStir off Update returns before it can notice the release.
void FreeStir::StopStirring() {
    canStir = false;
    StopLoop();
}

void FreeStir::StopLoop() {
    if (a) a->StopSound();
    a = {};
    audioIsPlaying = false;
}

void FreeStir::Update() {
    if (!canStir) return;
    const engine::Vector3 pointer = engine::Input::mousePosition();
    if (RayCastUtil::IsMouseDown()) {
        isPressing = true;
        lastInput = pointer;
    }
    if (engine::Input::GetMouseButton(0) && isPressing) {
        // One loop at a time: the flag is what tells a held frame that the loop already runs.
        if (!audioIsPlaying) {
            a = SoundManager::PlayLooping("Stirring");
            // If no sound source comes back the flag stays false, and the next held frame tries
            // again.
            audioIsPlaying = static_cast<bool>(a);
        }
        // Scaled by screen size, so a drag across a quarter of the width gives 0.25 * 8 = 2,
        // enough to take the spoon from the centre to its edge at any resolution.
        const float dx = (pointer.x - lastInput.x) / static_cast<float>(engine::Screen::width()) * 8;
        const float dy = (pointer.y - lastInput.y) / static_cast<float>(engine::Screen::height()) * 8;
        if (spoon) {
            auto t = spoon->transform();
            engine::Vector3 p = t->localPosition();
            p.x = engine::Clamp(p.x + dx, -2.0f, 2.0f);
            p.z = engine::Clamp(p.z + 2 * dy, -2.0f, 2.0f);
            t->SetLocalPosition(p);
        }
        // The stored angle itself is clamped, so reversing the drag tilts the spoon back at once.
        lRot.z = engine::Clamp(lRot.z - 8 * dx, -15.0f, 15.0f);
        lRot.x = engine::Clamp(lRot.x + 16 * dy, -15.0f, 15.0f);
        if (spoonRotationOffset) spoonRotationOffset->transform()->SetLocalRotation(engine::Euler(lRot));
    }
    if (engine::Input::GetMouseButtonUp(0) && isPressing) {
        isPressing = false;
        StopLoop();
    }
    // Updated after use, so each frame adds only its own movement.
    lastInput = pointer;
}
