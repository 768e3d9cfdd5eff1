/*
 * Keeps the saved sample path in agreement with the code that generates it, and checks that it
 * shows up when loaded. One test rebuilds the saved form and compares the two trees with a
 * tolerance, another feeds in a template that cannot be built, and the last counts road pixels in
 * a small picture with and without the path. Types and resources have to be registered before a
 * template is read, which SetUp does before each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/serial/Resources.h"
#include "engine/serial/Template.h"
#include "framework/FrameworkTypes.h"
#include "tests/support/TestWorld.h"
#include "tests/tools/PathTestKit.h"
#include "tools/PathTemplateRebuild.h"
#include "tools/ToolsTypes.h"

using namespace engine;

namespace {

constexpr const char* kSample = "Tools/SamplePath";

// Equal up to float noise: builds with other optimisations may differ in the last digits.
bool SameJson(const Json& a, const Json& b, std::string& where) {
    // Numbers come before the type check because a whole number and a floating-point one have
    // different JSON types and may still be equal.
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>(), y = b.get<double>();
        // The tolerance is 0.001 for values up to 1 and grows with larger ones, so 100 may differ
        // by 0.1.
        return std::abs(x - y) <= 1e-3 * std::max(1.0, std::abs(x));
    }
    // With equal sizes it is enough to look up the keys of a in b: b cannot then hold an extra
    // one.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key()) || !SameJson(*it, b[it.key()], where)) {
                where = it.key() + "." + where;
                return false;
            }
        }
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameJson(a[i], b[i], where)) {
                where = "[" + std::to_string(i) + "]" + where;
                return false;
            }
        return true;
    }
    return a == b;
}

class PathTemplate : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Graphics::Initialize({GraphicsBackend::Headless, 96, 96, "paths"}); }
    void SetUp() override {
        Resources::Install();
        RegisterFrameworkTypes();
        RegisterToolsTypes();
        // The makers keep their profiles in static lists, so entries left by an earlier test have
        // to be cleared.
        path_test::UseShippedProfiles();
        Screen::SetResolution(96, 96);
    }
    static Json Saved() {
        auto text = Resources::LoadText(kSample);
        auto json = text ? ParseJson(*text, kSample) : std::nullopt;
        // A missing or unreadable sample gives a null value, which the callers notice through
        // their own assertions.
        return json ? *json : Json();
    }
    testing_support::TestWorld tw{0.02f};
};

// Rebuilding the saved form has to give the same form again, so a change in the generating code
// shows up here until the sample is written anew.
TEST_F(PathTemplate, TheCommittedSampleIsWhatTheDesignTimeRebuildWrites) {
    Json saved = Saved();
    ASSERT_TRUE(saved.is_object());
    auto rebuilt = PathTemplateRebuild::Run(saved, kSample);
    ASSERT_TRUE(rebuilt);
    std::string where;
    EXPECT_TRUE(SameJson(*rebuilt, saved, where))
        << "run tools_gen/paths again; first difference at " << where;
    EXPECT_TRUE(Application::isPlaying()) << "the run gives back the playing flag";
    // Generated children stay out of the saved form.
    EXPECT_TRUE((*rebuilt)["children"].empty());
    EXPECT_FALSE((*rebuilt)["components"][0]["shapePoints"][0]["pathPoints"].empty());
}

TEST_F(PathTemplate, ABrokenTemplateIsReportedAndNotWritten) {
    // The text is valid JSON, so parsing succeeds and it is the unknown layer that makes the run
    // return nothing. The log has to carry the name passed in, so that the template can be found.
    auto bad = ParseJson(R"({"name": "X", "layer": "NoSuchLayer"})", "test");
    EXPECT_FALSE(PathTemplateRebuild::Run(*bad, "broken path"));
    EXPECT_TRUE(tw.log.Contains("broken path"));
}

TEST_F(PathTemplate, TheSampleShowsItsRoadInAHeadlessScreenshot) {
    auto shot = [&] {
        auto cam = GameObject::Create("Camera");
        cam->transform()->SetPosition(Vector3(-2, 30, 1));
        // Looking straight down, the usual up direction along y would be parallel to the view, so
        // z is given as up.
        cam->transform()->LookAt(Vector3(-2, 0, 1), Vector3(0, 0, 1));
        auto c = cam->AddComponent<Camera>();
        c->SetClearFlags(CameraClearFlags::SolidColor);
        c->SetBackgroundColor(Color(0.1f, 0.3f, 0.6f));
        GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles(Vector3(60, 30, 0));
        tw.Step(2);
        auto tex = ScreenCapture::CaptureScreenshotAsTexture();
        int road = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                Color32 p = tex->GetPixel32(x, y);
                // The comparison adds 0 or 1. The backdrop has red 0.1 against blue 0.6 and so is
                // not counted.
                road += p.r > p.b; // the backdrop is blue, the road brown
            }
        return road;
    };
    // Taken without a path, this shows that the counting rule finds nothing in the backdrop alone.
    EXPECT_EQ(shot(), 0);
    // Removes the first camera and light, since the next call of shot makes its own.
    World::Get().Reset();
    Ref<GameObject> path = Templates::Build(Saved(), kSample);
    ASSERT_TRUE(path);
    int road = shot();
    // The makers rebuilt at start from the saved points: two runs around the gap.
    auto maker = path->GetComponent<RoadMeshMaker>();
    ASSERT_EQ(maker->meshObjects.size(), 2u);
    EXPECT_GT(maker->meshObjects[1]->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 0);
    EXPECT_EQ(path->GetComponent<ColliderMeshMaker>()->colliders.size(), 2u);
    // Of 9216 pixels the road has to cover more than 184 and fewer than 4608, so both a missing
    // road and one that fills the view fail.
    EXPECT_GT(road, 96 * 96 / 50) << "the road covers part of the picture";
    EXPECT_LT(road, 96 * 96 / 2);
}

} // namespace
