/*
 * Turns an enum member into a name, finds the object of that name in the matching list, and shows
 * or closes it. Opening hides the rest of the same list first, while the other two lists are left
 * alone. Closing hands the follow-up action to the element, or runs it at once if nothing is there
 * to close. Two static counters drive the touch blocker and the loading object. CanvasController
 * binds the template to this game's enums and adds the safe-area fit.
 */
#pragma once
// Owns the game's single screen canvas: opens and closes its panels, popups
// and overlays by enum member, and holds the touch blocker up while any
// screen animates.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Geometry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/Singletons.h"
#include "screens/UI_ElementBase.h"

namespace canvas_detail {
// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter because tolower is undefined for negative char values. "ReviveCountDown" matches
// "revivecountdown", while "Revive" does not.
inline bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace canvas_detail

// TController supplies static MemberName overloads for the three enums.
template <typename TController, typename TPanels, typename TPopups, typename TOverlays>
class CanvasControllerBase : public SingletonCreate<TController> {
    using Singleton = singleton_detail::ComponentSingleton<TController, engine::Behaviour>;

public:
    // Names need to be unique within one list, since the first match wins. Empty references are
    // skipped wherever the lists are walked.
    std::vector<engine::Ref<engine::GameObject>> panels;
    std::vector<engine::Ref<engine::GameObject>> popups;
    std::vector<engine::Ref<engine::GameObject>> overlays;
    // The generic alert box; its own class lives with the alert screens.
    engine::Ref<engine::Behaviour> alert;
    engine::Ref<engine::GameObject> loading;
    engine::Ref<engine::GameObject> interactionBlocker;
    // Replaced by the main camera whenever NarrowAspectLayout finds a canvas without a world
    // camera.
    engine::Ref<engine::Camera> CanvasCamera;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> narrowViewScaler;

    void Awake() override {
        SingletonCreate<TController>::Awake();
        // The counters below are static, so a duplicate that went on would zero them under the
        // controller already in use.
        if (this->isDuplicate()) return;
        CloseAllPopups();
        if (alert) alert->gameObject()->SetActive(false);
        // Static counts outlive a controller, so what an earlier one left behind is dropped here.
        // Going through the setters also brings the blocker and loading objects into line.
        SetAnimationCount(0);
        SetLoadingCount(0);
        if (canvas) canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    }

    static void Open(TPanels p) { Self()->OpenIn(Self()->panels, TController::MemberName(p), "No panel with name: "); }
    static void Open(TPopups p) { Self()->OpenIn(Self()->popups, TController::MemberName(p), "No Popup with name: "); }
    static void Open(TOverlays o) {
        Self()->OpenIn(Self()->overlays, TController::MemberName(o), "No Overlay with name: ");
    }

    // The object must carry a UI_Panel for its own Close to run; popups and overlays likewise need
    // their own kind.
    static void ClosePanel(TPanels p, std::function<void()> onCloseCompleteAction = nullptr) {
        Self()->template CloseIn<UI_Panel>(Self()->panels, TController::MemberName(p), std::move(onCloseCompleteAction));
    }
    static void ClosePopup(TPopups p, std::function<void()> onCloseCompleteAction = nullptr) {
        Self()->template CloseIn<UI_Popup>(Self()->popups, TController::MemberName(p), std::move(onCloseCompleteAction));
    }
    static void CloseOverlay(TOverlays o, std::function<void()> onCloseCompleteAction = nullptr) {
        Self()->template CloseIn<UI_Overlay>(Self()->overlays, TController::MemberName(o),
                                             std::move(onCloseCompleteAction));
    }

    // Whether that popup is on show; false while there is no screen controller (none is made to answer).
    static bool IsOpen(TPopups p) {
        auto* self = Singleton::instance.Get();
        auto go = self ? Find(self->popups, TController::MemberName(p)) : engine::Ref<engine::GameObject>{};
        // Being active is not enough: a popup under a hidden parent counts as closed.
        return go && go->activeInHierarchy();
    }

    // Whether any popup is on show, without making a screen controller; read
    // every physics step, so it never searches the scene.
    static bool AnyPopupOpen() {
        auto* self = Singleton::instance.Get();
        if (!self) return false;
        return std::any_of(self->popups.begin(), self->popups.end(),
                           [](const engine::Ref<engine::GameObject>& p) { return p && p->activeInHierarchy(); });
    }

    // Finds a screen by component type and not by name, hidden ones included, and returns an empty
    // reference if no object in the list has it.
    template <typename T> static engine::Ref<T> GetPanel() { return FirstIn<T>(Self()->panels); }
    template <typename T> static engine::Ref<T> GetPopup() { return FirstIn<T>(Self()->popups); }
    template <typename T> static engine::Ref<T> GetOverlay() { return FirstIn<T>(Self()->overlays); }

    static engine::Ref<engine::Behaviour> GenericAlert() { return Self()->alert; }

    static int AnimationCount() { return animationCount; }
    // Takes a total and not a change, so a screen that starts an animation has to add one to the
    // current count and take it off again at the end. With two running, the first to finish leaves
    // 1 and the blocker stays up; the second leaves 0 and it drops. A negative total is logged and
    // kept as 0.
    static void SetAnimationCount(int value) {
        if (value < 0) engine::Log::Error("Negative animationCount!");
        animationCount = std::max(0, value);
        if (auto* self = Singleton::instance.Get(); self && self->interactionBlocker)
            self->interactionBlocker->SetActive(animationCount > 0);
    }
    static int LoadingCount() { return loadingCount; }
    // Follows the same rule for the loading object, so overlapping loads keep it up until the last
    // one ends.
    static void SetLoadingCount(int value) {
        if (value < 0) engine::Log::Error("Negative loadingCount!");
        loadingCount = std::max(0, value);
        if (auto* self = Singleton::instance.Get(); self && self->loading) self->loading->SetActive(loadingCount > 0);
    }

    void CloseAllPanels() { HideAll(panels); }
    void CloseAllPopups() { HideAll(popups); }
    void CloseAllOverlays() { HideAll(overlays); }

    // More than a query: it may change CanvasCamera. A view of 1125 by 2436 has an aspect of about
    // 0.46 and is narrow; 9 by 16, about 0.56, is not. Without a camera the answer is false.
    bool NarrowAspectLayout() {
        if (canvas && !canvas->worldCamera) CanvasCamera = engine::Camera::main();
        return CanvasCamera && CanvasCamera->aspect() < 0.54f;
    }

protected:
    static TController* Self() { return SingletonCreate<TController>::Instance().Get(); }

    // Switches objects off directly, so no element's Close runs and no follow-up action is called.
    static void HideAll(const std::vector<engine::Ref<engine::GameObject>>& list) {
        for (const auto& go : list)
            if (go && go->activeSelf()) go->SetActive(false);
    }

    static engine::Ref<engine::GameObject> Find(const std::vector<engine::Ref<engine::GameObject>>& list,
                                                const std::string& name) {
        for (const auto& go : list)
            if (go && canvas_detail::SameNameIgnoringCase(go->name(), name)) return go;
        return {};
    }

    void OpenIn(const std::vector<engine::Ref<engine::GameObject>>& list, const std::string& name,
                const char* missing) {
        // Comes before the lookup, so a name that is not found leaves the whole list hidden
        // instead of the previous screen showing.
        HideAll(list);
        auto go = Find(list, name);
        if (!go) {
            engine::Log::Error(missing + name);
            return;
        }
        HideAll(list);
        // The requested object was hidden along with the rest, so opening a screen that is already
        // open switches it off and on again.
        go->SetActive(true);
    }

    template <typename TKind>
    void CloseIn(const std::vector<engine::Ref<engine::GameObject>>& list, const std::string& name,
                 std::function<void()> action) {
        auto go = Find(list, name);
        engine::Ref<TKind> element = go ? go->template GetComponent<TKind>() : engine::Ref<TKind>{};
        // The action is moved away in this branch alone, so the call at the end still holds it.
        if (go && go->activeSelf() && element) {
            element->Close(std::move(action));
            return;
        }
        // Already hidden (or never there): the caller's follow-up should not wait for a close that never comes.
        if (action) action();
    }

    template <typename T> static engine::Ref<T> FirstIn(const std::vector<engine::Ref<engine::GameObject>>& list) {
        for (const auto& go : list)
            if (go)
                if (auto c = go->template GetComponent<T>()) return c;
        return {};
    }

    // Being static members of a template, the counts are shared by all code using one controller
    // type and separate for another.
    inline static int animationCount = 0;
    inline static int loadingCount = 0;
};

class CanvasController;

namespace canvas_enums {
// The enums sit outside the controller because its base takes them as template arguments, before
// the class body begins. The names, spelled out in MemberName, must match the scene objects.
enum class Panels { Main = 0, Ingame = 1, LevelSelect = 2, Skins = 3, Garden = 4 };
enum class Popups {
    Settings = 0,
    Pause = 1,
    GameOver = 2,
    Revive = 3,
    ReviveCountDown = 4,
    ChestReward = 5,
    CauldronReward = 6,
    PurchaseBuilding = 7,
    AddMoreIngredients = 8,
    IngredientPurchase = 9,
    BuildingProcessReward = 10,
    Beastiary = 11,
    RateUs = 12,
};
enum class Overlays { Tutorials = 0, FadeToBlack = 1 };
} // namespace canvas_enums

// Passes itself to the base, which can then call the MemberName overloads without virtual
// functions; the enum type picks the overload.
class CanvasController
    : public CanvasControllerBase<CanvasController, canvas_enums::Panels, canvas_enums::Popups, canvas_enums::Overlays> {
public:
    using Panels = canvas_enums::Panels;
    using Popups = canvas_enums::Popups;
    using Overlays = canvas_enums::Overlays;

    static std::string MemberName(Panels p);
    static std::string MemberName(Popups p);
    static std::string MemberName(Overlays o);

    // Screen width and height in pixels last seen.
    std::pair<int, int> resolution{0, 0};
    // The safe area in pixels, as last fitted.
    inline static engine::Rect safeAreaRect;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Start() override;
    void Update() override;
    // Fits narrowViewScaler to the screen's safe area (notched devices).
    void MakeCanvasFitIPhoneX();
};
