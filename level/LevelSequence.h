/*
 * Holds segments by name rather than by template reference, and stores that list beside the group
 * and save names inherited from its base.
 */
#pragma once
// An ordered list of level segments, by name.
#include <string>
#include <vector>

#include "engine/serial/Field.h"
#include "framework/Singletons.h"

class LevelSequence : public CustomSaveLoadBehaviour {
public:
    std::vector<std::string> levelSegmentNames;

    void VisitFields(engine::FieldVisitor& v) {
        v("groupName", groupName);
        v("saveName", saveName);
        v("levelSegmentNames", levelSegmentNames);
    }
    void UpdatePreview() {}
    void CleanupForSaving() {}
};
