/*
 * Puts the main camera at the pose of a marker camera, at once or over time. The static calls pass
 * to the scene's instance and do nothing without one. Snap and move share currentPosition, which
 * names the shot last asked for rather than the one reached, and cameraLerp, which each stops
 * before taking over the camera. OnValueChanged keeps the marker list complete, sorted and free of
 * duplicates.
 */
#include "screens/CameraPositions.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/RoutineHelper.h"

BREW_REGISTER_COMPONENT(CameraPositions)
// The registry pastes the name into a function name, so the nested record goes
// in under a flat alias.
using CameraPositionsCamData = CameraPositions::CamData;
BREW_REGISTER_RECORD(CameraPositionsCamData)

using Position = CameraPositions::CameraPosition;

namespace {
// Counts the shots as the last value plus one, here 9. This relies on the values running from 0
// without gaps and on Merge staying last.
constexpr int32_t kPositionCount = static_cast<int32_t>(Position::Merge) + 1;

std::string MemberName(Position p) {
    switch (p) {
    case Position::Start:
        return "Start";
    case Position::End:
        return "End";
    case Position::CauldronSmoke:
        return "CauldronSmoke";
    case Position::Table:
        return "Table";
    case Position::Melt:
        return "Melt";
    case Position::Grating:
        return "Grating";
    case Position::Mixing:
        return "Mixing";
    case Position::Garden:
        return "Garden";
    case Position::Merge:
        return "Merge";
    }
    // A value outside the enum, as stored data could hold, is logged as its number.
    return std::to_string(static_cast<int32_t>(p));
}
} // namespace

void CameraPositions::VisitFields(engine::FieldVisitor& v) {
    v("cams", cams);
    v("testPosition", testPosition);
    v("currentPosition", currentPosition);
    v("defaultLerpCurve", defaultLerpCurve);
    v("cam", cam);
}

void CameraPositions::Awake() {
    SingletonScene::Awake();
    // A duplicate stops here, before it takes hold of the main camera.
    if (isDuplicate()) return;
    cam = engine::Camera::main();
}

void CameraPositions::ForcePosition(CameraPosition position) {
    if (auto self = Instance()) self->Force(position);
}

void CameraPositions::LerpPosition(CameraPosition position, float duration) {
    if (auto self = Instance()) self->LerpTo(position, duration, self->defaultLerpCurve);
}

void CameraPositions::LerpPosition(CameraPosition position, float duration,
                                   const engine::AnimationCurve& curve) {
    if (auto self = Instance()) self->LerpTo(position, duration, curve);
}

// The pointer leads into cams, so it holds only until that list changes. An entry without a marker
// counts as missing even if a later entry for the same shot has one.
const CameraPositions::CamData* CameraPositions::FindMarker(CameraPosition position) const {
    auto it =
        std::find_if(cams.begin(), cams.end(), [&](const CamData& d) { return d.position == position; });
    if (it == cams.end() || !it->cam) {
        engine::Log::Error("Missing camera position: " + MemberName(position));
        return nullptr;
    }
    return &*it;
}

void CameraPositions::Force(CameraPosition position) {
    // A move still running would overwrite the snapped pose at its next step.
    if (cameraLerp.valid()) RoutineHelper::StopRoutine(cameraLerp);
    // Stored before the lookup: a snap to a missing shot still counts as being there,
    // so a following move to it is skipped.
    currentPosition = position;
    SetPosition(position);
}

// Takes the shot from currentPosition, not from its argument, which is why Force stores it first.
void CameraPositions::SetPosition(CameraPosition /*position*/) {
    const CamData* data = FindMarker(currentPosition);
    if (!data || !cam) return;
    auto marker = data->cam->transform();
    auto moved = cam->transform();
    moved->SetPosition(marker->position());
    moved->SetRotation(marker->rotation());
}

void CameraPositions::LerpTo(CameraPosition position, float duration, const engine::AnimationCurve& c) {
    // Also true while a move to this shot is under way, which then simply runs on.
    if (position == currentPosition) return;
    const CamData* data = FindMarker(position);
    // A missing marker leaves both the current shot and a running move untouched.
    if (!data) return;
    currentPosition = position;
    if (cameraLerp.valid()) RoutineHelper::StopRoutine(cameraLerp);
    if (!cam) return;

    auto moved = cam->transform();
    // Read after the old move is stopped, so an interrupted move carries on from wherever the
    // camera has got to.
    const engine::Vector3 startPosition = moved->position();
    const engine::Quaternion startRotation = moved->rotation();
    // The marker is read at every step, so one that slides during the move is followed.
    engine::Ref<engine::Camera> marker = data->cam;
    engine::Ref<engine::Camera> target = cam;
    // The step captures copies and references, not this component or the pointer into cams, so
    // changes to the list do not disturb a running move.
    cameraLerp = RoutineHelper::Lerp(
        duration, c,
        [=](float v) {
            if (!marker || !target) return;
            auto to = marker->transform();
            auto t = target->transform();
            t->SetPosition(startPosition + (to->position() - startPosition) * engine::Clamp01(v));
            t->SetRotation(engine::QuatLerp(startRotation, to->rotation(), engine::Clamp01(v)));
        },
        false, false);
}

void CameraPositions::OnValueChanged() {
    cam = engine::Camera::main();
    // A shot without an entry gets one with no marker, which FindMarker still reports as missing
    // until it is set.
    for (int32_t i = 0; i < kPositionCount; ++i) {
        const auto member = static_cast<CameraPosition>(i);
        if (std::none_of(cams.begin(), cams.end(), [&](const CamData& d) { return d.position == member; })) {
            CamData added;
            added.position = member;
            cams.push_back(added);
        }
    }
    // The sort brings entries for one shot together, and being stable keeps their written order,
    // which the next step depends on.
    std::stable_sort(cams.begin(), cams.end(),
                     [](const CamData& a, const CamData& b) { return a.position < b.position; });
    // Of several entries for one shot the last one written wins.
    std::vector<CamData> tidy;
    // Keeps an entry only when the next one is for another shot: Start a, Start b, End c becomes
    // Start b, End c.
    for (size_t i = 0; i < cams.size(); ++i)
        if (i + 1 == cams.size() || cams[i + 1].position != cams[i].position) tidy.push_back(cams[i]);
    cams = std::move(tidy);
}
