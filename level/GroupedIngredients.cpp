/*
 * Runs the ingredient tray from filling its slots to handing one ingredient to its minigame. Setup
 * or SetupBrewlingMerge fills the ingredients list first; StartGroup then builds the badges and
 * enables the component, which Awake left disabled. While enabled, Update reads the pointer as a
 * swipe, a drag or a tap: a swipe only sets wantedPosition, which FixedUpdate approaches, while a
 * drag or tap can lead to GrabIngredient or an unlock. Grabbing disables the tray, and the
 * callbacks given to the ingredient either enable it again or report the end to the level.
 */
#include "level/GroupedIngredients.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>

#include "engine/ui/DrawnOnScreen.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Publisher.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/RayCastUtil.h"
#include "framework/SaveCommit.h"
#include "level/Level.h"
#include "level/UI_Ingame.h"
#include "minigames/Liquid.h"
#include "screens/CanvasController.h"

BREW_REGISTER_COMPONENT(GroupedIngredients)

using engine::Vector2;
using engine::Vector3;

namespace {
// The rarity badge's child after the four rarities: a saved Brewling's first name.
constexpr int kBrewlingNameBadge = 4;

// Below this many screen heights a press is still a tap.
constexpr float kTapDistance = 0.035f;

// Only groups 0 to 2 have an event name of their own; StartGroup passes the result to
// MiniLevelStarted.
const char* GroupEventName(int groupIdx) {
    switch (groupIdx) {
    case 0: return "pour liquid";
    case 1: return "first ingredients";
    case 2: return "second ingredients";
    default: return "";
    }
}

bool VideoUnlocksOn() { return LevelAssets::CurrentFunnel().unlockIngredientsWithRV; }

// A video unlock is an offer only while a video can play now: offline or with none loaded, a tray of
// video unlocks holds nothing the player can take.
bool VideoCanPlay() { return engine::Publisher::Get().IsRewardedVideoReady("UnlockIngredient_RV"); }

// Saved lists outlive catalogue changes: a name the catalogue no longer knows
// is said once and left in the list as it was saved.
void ReportUnknownSavedNames() {
    // Static, so a name is reported once per run however many trays are set up. The key holds the
    // list as well: an unknown "X" saved in both lists gives "unlocked/X" and "new/X", hence two
    // warnings.
    static std::set<std::string> said;
    auto check = [](const std::vector<std::string>& names, const char* list) {
        for (const auto& n : names) {
            if (LevelAssets::GetIngredient(n) || !said.insert(std::string(list) + "/" + n).second) continue;
            engine::Log::Warning(std::string("Saved ") + list + " list names an unknown ingredient \"" + n +
                                 "\"; ignored");
        }
    };
    check(PlayerData::UnlockedIngredients(), "unlocked");
    check(PlayerData::NewIngredients(), "new");
}

// Takes the handle by reference and clears it too, since ShowBadges and UnlockIngredient decide by
// the handle whether there is a badge to work on.
void DestroyBadge(engine::Ref<engine::Canvas>& badge) {
    if (badge) engine::Destroy(badge->gameObject());
    badge = {};
}
} // namespace

void GroupedIngredients::VisitFields(engine::FieldVisitor& v) { v("ingredientPositions", ingredientPositions); }

void GroupedIngredients::Awake() {
    rb = GetComponent<engine::Rigidbody>();
    if (!rb) rb = gameObject()->AddComponent<engine::Rigidbody>();
    // FixedUpdate steers the body with MovePosition, so it must be kinematic; interpolation
    // smooths the frames drawn between physics steps.
    rb->SetIsKinematic(true);
    rb->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    // Input stays off until StartGroup, when the ingredients and their badges are in place.
    SetEnabled(false);
    // The tray's own position stands in when the level has no table entry with a transform. Update
    // uses this point as the right-hand limit of scrolling.
    tablePosition = transform()->position();
    if (Level::current && Level::current->ingredientAnimation) {
        for (const auto& m : Level::current->ingredientAnimation->ingredientMoves)
            if (m.ingredientPosition == IngredientAnimation::IngredientPosition::TablePosition && m.transform) {
                tablePosition = m.transform->position();
                break;
            }
    }
}

void GroupedIngredients::OnEnable() { ShowBadges(true); }

// Off the table, behind the wand's close-up or under the banner while a minigame runs, a badge
// would only be half seen; the tray takes nothing then anyway.
void GroupedIngredients::OnDisable() { ShowBadges(false); }

// Switches the canvas component and leaves the game object's active state alone. A badge that
// UnlockIngredient has deactivated therefore stays hidden, although Update calls this every frame.
void GroupedIngredients::ShowBadges(bool shown) {
    for (auto& ingredient : ingredients) {
        if (!ingredient) continue;
        for (auto* badge : {&ingredient->rarityCanvas, &ingredient->lockCanvas, &ingredient->unlockRVCanvas,
                            &ingredient->newIngredientCanvas})
            if (*badge) (*badge)->SetEnabled(shown && WhollyOnScreen(**badge));
    }
}

// A long row reaches past the screen's edges until it is swiped along: a badge there would be a label
// cut in half, so it shows once all of it is in view.
bool GroupedIngredients::WhollyOnScreen(const engine::Canvas& badge) {
    auto cam = engine::Camera::main();
    // With no camera there is no screen box to test, so the badge counts as visible.
    if (!cam) return true;
    // Where it would be drawn were it switched on: that is what is being decided.
    return engine::WhollyOnScreen(engine::DrawnScreenBox(*badge.gameObject(), *cam, engine::CanvasSwitch::Ignored),
                                  static_cast<float>(engine::Screen::width()),
                                  static_cast<float>(engine::Screen::height()));
}

std::string GroupedIngredients::KindOf(const IngredientBase& ingredient) {
    // typeid on the reference gives the class of the actual object, not IngredientBase. A class
    // missing from the registry yields an empty string, which matches none of the kind names
    // compared in this file.
    const auto* entry = engine::TypeRegistry::Find(typeid(ingredient));
    return entry ? entry->name : std::string();
}

bool GroupedIngredients::IsUnlocked(const IngredientBase& ingredient) {
    // The saved list is keyed by the object's name, which is why both setup methods name their
    // copies explicitly.
    return !ingredient.IsUnlockableAnyType() || PlayerData::IsIngredientUnlocked(ingredient.gameObject()->name());
}

bool GroupedIngredients::IsTakeable(const IngredientBase& ingredient) {
    // Checked before any unlock rule: an ingredient that is used up or cannot be played is not
    // takeable even when unlocked.
    if (ingredient.IsDone() || !ingredient.RigProblem().empty()) return false;
    if (IsUnlocked(ingredient)) return true;
    if (VideoUnlocksOn() && ingredient.isUnlockWithRV && VideoCanPlay()) return true;
    // Holding exactly the price is enough: at a price of 50, 50 crystals pass and 49 do not.
    return ingredient.isPurchasable && PlayerData::ManaCrystals() >= ingredient.crystalPurchasePrice;
}

bool GroupedIngredients::HasTakeable() const {
    return std::any_of(ingredients.begin(), ingredients.end(),
                       [](const engine::Ref<IngredientBase>& i) { return i && IsTakeable(*i); });
}

bool GroupedIngredients::ExtendSlots(size_t count) {
    // Never shrinks the row; a tray with slots to spare is left as it is.
    if (ingredientPositions.size() >= count) return true;
    // The last two slots give the direction and spacing of the new ones, so both must exist.
    if (ingredientPositions.size() < 2 || !ingredientPositions.back() || !ingredientPositions[ingredientPositions.size() - 2]) {
        engine::Log::Error("GroupedIngredients: \"" + gameObject()->name() +
                           "\" needs at least two slots to make room for " + std::to_string(count) +
                           " ingredients; the rest stay off the tray");
        return false;
    }
    // Each pass continues the line from the two newest slots: with the last at x = 4 and the one
    // before at x = 2, the new slot lands at 6 and the next at 8. The new slot is also the source
    // of the pieces for the following pass.
    while (ingredientPositions.size() < count) {
        const engine::Ref<engine::Transform> lastSlot = ingredientPositions.back();
        const Vector3 last = lastSlot->position();
        const Vector3 before = ingredientPositions[ingredientPositions.size() - 2]->position();
        auto slot = engine::GameObject::Create("Slot" + std::to_string(ingredientPositions.size()));
        slot->transform()->SetParent(transform(), false);
        slot->transform()->SetPosition(last + (last - before));
        slot->transform()->SetRotation(lastSlot->rotation());
        // A slot brings its own piece of the board: the row stays on the tray however long it grows.
        for (int c = 0; c < lastSlot->childCount(); ++c) {
            auto piece = lastSlot->GetChild(c)->gameObject();
            // A child that holds an ingredient is cargo, not board; copying it would put a
            // duplicate ingredient in the new slot.
            if (piece->GetComponentInChildren<IngredientBase>(true)) continue;
            auto copy = engine::Instantiate(*piece);
            copy->SetName(piece->name());
            copy->transform()->SetParent(slot->transform(), false);
            copy->transform()->SetLocalPosition(piece->transform()->localPosition());
            copy->transform()->SetLocalRotation(piece->transform()->localRotation());
            copy->transform()->SetLocalScale(piece->transform()->localScale());
        }
        ingredientPositions.push_back(slot->transform());
    }
    return true;
}

engine::Transform* GroupedIngredients::SlotFor(size_t i) const {
    // Null means the row could not be extended this far; both setup methods then skip the
    // ingredient.
    if (i >= ingredientPositions.size()) return nullptr;
    return ingredientPositions[i].Get();
}

// Appends to ingredients without clearing it, so a second call on the same tray would add a second
// set beside the first.
void GroupedIngredients::Setup(const LevelAssets::IngredientGroup& group, int pageIdx) {
    ReportUnknownSavedNames();
    ingredientGroup = group;
    const size_t count = group.ingredients.size();
    // Unlocked first, each part in catalogue order.
    std::vector<IngredientId> ordered;
    // Asks the catalogue's template, since no copy exists yet. An id with no object or no
    // ingredient behaviour counts as locked and so sorts to the back, where the loop below reports
    // it.
    auto unlockedTemplate = [](const IngredientId& id) {
        auto* t = id.Ingredient();
        auto base = t ? t->GetComponent<IngredientBase>() : engine::Ref<IngredientBase>();
        return base && IsUnlocked(*base);
    };
    for (const auto& id : group.ingredients)
        if (unlockedTemplate(id)) ordered.push_back(id);
    // The two passes use opposite tests on the same list, so ordered ends up with exactly count
    // entries and ordered[i] below stays in range.
    for (const auto& id : group.ingredients)
        if (!unlockedTemplate(id)) ordered.push_back(id);
    ExtendSlots(count);
    // One branch of the conditional is a temporary, so the result is a copy of the level's list,
    // kept alive by the const reference until the function ends.
    const auto& added = Level::current ? Level::current->addedIngredients : std::vector<std::string>{};
    // Pages are three ingredients long, but only the start depends on the page: page 1 begins at
    // index 3 and runs to the end of the group. A negative page counts as 0.
    for (size_t i = static_cast<size_t>(std::max(0, pageIdx)) * 3; i < count; ++i) {
        engine::Transform* slot = SlotFor(i);
        if (!slot) continue;
        const IngredientId& id = ordered[i];
        engine::GameObject* original = id.Ingredient();
        if (!original) {
            engine::Log::Error("GroupedIngredients: group \"" + group.groupName + "\" names no ingredient \"" +
                               id.name + "\"; its slot stays empty");
            continue;
        }
        if (!original->GetComponent<IngredientBase>()) {
            // Its minigame is not playable yet: leave it off rather than offer a dead ingredient.
            engine::Log::Warning("GroupedIngredients: \"" + id.name + "\" has no minigame yet; its slot stays empty");
            continue;
        }
        // Already used in this level: its slot is left empty and the others keep their places.
        if (std::find(added.begin(), added.end(), original->name()) != added.end()) continue;
        auto copy = engine::Instantiate(*original, slot->position(), engine::Quaternion(1, 0, 0, 0),
                                        engine::Ref<engine::Transform>(slot));
        // IsUnlocked and UnlockIngredient look the ingredient up by object name, so the copy must
        // carry the catalogue name.
        copy->SetName(id.name);
        copy->SetActive(true);
        auto ingredient = copy->GetComponent<IngredientBase>();
        if (!ingredient) {
            engine::Log::Error("GroupedIngredients: the copy of \"" + id.name + "\" lost its ingredient behaviour");
            engine::Destroy(copy);
            continue;
        }
        ingredients.push_back(ingredient);
        ingredient->SetColors(0);
    }
}

void GroupedIngredients::SetupBrewlingMerge(int tier) {
    std::vector<int> ids;
    const auto& used = Level::current ? Level::current->addedBrewlingIds : std::vector<int>{};
    // Keeps the saved Brewlings of the wanted tier that this level has not used yet, in saved
    // order.
    for (const auto& b : PlayerData::GetSavedBrewlings().brewlings)
        if (b.tier == tier && std::find(used.begin(), used.end(), b.brewlingId) == used.end())
            ids.push_back(b.brewlingId);
    engine::GameObject* original = LevelAssets::GetIngredient("TestBrewlingIngredient");
    if (!original || !original->GetComponent<IngredientBase>()) {
        engine::Log::Error("GroupedIngredients: the catalogue has no playable \"TestBrewlingIngredient\"; the merge "
                           "tray stays empty");
        return;
    }
    ExtendSlots(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        engine::Transform* slot = SlotFor(i);
        if (!slot) continue;
        auto copy =
            engine::Instantiate(*original, slot->position(), slot->rotation(), engine::Ref<engine::Transform>(slot));
        // All copies share one name; the Brewling index set below is what tells them apart.
        copy->SetName(original->name());
        copy->SetActive(true);
        auto ingredient = copy->GetComponent<IngredientBase>();
        if (!ingredient) {
            engine::Destroy(copy);
            continue;
        }
        ingredient->SetBrewlingIdx(ids[i]);
        ingredients.push_back(ingredient);
    }
}

void GroupedIngredients::StartGroup() {
    // The flag is set on the first start whether or not an event was sent, so starting the tray
    // again does not report the group twice.
    if (!hasBeenStarted && GameManager::miniLevelEventsForGroups)
        if (auto gm = GameManager::Instance())
            gm->MiniLevelStarted(GroupEventName(Level::current ? Level::current->currentIngredientGroupIdx : 0));
    hasBeenStarted = true;
    SetEnabled(true);
    for (auto& ingredient : ingredients) {
        if (!ingredient) continue;
        // A used bottle, vial or bowl comes back to its slot empty: it leaves the tray as a drop-in does,
        // rather than sit there looking as if it could be taken again.
        if (ingredient->IsDone()) {
            ingredient->gameObject()->SetActive(false);
            continue;
        }
        BuildBadges(*ingredient);
    }
    // The target starts at the body's present place; otherwise FixedUpdate would pull the tray
    // towards an old target, or the origin on the first start.
    wantedPosition = rb ? rb->position() : transform()->position();
}

void GroupedIngredients::PlaceBadge(engine::GameObject& badge, IngredientBase& ingredient) const {
    badge.transform()->SetParent(ingredient.transform(), false);
    badge.transform()->SetLocalPosition(Vector3(0, 1.5f, 0));
    // Copying the camera's forward direction turns the badge square to the view; without a camera
    // it keeps the rotation it has.
    if (auto cam = engine::Camera::main()) badge.transform()->SetForward(cam->transform()->forward());
}

void GroupedIngredients::BuildBadges(IngredientBase& ingredient) {
    auto* assets = LevelAssets::Instance();
    // Gives an empty handle when the asset has no such template, so that badge is left out and the
    // rest are still built.
    auto make = [&](const engine::TemplateRef<>& ref) -> engine::Ref<engine::GameObject> {
        engine::GameObject* original = ref.Get();
        if (!original) return {};
        auto copy = engine::Instantiate(*original);
        PlaceBadge(*copy, ingredient);
        copy->SetActive(true);
        return copy;
    };
    // The ingredient stores its badges as canvases, so one is added when the template's root has
    // none.
    auto canvasOf = [](const engine::Ref<engine::GameObject>& go) {
        if (!go) return engine::Ref<engine::Canvas>();
        auto c = go->GetComponent<engine::Canvas>();
        return c ? c : go->AddComponent<engine::Canvas>();
    };

    // Badges are rebuilt from nothing at each start, because the crystals held and the unlocked
    // state may have changed since the last one.
    DestroyBadge(ingredient.rarityCanvas);
    DestroyBadge(ingredient.lockCanvas);
    DestroyBadge(ingredient.unlockRVCanvas);
    DestroyBadge(ingredient.newIngredientCanvas);
    if (!assets) return;

    const bool unlocked = IsUnlocked(ingredient);
    const std::string& name = ingredient.gameObject()->name();
    // The video badge wins over the lock, so an ingredient wears one or the other. With video
    // unlocks switched off, a locked video ingredient falls through to the lock branch.
    if (VideoUnlocksOn() && ingredient.isUnlockWithRV && !unlocked) {
        ingredient.unlockRVCanvas = canvasOf(make(assets->unlockRVCanvas));
    } else if (ingredient.IsUnlockableAnyType() && !unlocked) {
        auto badge = make(assets->lockCanvas);
        if (badge) {
            // The plate is the lock badge's second child. It is shown only with a price; an
            // ingredient that cannot be bought keeps the lock picture and loses text and plate.
            auto plate = badge->transform()->childCount() > 1 ? badge->transform()->GetChild(1) : engine::Ref<engine::Transform>();
            auto text = badge->GetComponentInChildren<engine::Text>(true);
            auto lockImage = badge->GetComponentInChildren<engine::Image>(true);
            if (ingredient.isPurchasable) {
                std::string price = std::to_string(ingredient.crystalPurchasePrice);
                // The colour reflects the crystals held at this moment: a price of 50 turns red
                // while the player holds 49 or fewer.
                if (PlayerData::ManaCrystals() < ingredient.crystalPurchasePrice)
                    price = "<color=red>" + price + "</color>";
                if (text) text->SetText("<sprite=2>" + price);
                if (plate) plate->gameObject()->SetActive(true);
                if (lockImage) lockImage->gameObject()->SetActive(false);
            } else {
                if (text) {
                    text->SetText("");
                    text->gameObject()->SetActive(false);
                }
                if (plate) plate->gameObject()->SetActive(false);
            }
        }
        ingredient.lockCanvas = canvasOf(badge);
    }

    if (auto rarity = make(assets->rarityCanvas)) {
        auto t = rarity->transform();
        // Hides the four rarity children first, so that just the matching one is switched on
        // below.
        for (int i = 0; i < 4 && i < static_cast<int>(t->childCount()); ++i) t->GetChild(i)->gameObject()->SetActive(false);
        // A saved Brewling on the merge tray is told from the others by its first name, not a rarity.
        const auto brewling = KindOf(ingredient) == "BrewlingIngredient"
                                  ? PlayerData::GetSavedBrewling(ingredient.brewlingIdx)
                                  : std::nullopt;
        const int r = brewling ? kBrewlingNameBadge : static_cast<int>(ingredient.prizeContribution.rarity);
        // An index outside the badge's children switches nothing on, leaving a badge with no
        // rarity shown.
        if (r >= 0 && r < static_cast<int>(t->childCount())) {
            auto shown = t->GetChild(r)->gameObject();
            shown->SetActive(true);
            if (brewling)
                if (auto label = shown->GetComponentInChildren<engine::Text>(true)) label->SetText(brewling->firstName);
        }
        ingredient.rarityCanvas = canvasOf(rarity);
    }
    if (!ingredient.newIngredientCanvas && PlayerData::IsNewIngredient(name))
        ingredient.newIngredientCanvas = canvasOf(make(assets->newTagCanvas));
}

GroupedIngredients::Gesture GroupedIngredients::Classify(const Vector2& moved) {
    // Distances are in screen heights: on a screen 1000 pixels high, a press that moved 35 pixels
    // or less is still undecided, and releasing it then makes it a tap.
    if (glm::length(moved) <= kTapDistance) return Gesture::Undecided;
    // Sideways movement must clearly outweigh vertical movement to scroll. A move of (0.04, 0.02)
    // is a swipe because 0.03 > 0.02; (0.04, 0.035) is a drag because 0.03 < 0.035. The sign is
    // ignored, so dragging down counts like dragging up.
    return std::fabs(moved.x) * 0.75f > std::fabs(moved.y) ? Gesture::Swipe : Gesture::Drag;
}

float GroupedIngredients::ScrollSpan() const {
    const size_t n = ingredientPositions.size();
    // Measured from the second slot to the last but one. Five slots at x = 0, 2, 4, 6 and 8 give 6
    // - 2 = 4, and three slots give 0 because both ends are the same slot.
    if (n < 2 || !ingredientPositions[1] || !ingredientPositions[n - 2]) return 0;
    // A row of two has nothing to scroll past; never let the bound move right of the table.
    return std::max(0.0f, ingredientPositions[n - 2]->position().x - ingredientPositions[1]->position().x);
}

void GroupedIngredients::Update() {
    const Vector3 pointer = engine::Input::mousePosition();
    // Both axes are divided by the height, so a gesture has the same proportions on any aspect
    // ratio; the floor of 1 avoids dividing by zero.
    const float h = static_cast<float>(std::max(1, engine::Screen::height()));
    // Press, hold and release are read in turn, not as alternatives: a quick click brings its press
    // and its release in the same frame, and the release must still find what the press touched.
    if (RayCastUtil::IsMouseDown()) {
        // Both points start at the press, so the first scroll step is zero and not a jump from
        // where the last press ended.
        startInputPos = lastInputPos = pointer;
        checkForSwipe = true;
        isSwiping = false;
        touchedIngredient = TouchedAt(pointer);
    }
    if (engine::Input::GetMouseButton(0)) {
        const Vector2 d = Vector2(pointer.x - startInputPos.x, pointer.y - startInputPos.y) / h;
        const float step = (pointer.x - lastInputPos.x) / h;
        if (checkForSwipe) {
            const Gesture g = Classify(d);
            if (g == Gesture::Swipe) {
                isSwiping = true;
                // Dropping the touched ingredient keeps a swipe from ending in a grab, even if the
                // pointer later turns upwards.
                touchedIngredient = {};
            } else if (g == Gesture::Drag) {
                checkForSwipe = false;
            }
        }
        if (isSwiping && rb && !ingredientPositions.empty() && ingredientPositions.front() &&
            ingredientPositions.back()) {
            // Longer rows scroll faster: a row 30 units wide gives 52.5 units per screen height of
            // movement, while one 8 units wide would give 14 and is raised to 40.
            const float speed = std::max(
                std::fabs(ingredientPositions.front()->position().x - ingredientPositions.back()->position().x) * 1.75f,
                40.0f);
            const Vector3 at = rb->position();
            // Holds the tray between the table position and one ScrollSpan to its left: with the
            // table at x = 0 and a span of 4, x stays within -4 and 0.
            const float x = std::max(std::min(at.x + speed * step, tablePosition.x), tablePosition.x - ScrollSpan());
            wantedPosition = Vector3(x, at.y, at.z);
        }
        if (!checkForSwipe && !isSwiping && touchedIngredient) {
            // The member is cleared before the grab, so a held drag asks for the ingredient once
            // and not on every frame.
            auto ingredient = touchedIngredient;
            touchedIngredient = {};
            // Only an unlocked ingredient follows a drag; a locked one waits for a tap to buy or unlock it.
            if (IsUnlocked(*ingredient)) GrabIngredient(*ingredient);
        }
        lastInputPos = pointer;
    }
    // A grab above switched the tray off; the press belongs to the minigame now.
    if (engine::Input::GetMouseButtonUp(0) && enabled()) OnRelease();
    // Repeated every frame because scrolling carries badges across the screen's edge, and newly
    // built ones have yet to be tested.
    if (enabled()) ShowBadges(true);
}

engine::Ref<IngredientBase> GroupedIngredients::TouchedAt(const Vector3& pointer) const {
    auto cam = engine::Camera::main();
    if (!cam) return {};
    // A rig reaches wider than its slot, so a press may land on several ingredients' colliders at
    // once: it takes the one it is nearest on the screen, not whichever neighbour reaches nearer.
    engine::Ref<IngredientBase> best;
    float bestDistance = 0;
    for (const auto& hit : engine::Physics::RaycastAll(cam->ScreenPointToRay(pointer))) {
        if (!hit.collider) continue;
        auto ingredient = hit.collider->GetComponentInParent<IngredientBase>();
        // Used ingredients are passed over, as are locked ones with neither a price nor a video:
        // no press could do anything with them.
        if (!ingredient || ingredient->IsDone() ||
            !(IsUnlocked(*ingredient) || ingredient->isPurchasable || ingredient->isUnlockWithRV))
            continue;
        // The ray may hit ingredients that belong elsewhere in the scene; this tray answers only
        // for its own.
        if (std::find(ingredients.begin(), ingredients.end(), ingredient) == ingredients.end()) continue;
        const Vector3 at = cam->WorldToScreenPoint(ingredient->transform()->position());
        // Compared in pixels between the pointer and the ingredient's origin: of two hits 40 and
        // 25 pixels away, the second wins whatever their depth.
        const float d = glm::length(Vector2(at.x - pointer.x, at.y - pointer.y));
        if (!best || d < bestDistance) {
            best = ingredient;
            bestDistance = d;
        }
    }
    return best;
}

void GroupedIngredients::OnRelease() {
    // checkForSwipe still being set means the press never became a drag, so together with no swipe
    // this is a tap.
    if (checkForSwipe && !isSwiping && touchedIngredient) {
        auto ingredient = touchedIngredient;
        const bool unlocked = IsUnlocked(*ingredient);
        const bool lockedPurchase = ingredient->isPurchasable && !unlocked;
        const bool lockedVideo = ingredient->isUnlockWithRV && !unlocked;
        // Drop-in ingredients are dragged; a tap only buys or unlocks them.
        if (KindOf(*ingredient) != "DropIngredient" || lockedPurchase || lockedVideo) TakeOrUnlock(*ingredient);
    }
    // Reset after every release, so that nothing of this press carries over into the next.
    touchedIngredient = {};
    checkForSwipe = false;
    isSwiping = false;
}

void GroupedIngredients::TakeOrUnlock(IngredientBase& ingredient) {
    if (IsUnlocked(ingredient)) {
        GrabIngredient(ingredient);
        return;
    }
    if (VideoUnlocksOn() && ingredient.isUnlockWithRV) {
        // The callback holds handles instead of the raw reference and this, and tests both, so it
        // does nothing if the tray or the ingredient is gone when the video ends.
        engine::Ref<IngredientBase> target(&ingredient);
        engine::Ref<GroupedIngredients> self(this);
        ingredient.UnlockWithRV([self, target](bool success) {
            if (success && self && target) self->UnlockIngredient(*target);
        });
        return;
    }
    if (!ingredient.isPurchasable) return;
    if (PlayerData::ManaCrystals() < ingredient.crystalPurchasePrice) {
        engine::Log::Error("Not enough crystals");
        return;
    }
    engine::Log::Error("purchased: " + ingredient.gameObject()->name());
    // Lives until the function returns, so paying the crystals and recording the unlock both fall
    // within its scope.
    const SaveCommit commit;
    PlayerData::SetManaCrystals(PlayerData::ManaCrystals() - ingredient.crystalPurchasePrice);
    UnlockIngredient(ingredient);
}

void GroupedIngredients::FixedUpdate() {
    if (!rb) return;
    // Covers 65 percent of the remaining distance at each physics step: a gap of 1 shrinks to
    // 0.35, then to about 0.12. The tray thus eases towards the target that Update sets.
    rb->MovePosition(glm::mix(rb->position(), wantedPosition, 0.65f));
}

void GroupedIngredients::GrabIngredient(IngredientBase& ingredient) {
    // A rig that cannot play is refused here, whatever its minigame: it stays on the tray, the tray stays
    // live, and the level goes on with the other ingredients.
    if (const std::string problem = ingredient.RigProblem(); !problem.empty()) {
        IngredientBase::SayRigProblemOnce(ingredient.gameObject()->name(), "GroupedIngredients: \"" +
                                                                               ingredient.gameObject()->name() +
                                                                               "\" cannot be played: " + problem);
        touchedIngredient = {};
        return;
    }
    auto ingame = CanvasController::GetPanel<UI_Ingame>();
    const std::string kind = KindOf(ingredient);
    if (ingame) {
        // Pouring always uses the cauldron's bar and cutting hides the plain one, whatever
        // showProgressBar says. For other kinds the bar appears only if the ingredient asks for
        // it; otherwise the panel is left alone.
        if (ingredient.showProgressBar() && kind != "PourIngredient" && kind != "CuttingIngredient")
            ingame->ShowIngredientProgressBar();
        else if (kind == "PourIngredient")
            ingame->ShowIngredientProgressBarCauldron();
        else if (kind == "CuttingIngredient")
            ingame->HideIngredientProgressBar();
    }
    engine::Ref<IngredientBase> taken(&ingredient);
    // Static, so it is shared by all trays; both callbacks below clear it.
    grabbedIngredient = taken;
    touchedIngredient = {};
    // Disabling comes before the minigame starts, so the tray neither reads its input nor shows
    // badges over it. Update checks enabled() after a grab for the same reason.
    SetEnabled(false);
    // The liquid starts showing the new ingredient in its second channel.
    if (Level::current && Level::current->liquid) {
        Level::current->liquid->SetFirstIngredient(ingredient.ingredientTextureId.ingredientTexture());
        Level::current->liquid->Mix2ndChannel();
    }

    engine::Ref<GroupedIngredients> self(this);
    auto hideBars = [] {
        if (auto ui = CanvasController::GetPanel<UI_Ingame>()) {
            ui->HideIngredientProgressBar();
            ui->HideIngredientProgressBarCauldron();
        }
    };
    // The first callback puts the tray back in play; the second reports the ingredient to the
    // level and leaves the tray disabled. Both hide the two progress bars, whichever was shown.
    ingredient.GrabIngredient(
        [self, hideBars] {
            grabbedIngredient = {};
            if (self) self->SetEnabled(true);
            hideBars();
        },
        [taken, hideBars] {
            grabbedIngredient = {};
            if (Level::current && taken) Level::current->EndedIngredient(*taken);
            hideBars();
        });
}

void GroupedIngredients::UnlockIngredient(IngredientBase& ingr) {
    for (auto* badge : {&ingr.lockCanvas, &ingr.unlockRVCanvas}) {
        if (!*badge) continue;
        if (auto burst = (*badge)->gameObject()->GetComponentInChildren<engine::ParticleSystem>(true)) {
            // The burst is detached from the badge before it plays, since the badge is deactivated
            // right after and would take a child effect with it.
            burst->transform()->SetParent(static_cast<engine::Transform*>(nullptr), true);
            burst->gameObject()->SetActive(true);
            burst->Play();
        }
        (*badge)->gameObject()->SetActive(false);
    }
    // One record per unlock, whichever badges the ingredient wore.
    const int group = (Level::current ? Level::current->currentIngredientGroupIdx : 0) + 1;
    // The saved group number counts from 1: index 0 is recorded as 1, as is an unlock made with no
    // current level.
    PlayerData::UnlockIngredient(ingr.gameObject()->name(), true, group);
}
