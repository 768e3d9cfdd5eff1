#pragma once
// The small world-space bubble over a building that says what its worker
// slots are doing: a progress bar while a Brewling works, a collect prompt
// when a reward waits, a countdown while a slot cools down, and a video skip
// while the building is under construction. One part shows at a time.
#include <string>

#include "garden/sites/GardenSiteBubble.h"

class GardenBuildingCanvas : public GardenSiteBubble {
public:
    engine::Ref<engine::GameObject> rvSkip;

    void VisitFields(engine::FieldVisitor& v) override;
    void Start() override;

    void Hide() override;
    void ShowSkipExecute();

    // A span to go as "mm:ss", its minutes and seconds components (hours are
    // not shown); a span already over reads "00:00".
    static std::string FormatCountdown(engine::TimeSpan remaining);

protected:
    std::string CountdownText(engine::TimeSpan remaining) const override { return FormatCountdown(remaining); }
};
