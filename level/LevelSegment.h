#pragma once
// A piece of level layout that designers combine into sequences.
#include "engine/serial/Field.h"
#include "framework/Singletons.h"

class LevelSegment : public CustomSaveLoadBehaviour {
public:
    void VisitFields(engine::FieldVisitor& v) {
        v("groupName", groupName);
        v("saveName", saveName);
    }
};
