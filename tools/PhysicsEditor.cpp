/*
 * Steps the physics world by hand and keeps the starting pose of each rigid body it finds, so the
 * settled result can be undone. RunPhysics refills the shared list simmedBodiesArray before its
 * first step, and ResetAllObjects writes those poses back, so a second run replaces the poses
 * recorded by the first.
 */
#include "tools/PhysicsEditor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/serial/Field.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(PhysicsEditor)

PhysicsEditor::SimulatedObject::SimulatedObject(const engine::Ref<engine::Rigidbody>& body, bool child)
    : rb(body), isChild(child) {
    // An empty reference leaves transform empty too, which ResetSim takes as nothing to restore.
    if (!rb) return;
    transform = rb->transform();
    originalPosition = transform->position();
    originalRotation = transform->rotation();
}

void PhysicsEditor::SimulatedObject::ResetSim() {
    // A body deleted since the run has nothing to put back.
    if (!transform) return;
    transform->SetPositionAndRotation(originalPosition, originalRotation);
}

int PhysicsEditor::RunPhysics() {
    simmedBodiesArray.clear();
    engine::Transform* self = transform().Get();
    for (const auto& rb : engine::World::Get().FindObjectsOfType<engine::Rigidbody>()) {
        engine::Transform* parent = rb->transform()->parentPtr();
        // Only direct children are marked; a body deeper under this object gets false.
        simmedBodiesArray.emplace_back(rb, parent != nullptr && parent == self);
    }

    // The designer may have had automatic stepping off already; give back what was there.
    const bool previousAutoSimulation = engine::Physics::autoSimulation;
    engine::Physics::autoSimulation = false;
    int steps = 0;
    for (int i = 0; i < maxIterations; ++i) {
        engine::Physics::Simulate(engine::Time::fixedDeltaTime());
        ++steps;
        // With no bodies in the scene this stays true, so the run ends after one step and returns
        // 1.
        bool allAsleep = true;
        for (const auto& body : simmedBodiesArray)
            if (body.rb && !body.rb->IsSleeping()) {
                allAsleep = false;
                break;
            }
        if (allAsleep) break;
    }
    engine::Physics::autoSimulation = previousAutoSimulation;
    // A result equal to maxIterations does not prove that bodies still move, as the last step may
    // have put them to sleep.
    return steps;
}

void PhysicsEditor::ResetAllObjects() {
    for (auto& body : simmedBodiesArray)
        body.ResetSim();
}

void PhysicsEditor::VisitFields(engine::FieldVisitor& v) {
    v("maxIterations", maxIterations);
    v("simmedBodiesArray", simmedBodiesArray);
}

void PhysicsEditor::SimulatedObject::VisitFields(engine::FieldVisitor& v) {
    v("rb", rb);
    v("isChild", isChild);
    v("originalPosition", originalPosition);
    v("originalRotation", originalRotation);
    v("transform", transform);
}
