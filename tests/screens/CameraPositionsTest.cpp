/*
 * The tests drive one main camera between marker cameras and compare its pose with values worked
 * out from the elapsed share of each move. The fixture builds the camera first, then the shot
 * controller, then one marker for each of five shots. Static calls start a blend or a snap, and
 * fixed time steps advance it. The controller's current shot and running routine are shared state,
 * so the outcome of a call depends on the calls before it.
 */
#include <gtest/gtest.h>

#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "framework/RoutineHelper.h"
#include "screens/CameraPositions.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;
using Shot = CameraPositions::CameraPosition;

namespace {
// A power of two, so elapsed fractions land exactly on 1/4, 1/2, 1.
constexpr float kStep = 1.0f / 16.0f;
// Differs from the markers' 20, so a lens copied from a marker would be noticed.
constexpr float kMainFov = 50.0f;

// The smooth curve the moves are expected to follow, with the input clamped to 0..1. At 0.5 it
// gives exactly 0.5; at 0.25 it gives 0.1875 - 0.03125 = 0.15625.
float Ease(float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return 3 * t * t - 2 * t * t * t;
}

class CameraPositionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both singletons are cleared before new objects exist, so a test does not pick up an
        // instance left by the one before.
        CameraPositions::ResetInstance();
        RoutineHelper::ResetInstance();
        auto mainGo = GameObject::Create("Main Camera");
        mainGo->SetTag("MainCamera");
        // A pose that matches no marker, so a test can tell a camera that stayed put from one that
        // moved to a shot.
        mainGo->transform()->SetPosition(Vector3(5, 5, 5));
        mainGo->transform()->SetRotation(Euler(0, 0, 45));
        mainCam = mainGo->AddComponent<Camera>();
        mainCam->SetFieldOfView(kMainFov);
        shots = GameObject::Create("CameraPositions")->AddComponent<CameraPositions>();
        AddMarker(Shot::Start, Vector3(0, 0, 0), Euler(0, 0, 0));
        AddMarker(Shot::Table, Vector3(0, 0, 10), Euler(0, 90, 0));
        AddMarker(Shot::Mixing, Vector3(4, 0, 0), Euler(30, 0, 0));
        AddMarker(Shot::Garden, Vector3(0, 20, 0), Euler(60, 180, 0));
        AddMarker(Shot::Melt, Vector3(-4, 2, 0), Euler(10, 20, 0));
    }

    // Appends an entry without looking for an existing one, so calling it twice for a shot leaves
    // a duplicate. The marker's camera is disabled because only its pose is wanted.
    Ref<Camera> AddMarker(Shot shot, Vector3 at, Quaternion rotation) {
        auto go = GameObject::Create("Marker");
        go->transform()->SetPosition(at);
        go->transform()->SetRotation(rotation);
        auto marker = go->AddComponent<Camera>();
        marker->SetFieldOfView(20);
        marker->SetEnabled(false);
        shots->cams.push_back({shot, marker});
        return marker;
    }
    // Returns the first match, or an empty reference when the shot has no entry. ExpectOnMarker
    // uses the result unchecked, so it may only be asked about a shot that has a marker.
    Ref<Camera> MarkerOf(Shot shot) {
        for (auto& d : shots->cams)
            if (d.position == shot) return d.cam;
        return {};
    }
    Vector3 Pos() { return mainCam->transform()->position(); }
    Quaternion Rot() { return mainCam->transform()->rotation(); }
    // Compares rotations by the angle between them, since a quaternion and its negative describe
    // the same rotation but differ in every component.
    void ExpectPose(Vector3 pos, Quaternion rot) {
        EXPECT_NEAR(glm::distance(Pos(), pos), 0.0f, 1e-4f);
        EXPECT_NEAR(QuatAngle(Rot(), rot), 0.0f, 0.05f);
    }
    void ExpectOnMarker(Shot shot) {
        auto t = MarkerOf(shot)->transform();
        ExpectPose(t->position(), t->rotation());
        EXPECT_EQ(mainCam->fieldOfView(), kMainFov);
    }

    TestWorld tw{kStep};
    Ref<Camera> mainCam;
    Ref<CameraPositions> shots;
};
} // namespace

TEST_F(CameraPositionsTest, ARepeatedMoveToTheSameShotLeavesTheFirstMoveRunning) {
    EXPECT_EQ(shots->cam.Get(), mainCam.Get());
    // Already at Start as far as the shots know, wherever the camera stands.
    CameraPositions::LerpPosition(Shot::Start, 0.5f);
    // Ten steps are 0.625 s, longer than the 0.5 s asked for, so a move that had wrongly started
    // would have finished by now.
    tw.Step(10);
    ExpectPose(Vector3(5, 5, 5), Euler(0, 0, 45));

    const Vector3 from = Pos();
    const Quaternion fromRot = Rot();
    CameraPositions::LerpPosition(Shot::Mixing, 0.5f);
    auto first = shots->cameraLerp;
    tw.Step(2); // a quarter of the way
    CameraPositions::LerpPosition(Shot::Mixing, 0.5f);
    // The second request must keep the same routine; a new one would begin again from the
    // quarter-way pose and end later.
    EXPECT_TRUE(shots->cameraLerp == first);
    EXPECT_TRUE(first.IsRunning());
    tw.Step(2); // half way: the ease curve is symmetric about it
    auto marker = MarkerOf(Shot::Mixing)->transform();
    ExpectPose(from + (marker->position() - from) * 0.5f, QuatLerp(fromRot, marker->rotation(), 0.5f));
    // This makes seven steps, or 0.4375 s of 0.5 s, so the move has to be still running. The
    // eighth completes it.
    tw.Step(3);
    EXPECT_TRUE(first.IsRunning());
    tw.Step(1); // the first move's own end, not a restarted one's
    EXPECT_FALSE(first.IsRunning());
    ExpectOnMarker(Shot::Mixing);
    EXPECT_EQ(tw.log.Count(LogLevel::Error), 0) << tw.log.Dump();
}

TEST_F(CameraPositionsTest, ANewMoveMidWayStartsFromWhereTheCameraIs) {
    CameraPositions::ForcePosition(Shot::Start);
    CameraPositions::LerpPosition(Shot::Table, 1.0f);
    auto toTable = shots->cameraLerp;
    // Eight steps are 0.5 s of the 1 s move. The curve gives 0.5 there, hence z = 5 between 0 and
    // 10.
    tw.Step(8);
    const Vector3 half = Pos();
    const Quaternion halfRot = Rot();
    ExpectPose(Vector3(0, 0, 5), QuatLerp(Quaternion(1, 0, 0, 0), Euler(0, 90, 0), 0.5f));

    CameraPositions::LerpPosition(Shot::Start, 1.0f);
    EXPECT_FALSE(toTable.IsRunning());
    ExpectPose(half, halfRot); // the step inside the call is at the curve's start
    tw.Step(4);
    // Off the half-way symmetry, so a spherical blend or the wrong start shows.
    const float v = Ease(0.25f);
    // Four steps are a quarter of the new move, so v is 0.15625 and z goes from 5 to about 4.22. A
    // blend that still started at the Table marker would give about 8.44.
    ExpectPose(half + (Vector3(0) - half) * v, QuatLerp(halfRot, Quaternion(1, 0, 0, 0), v));
    // With the four steps above this adds up to sixteen, the full second.
    tw.Step(12);
    ExpectOnMarker(Shot::Start);
    EXPECT_EQ(shots->currentPosition, Shot::Start);
}

TEST_F(CameraPositionsTest, ASnapStopsAMoveAndPlacesTheCameraAtOnce) {
    CameraPositions::LerpPosition(Shot::Table, 1.0f);
    auto move = shots->cameraLerp;
    tw.Step(5);
    CameraPositions::ForcePosition(Shot::Garden);
    EXPECT_FALSE(move.IsRunning());
    EXPECT_EQ(shots->currentPosition, Shot::Garden);
    ExpectOnMarker(Shot::Garden);
    // Twenty steps are 1.25 s, more than the stopped move had left, so a routine still alive would
    // pull the camera off the Garden marker.
    tw.Step(20);
    ExpectOnMarker(Shot::Garden);
}

TEST_F(CameraPositionsTest, AMissingShotLogsAndMovesNothing) {
    struct Case {
        const char* what;
        bool snap;
        bool removeEntry; // else the entry stays with no marker
        Shot currentAfter;
        // A snap records the missing shot as current, so the move that follows counts as a repeat
        // and logs nothing. A failed move leaves Start as current, so the next one tries again and
        // logs once more.
        int logsOnFollowingMove;
    };
    for (Case c : {Case{"snap, no entry", true, true, Shot::Melt, 0},
                   Case{"snap, marker unset", true, false, Shot::Melt, 0},
                   Case{"move, marker unset", false, false, Shot::Start, 1}}) {
        SCOPED_TRACE(c.what);
        auto& cams = shots->cams;
        for (size_t i = 0; i < cams.size(); ++i)
            if (cams[i].position == Shot::Melt) {
                if (c.removeEntry)
                    cams.erase(cams.begin() + static_cast<long>(i));
                else
                    cams[i].cam = {};
                break;
            }
        // Gives each case the same known pose and current shot. The log is cleared afterwards so
        // that the single line checked below comes from the call under test.
        CameraPositions::ForcePosition(Shot::Start);
        tw.log.Clear();
        if (c.snap)
            CameraPositions::ForcePosition(Shot::Melt);
        else
            CameraPositions::LerpPosition(Shot::Melt, 0.5f);
        ASSERT_EQ(tw.log.lines().size(), 1u) << tw.log.Dump();
        EXPECT_EQ(tw.log.lines()[0].level, LogLevel::Error);
        EXPECT_EQ(tw.log.lines()[0].text, "Missing camera position: Melt");
        EXPECT_EQ(shots->currentPosition, c.currentAfter);

        tw.log.Clear();
        CameraPositions::LerpPosition(Shot::Melt, 0.5f);
        tw.Step(10);
        EXPECT_EQ(tw.log.CountContaining("Missing camera position: Melt"), c.logsOnFollowingMove);
        ExpectOnMarker(Shot::Start);
        // Put the marker back for the next case.
        cams.erase(std::remove_if(cams.begin(), cams.end(),
                                  [](const CameraPositions::CamData& d) { return d.position == Shot::Melt; }),
                   cams.end());
        AddMarker(Shot::Melt, Vector3(-4, 2, 0), Euler(10, 20, 0));
    }
}

TEST_F(CameraPositionsTest, AMarkerThatSlidesDuringAMoveIsFollowedToItsFinalPose) {
    CameraPositions::ForcePosition(Shot::Start);
    auto marker = MarkerOf(Shot::Table)->transform();
    CameraPositions::LerpPosition(Shot::Table, 0.5f);
    // The marker moves before each step, so the blend has to read its pose anew every time. At i =
    // 4 it stands at (4, 0, 10) turned to 110 degrees and the curve is at 0.5, which puts the
    // camera at (2, 0, 5).
    for (int i = 1; i <= 8; ++i) {
        marker->SetPosition(Vector3(float(i), 0, 10));
        marker->SetRotation(Euler(0, 90.0f + 5.0f * float(i), 0));
        tw.Step();
        if (i == 4)
            ExpectPose(Vector3(4, 0, 10) * 0.5f, QuatLerp(Quaternion(1, 0, 0, 0), Euler(0, 110, 0), 0.5f));
    }
    ExpectPose(Vector3(8, 0, 10), Euler(0, 130, 0));
    EXPECT_EQ(mainCam->fieldOfView(), kMainFov);
    // The move is over: later slides are not followed.
    marker->SetPosition(Vector3(-3, 0, 0));
    tw.Step(4);
    ExpectPose(Vector3(8, 0, 10), Euler(0, 130, 0));
}

TEST_F(CameraPositionsTest, StaticCallsWithoutTheSingletonOnlyLog) {
    // The object goes first, then a step passes, then the cached instance is dropped, so the calls
    // below have nothing to find.
    Destroy(shots->gameObject());
    tw.Step();
    CameraPositions::ResetInstance();
    tw.log.Clear();
    CameraPositions::ForcePosition(Shot::Garden);
    CameraPositions::LerpPosition(Shot::Table, 0.5f);
    CameraPositions::LerpPosition(Shot::Table, 0.5f, AnimationCurve::Linear(0, 0, 1, 1));
    tw.Step(10);
    // One line for each of the three calls, including the overload that takes a curve.
    EXPECT_EQ(tw.log.CountContaining("Could not find singleton of type: CameraPositions"), 3)
        << tw.log.Dump();
    ExpectPose(Vector3(5, 5, 5), Euler(0, 0, 45));
}

TEST_F(CameraPositionsTest, TheTidyLeavesOneEntryPerShotInOrderKeepingTheLastOfEachRun) {
    auto first = AddMarker(Shot::Melt, Vector3(0), Quaternion(1, 0, 0, 0));
    auto start = AddMarker(Shot::Start, Vector3(0), Quaternion(1, 0, 0, 0));
    auto second = AddMarker(Shot::Melt, Vector3(0), Quaternion(1, 0, 0, 0));
    auto third = AddMarker(Shot::Melt, Vector3(0), Quaternion(1, 0, 0, 0));
    // Replaces the whole list, including what AddMarker has just appended. Melt appears three
    // times with Start in between, so the last Melt has to win even when the duplicates are not
    // neighbours.
    shots->cams = {{Shot::Melt, first}, {Shot::Start, start}, {Shot::Melt, second}, {Shot::Melt, third}};
    // Emptied so that the last check shows OnValueChanged finding the main camera again.
    shots->cam = {};
    shots->OnValueChanged();
    ASSERT_EQ(shots->cams.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const auto& d = shots->cams[static_cast<size_t>(i)];
        // The index equals the shot's numeric value, which proves the order and the absence of
        // gaps. Shots that were not in the list get an entry with no marker.
        EXPECT_EQ(static_cast<int>(d.position), i);
        if (d.position == Shot::Melt)
            EXPECT_EQ(d.cam.Get(), third.Get());
        else if (d.position == Shot::Start)
            EXPECT_EQ(d.cam.Get(), start.Get());
        else
            EXPECT_FALSE(d.cam);
    }
    EXPECT_EQ(shots->cam.Get(), mainCam.Get());
}
