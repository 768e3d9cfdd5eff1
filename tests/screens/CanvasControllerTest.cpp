/*
 * The tests open, close and look up screens through the controller's static calls, then check
 * which objects are active, what was logged and which callbacks ran. Later ones cover its
 * counters, the narrow layout and the fitting of a safe area to the screen. Most build the same
 * small set of hidden screens, while the creation and scaler tests assemble their own. Counters,
 * safe area, screen size and device model are reached through static calls, so tests that change
 * the screen put it back before they end.
 */
#include <gtest/gtest.h>

#include "engine/platform/SystemInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "screens/CanvasController.h"
#include "screens/UI_ElementBase.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {
constexpr float kStep = 0.02f;

// A type of its own, so that the lookup by type has exactly one panel to match.
class UI_TestMain : public UI_Panel {};

// A canvas with two panels and three popups (no animators, so screens open and
// close at once); "settings" is named in lower case on purpose.
struct Screens {
    Ref<CanvasController> controller;
    Ref<GameObject> blocker, loading, main, ingame, pause, settings, gameOver;

    // The controller comes to life with empty lists and its fields are filled afterwards, so its
    // creation hook has nothing to hide. That is why every element is created hidden here.
    Screens() {
        controller = GameObject::Create("Canvas")->AddComponent<CanvasController>();
        blocker = Hidden("Blocker");
        loading = Hidden("Loading");
        controller->interactionBlocker = blocker;
        controller->loading = loading;
        main = Element<UI_TestMain>("Main", controller->panels);
        ingame = Element<UI_Panel>("INGAME", controller->panels);
        pause = Element<UI_Popup>("Pause", controller->popups);
        settings = Element<UI_Popup>("settings", controller->popups);
        gameOver = Element<UI_Popup>("GameOver", controller->popups);
    }
    static Ref<GameObject> Hidden(const std::string& name) {
        auto go = GameObject::Create(name);
        go->SetActive(false);
        return go;
    }
    // The order of the calls is the order in the list, and a lookup by type depends on it when
    // several members share a type.
    template <typename Kind> static Ref<GameObject> Element(const std::string& name, std::vector<Ref<GameObject>>& list) {
        auto go = Hidden(name);
        go->AddComponent<Kind>();
        list.push_back(go);
        return go;
    }
};
} // namespace

TEST(CanvasController, OpenHidesOnlyItsOwnKindAndFindsNamesIgnoringCase) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    CanvasController::Open(CanvasController::Panels::Ingame); // object named in capitals
    EXPECT_TRUE(s.ingame->activeSelf());
    CanvasController::Open(CanvasController::Popups::Pause);
    int pendingRan = 0;
    // Stands for work waiting on the popup's closing. It is set after Pause has opened, so only
    // what happens to Pause from here on could run it.
    s.pause->GetComponent<UI_Popup>()->onAnimationComplete = [&] { ++pendingRan; };

    CanvasController::Open(CanvasController::Popups::Settings); // object named in lower case
    EXPECT_TRUE(s.settings->activeSelf());
    EXPECT_FALSE(s.pause->activeSelf());
    EXPECT_EQ(pendingRan, 0); // hidden outright, not closed
    // Opening a popup left the panel alone. The next block checks the reverse: opening a panel
    // leaves the popup up.
    EXPECT_TRUE(s.ingame->activeSelf());

    CanvasController::Open(CanvasController::Panels::Main);
    EXPECT_TRUE(s.main->activeSelf());
    EXPECT_FALSE(s.ingame->activeSelf());
    EXPECT_TRUE(s.settings->activeSelf());
}

TEST(CanvasController, OpeningAMissingMemberLogsAndLeavesTheKindHidden) {
    struct Case {
        std::function<void()> open;
        std::string line;
        // Tells whether a member of the requested kind is still visible. The failed open is
        // expected to hide the whole kind before it finds that the name is missing.
        std::function<bool(const Screens&)> kindShown;
    };
    const std::vector<Case> cases = {
        {[] { CanvasController::Open(CanvasController::Popups::RateUs); }, "No Popup with name: RateUs",
         [](const Screens& s) { return s.pause->activeSelf() || s.settings->activeSelf() || s.gameOver->activeSelf(); }},
        {[] { CanvasController::Open(CanvasController::Panels::Garden); }, "No panel with name: Garden",
         [](const Screens& s) { return s.main->activeSelf() || s.ingame->activeSelf(); }},
        {[] { CanvasController::Open(CanvasController::Overlays::Tutorials); }, "No Overlay with name: Tutorials",
         [](const Screens&) { return false; }},
    };
    for (const auto& c : cases) {
        testing_support::TestWorld tw(kStep);
        Screens s;
        // A panel and a popup are opened first, so that there is something for the failed open to
        // hide.
        CanvasController::Open(CanvasController::Panels::Main);
        CanvasController::Open(CanvasController::Popups::Pause);
        c.open();
        EXPECT_TRUE(tw.log.Contains(c.line)) << c.line;
        EXPECT_FALSE(c.kindShown(s)) << c.line;
    }
}

TEST(CanvasController, ClosingRunsTheActionAtOnceWhenTheMemberIsNotShown) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    int ran = 0;
    // The action must run even though nothing closes; a caller that waits for it to continue would
    // otherwise be stuck.
    CanvasController::ClosePopup(CanvasController::Popups::Beastiary, [&] { ++ran; }); // no such object
    EXPECT_EQ(ran, 1);
    CanvasController::ClosePopup(CanvasController::Popups::Pause, [&] { ++ran; }); // hidden
    EXPECT_EQ(ran, 2);
    // With neither an object nor an action, the call simply has to return.
    CanvasController::ClosePanel(CanvasController::Panels::Skins); // no action, nothing to do
    CanvasController::Open(CanvasController::Popups::GameOver);
    // This popup is visible, but it has no animator, so the close completes inside the call and
    // the count is already 3 on the next line.
    CanvasController::ClosePopup(CanvasController::Popups::GameOver, [&] { ++ran; });
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(s.gameOver->activeSelf());
    // Closing a missing popup is quiet, unlike opening one.
    EXPECT_FALSE(tw.log.Contains("No Popup with name"));
}

TEST(CanvasController, CountsNeverGoNegativeAndDriveTheirIndicators) {
    struct Step {
        int write;
        int read;
        bool shown;
        bool logged;
    };
    // The order matters, as each write starts from the state left by the one before. Writing -1 is
    // logged and read back as 0; going from 2 to 1 keeps the indicator up, and only 0 takes it
    // down.
    const std::vector<Step> steps = {{-1, 0, false, true}, {2, 2, true, false}, {1, 1, true, false}, {0, 0, false, false}};
    for (bool loadingCount : {false, true}) {
        testing_support::TestWorld tw(kStep);
        Screens s;
        const std::string line = loadingCount ? "Negative loadingCount!" : "Negative animationCount!";
        for (const auto& st : steps) {
            // Cleared before each write, so the expected log flag refers to that write alone and
            // not to the earlier -1.
            tw.log.Clear();
            if (loadingCount) CanvasController::SetLoadingCount(st.write);
            else CanvasController::SetAnimationCount(st.write);
            const int read = loadingCount ? CanvasController::LoadingCount() : CanvasController::AnimationCount();
            EXPECT_EQ(read, st.read) << line << " " << st.write;
            // Each count has its own object: the loading count shows the loading screen, the
            // animation count the blocker.
            EXPECT_EQ((loadingCount ? s.loading : s.blocker)->activeSelf(), st.shown) << line << " " << st.write;
            EXPECT_EQ(tw.log.Contains(line), st.logged) << line << " " << st.write;
        }
    }
}

TEST(CanvasController, TypedLookupFindsHiddenScreens) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    auto found = CanvasController::GetPanel<UI_TestMain>();
    // Stops here if nothing was found, because the next line uses the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->gameObject().Get(), s.main.Get());
    // All three popups have this type, so the first in the list, Pause, is returned.
    EXPECT_EQ(CanvasController::GetPopup<UI_Popup>()->gameObject().Get(), s.pause.Get());
    // No overlay exists, so the lookup gives an empty reference instead of failing.
    EXPECT_FALSE(CanvasController::GetOverlay<UI_Overlay>());
}

TEST(CanvasController, NarrowLayoutBelowTheAspectThreshold) {
    struct Case {
        float aspect;
        bool narrow;
    };
    // The limit itself is not narrow: 0.54 keeps the normal layout and 0.539 switches. The first
    // value is 9/16, an ordinary portrait phone.
    for (const Case& c : {Case{0.5625f, false}, Case{0.54f, false}, Case{0.539f, true}, Case{0.46f, true}}) {
        testing_support::TestWorld tw(kStep);
        Screens s;
        auto cam = GameObject::Create("Cam")->AddComponent<Camera>();
        cam->SetAspect(c.aspect);
        s.controller->CanvasCamera = cam;
        EXPECT_EQ(s.controller->NarrowAspectLayout(), c.narrow) << c.aspect;
    }
}

TEST(CanvasController, CreationHidesPopupsAndIndicatorsButKeepsPanels) {
    testing_support::TestWorld tw(kStep);
    // Set while no controller exists. The count is static and outlives any one canvas, so creation
    // has to bring it back to 0, as the last check shows.
    CanvasController::SetAnimationCount(3);
    auto panel = GameObject::Create("Main");
    auto popup = GameObject::Create("Pause");
    auto blocker = GameObject::Create("Blocker");
    {
        // As a loaded scene does: the fields are in place before the creation hook.
        World::DeferActivation defer;
        auto controller = GameObject::Create("Canvas")->AddComponent<CanvasController>();
        controller->panels = {panel};
        controller->popups = {popup};
        controller->interactionBlocker = blocker;
    }
    // The panel, popup and blocker all started active, so the two that are now hidden were hidden
    // by the creation hook when the deferral ended.
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(blocker->activeSelf());
    EXPECT_EQ(CanvasController::AnimationCount(), 0);
}

TEST(CanvasController, SafeAreaInsetsByDeviceModel) {
    struct Case {
        std::string model;
        int width, height;
        Rect expected;
    };
    // Pixels per layout point: 1624 / 812 = 2, so insets of 16, 34 and 44 points become 32, 68 and
    // 88 pixels. The first case therefore expects x 32, y 68, width 686 and height 1468.
    const float s = 1624.0f / 812.0f;
    const std::vector<Case> cases = {
        {"iPhone11,2", 750, 1624, Rect::MinMaxRect(16 * s, 34 * s, 750 - 16 * s, 1624 - 44 * s)},
        {"iPhone11,8", 1624, 750, Rect::MinMaxRect(44 * s, 16 * s, 1624 - 44 * s, 750 - 16 * s)},
        {"iPhone8,2", 1080, 1920, Rect(0, 0, 1080, 1920)},
        {"Pixel", 1080, 1920, Rect(10, 20, 1000, 1800)}, // keeps what the device reports
    };
    for (const auto& c : cases) {
        testing_support::TestWorld tw(kStep);
        Screens s;
        SystemInfo::SetDeviceModel(c.model);
        Screen::SetResolution(c.width, c.height);
        // The same reported area in every case, so the expected values show which models override
        // it and which keep it.
        Screen::SetSafeArea(Rect(10, 20, 1000, 1800));
        s.controller->MakeCanvasFitIPhoneX();
        const Rect r = CanvasController::safeAreaRect;
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f) << c.model;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f) << c.model;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f) << c.model;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f) << c.model;
        // Screen and device settings outlast the test world, so they are restored by hand for the
        // next case and the tests that follow.
        Screen::ClearSafeArea();
        Screen::SetResolution(540, 960);
        SystemInfo::ResetToMachine();
    }
}

// The fitted area in reference units: turned phones get the whole safe area at
// the reference height, narrow portrait phones at the reference width (never
// scaled up), and ordinary portrait screens keep the full canvas.
TEST(CanvasController, SafeAreaScalerSizes) {
    struct Case {
        std::string model;
        int width, height;
        bool fitted;
    };
    for (const Case& c : {Case{"iPhone11,8", 1624, 750, true}, Case{"iPhone11,2", 750, 1624, true},
                          Case{"Pixel", 1080, 1920, false}}) {
        testing_support::TestWorld tw(kStep);
        SystemInfo::SetDeviceModel(c.model);
        Screen::SetResolution(c.width, c.height);
        auto camObject = GameObject::Create("Main Camera");
        // The tag and the aspect give the case a main camera that agrees with the screen size; the
        // tests elsewhere in this group leave it out.
        camObject->SetTag("MainCamera");
        camObject->AddComponent<Camera>()->SetAspect(static_cast<float>(c.width) / c.height);
        auto root = GameObject::Create("Canvas", std::make_unique<RectTransform>());
        auto canvas = root->AddComponent<Canvas>();
        auto scaler = root->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        // Halfway between matching width and height, so the canvas usually has neither the
        // reference width nor the reference height. The fit has to make up the difference.
        scaler->matchWidthOrHeight = 0.5f;
        auto controller = root->AddComponent<CanvasController>();
        auto area = GameObject::Create("SafeArea", std::make_unique<RectTransform>());
        area->transform()->SetParent(root->transform(), false);
        auto fit = area->GetComponent<RectTransform>();
        controller->canvas = canvas;
        controller->narrowViewScaler = fit;
        tw.Step();
        controller->MakeCanvasFitIPhoneX();

        const Rect parent = fit->parentRect();
        const Rect safe = CanvasController::safeAreaRect;
        // The safe area as fractions of the screen. Multiplied by a size in reference units, they
        // give the expected rectangle whatever the pixel size.
        const float nx = safe.x / c.width, ny = safe.y / c.height;
        const float nw = safe.width / c.width, nh = safe.height / c.height;
        const Rect r = fit->rect();
        if (!c.fitted) {
            EXPECT_NEAR(r.width, parent.width, 1e-2f);
            EXPECT_NEAR(r.height, parent.height, 1e-2f);
            EXPECT_EQ(fit->localScale(), Vector3(1));
        } else if (c.width > c.height) {
            // With the height fixed at 1920, the scale is 1920 / 750 = 2.56 and W is about 4157. A
            // safe area of 1448 by 686 pixels then becomes about 3707 by 1756 units.
            const float W = 1920.0f / c.height * c.width, H = 1920.0f;
            EXPECT_NEAR(r.width, W * nw, 1e-2f) << c.model;
            EXPECT_NEAR(r.height, H * nh, 1e-2f) << c.model;
            EXPECT_EQ(fit->localScale(), Vector3(1));
            // Positions are measured from the middle of the screen, so half the full size is taken
            // off the area's centre. Equal insets on opposite sides give 0.
            EXPECT_NEAR(fit->localPosition().x, W * (nx + nw / 2) - W / 2, 1e-2f);
            EXPECT_NEAR(fit->localPosition().y, H * (ny + nh / 2) - H / 2, 1e-2f);
        } else {
            // With the width fixed at 1080, the scale is 1080 / 750 = 1.44 and H is about 2339.
            // The area's centre is 802 of 1624 pixels up, 10 below the middle, so y comes to
            // -14.4.
            const float w = 1080.0f, H = w / c.width * c.height;
            EXPECT_NEAR(r.width, nw * w, 1e-2f) << c.model;
            EXPECT_NEAR(r.height, H * nh, 1e-2f) << c.model;
            // The area is shrunk when its parent is narrower than 1080 units; a width of 972 would
            // give 0.9. A wider parent leaves the scale at 1.
            const float k = std::min(1.0f, parent.width / w);
            EXPECT_NEAR(fit->localScale().x, k, 1e-4f);
            EXPECT_LE(fit->localScale().x, 1.0f);
            EXPECT_NEAR(fit->localPosition().y, H * (ny + nh / 2) - H / 2, 1e-2f);
        }
        Screen::SetResolution(540, 960);
        SystemInfo::ResetToMachine();
    }
}

TEST(CanvasController, TracksTheScreenResolution) {
    testing_support::TestWorld tw(kStep);
    Screens s;
    Screen::SetResolution(540, 960);
    // The size is read after a step each time, because the controller picks up a change while the
    // world runs, not when the resolution is set.
    tw.Step();
    EXPECT_EQ(s.controller->resolution, std::make_pair(540, 960));
    Screen::SetResolution(600, 1000);
    tw.Step();
    EXPECT_EQ(s.controller->resolution, std::make_pair(600, 1000));
    // Puts back the size the other tests also restore.
    Screen::SetResolution(540, 960);
}
