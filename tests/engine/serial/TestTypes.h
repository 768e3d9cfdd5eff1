#pragma once
// Classes the serial tests build templates and data assets from.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/serial/Field.h"
#include "engine/serial/TemplateRef.h"

namespace serial_test {

// What each creation hook saw, in order.
std::vector<std::string>& Journal();

class TestMaterial : public engine::Object {
public:
    std::string shader;
};

struct Waypoint {
    engine::Vector3 offset{0.0f};
    engine::Ref<engine::Transform> anchor;
    void VisitFields(engine::FieldVisitor& v) {
        v("offset", offset);
        v("anchor", anchor);
    }
};

class Probe : public engine::Behaviour {
public:
    int speed = 1;
    std::string label;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Probe> partner;
    std::vector<Waypoint> waypoints;
    engine::TemplateRef<Probe> spawn;
    engine::Ref<TestMaterial> material;
    int runtimeOnly = 0; // not a saved field

    void VisitFields(engine::FieldVisitor& v) override {
        v("speed", speed);
        v("label", label);
        v("target", target);
        v("partner", partner);
        v("waypoints", waypoints);
        v("spawn", spawn);
        v("material", material);
    }
    // Records whether the object it belongs to was complete when it woke.
    void Awake() override;
};

// Never registered: copies leave it out.
class Unregistered : public engine::Behaviour {};

class TestSettings : public engine::ScriptableObject {
public:
    float speed = 1;
    void VisitFields(engine::FieldVisitor& v) { v("speed", speed); }
};

class TestCatalogue : public engine::ScriptableObject {
public:
    int count = 0;
    std::vector<std::string> names;
    engine::Ref<TestMaterial> material;
    engine::TemplateRef<Probe> spawn;
    engine::Ref<TestSettings> settings;
    engine::Ref<TestCatalogue> next;
    void VisitFields(engine::FieldVisitor& v) {
        v("count", count);
        v("names", names);
        v("material", material);
        v("spawn", spawn);
        v("settings", settings);
        v("next", next);
    }
};

// Registers the classes above, installs the resources folder and forgets
// everything loaded by earlier tests.
void SetUpSerialTypes();

} // namespace serial_test
