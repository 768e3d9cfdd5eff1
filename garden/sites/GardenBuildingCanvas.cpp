#include "garden/sites/GardenBuildingCanvas.h"

#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/serial/TypeRegistry.h"
#include "garden/RemainingTime.h"
#include "level/LevelAssets.h"

BREW_REGISTER_COMPONENT(GardenBuildingCanvas)

void GardenBuildingCanvas::VisitFields(engine::FieldVisitor& v) {
    GardenSiteBubble::VisitFields(v);
    v("rvSkip", rvSkip);
}

void GardenBuildingCanvas::Start() {
    if (canvas) canvas->facesCamera = true;
}

void GardenBuildingCanvas::Hide() {
    GardenSiteBubble::Hide();
    Show(rvSkip, false);
}

std::string GardenBuildingCanvas::FormatCountdown(engine::TimeSpan remaining) {
    // A cooldown already over reads as nothing left, never as time to go.
    return RemainingTimeText(remaining.ticks > 0 ? remaining : engine::TimeSpan{});
}

void GardenBuildingCanvas::ShowSkipExecute() {
    Hide();
    engine::Log::Error("ShowSkipExecute");
    Show(tapToCollectPivot, false);
    // Offered only where the funnel sells the skip: a tap on it is a tap on the
    // building, which asks for the video.
    Show(rvSkip, LevelAssets::CurrentFunnel().finishConstructionRV);
}
