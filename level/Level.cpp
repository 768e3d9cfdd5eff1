/*
 * Runs a brew from the first tray to the prize as a chain of callbacks. StartLevel brings the tray
 * in; an added ingredient passes through EndedIngredient, StirStep and AfterStirStep, which either
 * leaves the tray open for more or sends it out through EndedIngredientGroup and GroupOutStep.
 * NextGroupStep then builds the next tray or goes on to WandStep, PrizeStep and WinStep. The group
 * and ingredient indexes carry the progress between steps. Steps that wait hold the level by Ref
 * and test it on return, so the chain simply stops if the level is gone.
 */
#include "level/Level.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/BackgroundController.h"
#include "framework/EditorActions.h"
#include "framework/GameManager.h"
#include "framework/PlayerData.h"
#include "framework/RoutineHelper.h"
#include "framework/SaveCommit.h"
#include "framework/TimeScaleHold.h"
#include "level/BubbleObject.h"
#include "level/Cauldron.h"
#include "level/ColorStyles.h"
#include "level/GroupedIngredients.h"
#include "level/IngredientAnimation.h"
#include "level/IngredientBase.h"
#include "level/MagicManual.h"
#include "level/MeshAssets.h"
#include "level/PrizeBody.h"
#include "level/RockManual.h"
#include "level/UI_AddMoreIngredients.h"
#include "level/UI_Ingame.h"
#include "level/WandAnimation.h"
#include "minigames/FreeStir.h"
#include "minigames/Liquid.h"
#include "minigames/MoveSpoon.h"
#include "minigames/WaveWand.h"
#include "screens/CameraPositions.h"
#include "screens/CanvasController.h"
#include "screens/UI_Tutorial.h"

BREW_REGISTER_COMPONENT(Level)

using CamPos = CameraPositions::CameraPosition;
using TrayKey = IngredientAnimation::IngredientPosition;
using WandKey = WandAnimation::IngredientPosition;
using Contribution = IngredientPrizeContribution::ContributionType;

namespace {
UI_Ingame* Ingame() { return CanvasController::GetPanel<UI_Ingame>().Get(); }

void Instruction(const std::string& text) {
    if (auto* ui = Ingame()) ui->SetInstructionText(text);
}

engine::Light* MainLight() {
    auto gm = GameManager::Instance();
    return gm && gm->mainLight ? gm->mainLight.Get() : nullptr;
}

// Entries that have the key but no transform are skipped, so the result is the first usable
// target; null means there is none.
template <typename Key> engine::Transform* TargetOf(const ObjectAnimationBase<Key>& anim, Key key) {
    for (const auto& m : anim.ingredientMoves)
        if (m.ingredientPosition == key && m.transform) return m.transform.Get();
    return nullptr;
}
} // namespace

// A new assignment also clears the mark of a failed search, so a Get later in the same frame may
// search again.
CurrentLevel& CurrentLevel::operator=(engine::Ref<Level> level) {
    stored = std::move(level);
    searchedInVain = kNever;
    return *this;
}

void CurrentLevel::Reset() { *this = engine::Ref<Level>(); }

// Answers the stored level, or searches the world for one and stores it. A failed search is
// remembered by its frame number, so however many callers ask in that frame, the world is walked
// once.
Level* CurrentLevel::Get() const {
    if (stored) return stored.Get();
    const std::uint64_t frame = engine::Time::frameCount();
    if (frame == searchedInVain) return nullptr;
    // A level template loaded for the catalogue belongs to no scene: it is no level in play.
    for (const auto& level : engine::World::Get().FindObjectsOfType<Level>(false))
        if (level && level->gameObject()->scene() && !level->gameObject()->destroyRequested()) {
            stored = level;
            return stored.Get();
        }
    searchedInVain = frame;
    return nullptr;
}

engine::Ref<Level> CurrentLevel::Ref() const {
    // Called for its side effect: it fills the stored ref when a search finds a level.
    Get();
    return stored;
}

std::vector<engine::GameObject*> Level::IngredientGroupData::ingredients() const {
    std::vector<engine::GameObject*> out;
    // The id is copied because IngredientGroup() may rewrite the name: the fallback to the first
    // group lands in the temporary, and the level's own data keeps its name.
    if (const auto* group = IngredientGroupId{id}.IngredientGroup())
        for (const auto& ingredient : group->ingredients)
            if (auto* t = ingredient.Ingredient()) out.push_back(t);
    // Names without a template were left out, so positions and page counts taken from this list
    // can differ from those of the group's own list.
    return out;
}

std::vector<engine::GameObject*> Level::IngredientGroupData::GetIngredientsOnPage(int pageIdx) const {
    const auto all = ingredients();
    // Pages hold three: with 7 ingredients, page 0 gives indexes 0 to 2, page 2 gives only index
    // 6, and page 3 would start at 9 and gives nothing. A negative page is read as page 0.
    const size_t first = static_cast<size_t>(std::max(0, pageIdx)) * 3;
    // Has to come before the iterators below, which would otherwise start past the end of the
    // list.
    if (first >= all.size()) return {};
    return {all.begin() + first, all.begin() + std::min(all.size(), first + 3)};
}

void Level::VisitFields(engine::FieldVisitor& v) {
    v("groupName", groupName);
    v("saveName", saveName);
    v("isBrewlingMergeLevel", isBrewlingMergeLevel);
    v("tempUnlockCauldron", tempUnlockCauldron);
    v("prizeAnim", prizeAnim);
    v("prizeSmoke", prizeSmoke);
    v("baseTextureId", baseTextureId);
    v("ingredientGroups", ingredientGroups);
    v("cauldronPivot", cauldronPivot);
    v("wand", wand);
    v("liquid", liquid);
    v("pourArea", pourArea);
    v("ingredientAnimation", ingredientAnimation);
    v("wandAnimation", wandAnimation);
    v("cauldron", cauldron);
    v("magicManual", magicManual);
    v("rockManual", rockManual);
    v("endScreenRays", endScreenRays);
    v("trailSmoke", trailSmoke);
}

// Null once the index has run past the last group, as it does after GroupOutStep closes the final
// tray, and in a level without groups. AfterStirStep and isComplete then count on a single
// ingredient.
const Level::IngredientGroupData* Level::currentIngredientGroup() const {
    if (currentIngredientGroupIdx < 0 || currentIngredientGroupIdx >= static_cast<int>(ingredientGroups.size()))
        return nullptr;
    return &ingredientGroups[currentIngredientGroupIdx];
}

int Level::ingredientGroupTotalPages() const {
    const auto* group = currentIngredientGroup();
    const int n = group ? static_cast<int>(group->ingredients().size()) : 0;
    // Rounds up to whole pages of three: 0 ingredients give 0 pages, 3 give 1 and 4 give 2.
    return (n + 2) / 3;
}

bool Level::isComplete() const {
    const int groups = static_cast<int>(ingredientGroups.size());
    // With no groups at all this compares against -1, so nothing is held back here and one added
    // ingredient decides.
    if (currentIngredientGroupIdx < groups - 1) return false;
    const auto* group = currentIngredientGroup();
    return currentIngredientIdx >= (group ? group->ingredientsToAddCount : 1);
}

engine::Ref<engine::Transform> Level::WandTarget(WandKey key) const {
    auto* t = wandAnimation ? TargetOf(*wandAnimation, key) : nullptr;
    return t ? engine::Ref<engine::Transform>(t) : engine::Ref<engine::Transform>();
}

// The empty callback means that nothing waits for the wand to arrive.
void Level::MoveWand(const engine::Ref<engine::Rigidbody>& body, WandKey key) const {
    if (wandAnimation && body) wandAnimation->Move(body, key, {});
}

// Checks all five moves instead of stopping at the first gap, so one load names everything the
// template lacks. A missing animator fails each of its keys.
bool Level::HasEveryMoveKey() const {
    bool ok = true;
    auto need = [&](bool present, const char* animator, const char* key) {
        if (present) return;
        ok = false;
        engine::Log::Error("Level \"" + gameObject()->name() + "\": " + animator + " has no move for " + key +
                           "; the level cannot be played");
    };
    need(ingredientAnimation && ingredientAnimation->HasMove(TrayKey::StartPosition), "ingredientAnimation",
         "StartPosition");
    need(ingredientAnimation && ingredientAnimation->HasMove(TrayKey::TablePosition), "ingredientAnimation",
         "TablePosition");
    need(ingredientAnimation && ingredientAnimation->HasMove(TrayKey::ExitPosition), "ingredientAnimation",
         "ExitPosition");
    need(wandAnimation && wandAnimation->HasMove(WandKey::StartPosition), "wandAnimation", "StartPosition");
    need(wandAnimation && wandAnimation->HasMove(WandKey::CauldronPosition), "wandAnimation", "CauldronPosition");
    return ok;
}

void Level::Awake() {
    // A template loaded for the catalogue wakes outside every scene: it is no level in play.
    if (!gameObject()->scene()) return;
    // Set before the tray is built, so that whatever runs during its setup already finds this
    // level as the current one.
    current = engine::Ref<Level>(this);
    // Only the verdict is kept here; the level still sets itself up, and StartLevel is what
    // refuses to run.
    playable = HasEveryMoveKey();
    if (auto capsule = GetComponentInChildren<engine::CapsuleCollider>(true)) capsule->SetRadius(1.5f);
    if (liquid) LiquidBaseColor(ColorStyles::GetIngredientTexture(baseTextureId.name));
    // A level with nothing to play (a bare test level, say) makes no tray.
    if (isBrewlingMergeLevel || !ingredientGroups.empty()) CreateIngredientGroup(ingredientGroupPageIdx);
    if (prizeAnim) prizeAnim->gameObject()->SetActive(false);
}

// The counterpart of the call in PrizeStep, under the same instance id: a level switched off
// during its brew takes back its claim on the scene.
void Level::OnDisable() { BackgroundController::SetSceneShown(GetInstanceID(), false); }

void Level::OnDestroy() {
    // A paused level given up (another level chosen, the garden visited) must not leave the game frozen.
    TimeScaleHold::End(std::exchange(pauseHold, 0));
}

void Level::Start() {
    // The wand stays hidden until EndedIngredient needs it for the first stir.
    if (auto* w = WandObject()) w->SetActive(false);
    CameraPositions::ForcePosition(isBrewlingMergeLevel ? CamPos::Merge : CamPos::Start);
    SetCauldron();
}

// Looks at the pivot's direct children only; a camera nested deeper is not found.
engine::Ref<engine::Transform> Level::RTCamera(const std::string& name) const {
    if (!cauldronPivot) return {};
    for (int i = 0; i < cauldronPivot->childCount(); ++i)
        if (auto child = cauldronPivot->GetChild(i); child && child->gameObject()->name() == name) return child;
    return {};
}

// Outside the merge level, the cauldron in the template is replaced by a copy of the one for the
// player's saved cauldron level. The merge level keeps its own and gets a copy only when it has
// none.
void Level::SetCauldron() {
    if (!isBrewlingMergeLevel && cauldron) {
        EditorActions::DestroyImmidiate(cauldron->gameObject());
        // Emptied so that the checks below speak of the new cauldron and not of the destroyed one.
        cauldron = {};
    }
    SetCameraSettings("CamRT");
    SetCameraSettings("CamRTFluid");
    ToggleRTCameras(true);
    // The cauldron stands on its pivot; a level without one keeps whatever cauldron it has.
    if (cauldronPivot && (!isBrewlingMergeLevel || !cauldron)) {
        auto* meshes = MeshAssets::Instance();
        // The saved level serves directly as an index, 0 being the first template; a value outside
        // the list copies nothing and ends in the warning.
        const int idx = PlayerData::CauldronLevel();
        if (meshes && idx >= 0 && idx < static_cast<int>(meshes->cauldrons.size()))
            if (auto* original = meshes->cauldrons[idx].Get()) {
                auto copy = engine::Instantiate(*original, cauldronPivot);
                cauldron = copy->GetComponent<Cauldron>();
            }
        if (!cauldron) engine::Log::Warning("Level: no cauldron template for level " + std::to_string(idx));
    }
    // Must follow the swap: the water limits belong to the cauldron now standing on the pivot.
    if (cauldron) LiquidFitCauldron(cauldron->waterMin, cauldron->waterMax);
}

void Level::SetCameraSettings(const std::string& cameraName) {
    auto t = RTCamera(cameraName);
    auto cam = t ? t->gameObject()->GetComponent<engine::Camera>() : engine::Ref<engine::Camera>();
    // A level without this camera is still set up; the settings are just passed over.
    if (!cam) return;
    cam->SetUseOcclusionCulling(false);
    cam->SetAllowHDR(false);
    cam->SetAllowMSAA(false);
    cam->SetFarClipPlane(20);
}

void Level::ToggleRTCameras(bool toggle) {
    for (const char* name : {"CamRT", "CamRTFluid"})
        if (auto t = RTCamera(name)) t->gameObject()->SetActive(toggle);
    if (auto* l = LiquidObject()) l->SetActive(toggle);
}

// Builds the tray at the animator's start target as a child of the level and fills it, for the
// merge or from the current group. It does not bring the tray in: TrayIn does that afterwards.
void Level::CreateIngredientGroup(int pageIdx) {
    engine::Transform* start = ingredientAnimation ? TargetOf(*ingredientAnimation, TrayKey::StartPosition) : nullptr;
    auto* original = LevelAssets::Instance() ? LevelAssets::Instance()->groupedIngredientsPrefab.Get() : nullptr;
    if (!original) {
        engine::Log::Error("Level: the catalogue has no tray template");
        return;
    }
    // Without a start target the tray appears at the level's own position, unrotated.
    const engine::Vector3 at = start ? start->position() : transform()->position();
    const engine::Quaternion rot = start ? start->rotation() : engine::Quaternion(1, 0, 0, 0);
    auto copy = engine::Instantiate(*original, at, rot, transform());
    groupedIngredients = copy->GetComponent<GroupedIngredients>();
    if (!groupedIngredients) groupedIngredients = copy->AddComponent<GroupedIngredients>();
    // The body is put at the start as well, so that it and the transform agree before the first
    // move.
    if (groupedIngredients->rb) groupedIngredients->rb->SetPosition(at);
    if (isBrewlingMergeLevel) {
        groupedIngredients->SetupBrewlingMerge(0);
    } else if (const auto* data = currentIngredientGroup()) {
        // An unknown name falls back to the catalogue's first group, so the error branch is
        // reached only when no group can be had at all.
        if (const auto* group = IngredientGroupId{data->id}.IngredientGroup())
            groupedIngredients->Setup(*group, pageIdx);
        else
            engine::Log::Error("Level: no ingredient group \"" + data->id.name + "\"");
    }
}

// Brings the tray to the table and then runs p, which may be empty. Without a tray or an animator
// p runs at once, so the caller's chain does not stall.
void Level::MoveInIngredientGroup(std::function<void()> p) {
    if (!ingredientAnimation || !groupedIngredients) {
        if (p) p();
        return;
    }
    ingredientAnimation->Move(groupedIngredients->transform(), TrayKey::TablePosition, [p = std::move(p)] {
        if (p) p();
    });
}

void Level::MoveOutIngredientGroup(std::function<void()> p) {
    if (auto* ui = Ingame()) ui->RemoveLocks();
    if (!ingredientAnimation || !groupedIngredients) {
        if (p) p();
        return;
    }
    auto tray = groupedIngredients->transform();
    // The target lies 5 units back along z from where the tray stands, so z = 2 goes to z = -3. It
    // overrides the position of the table move, whose key is reused here.
    const engine::Vector3 back = tray->position() - engine::Vector3(0, 0, 1) * 5.0f;
    ingredientAnimation->Move(tray, TrayKey::TablePosition, back, [p = std::move(p)] {
        if (p) p();
    });
}

void Level::SetLevelStep(LevelSteps levelStep) {
    if (auto* ui = Ingame()) ui->SetLevelStep(LevelStep{currentIngredientGroupIdx, levelStep});
}

void Level::StartLevel() {
    // Claimed again here, because another level may have woken and taken the place since this
    // one's Awake.
    current = engine::Ref<Level>(this);
    // A chain that waits on a move it cannot make would stall mid-level; the load check named the keys.
    if (!playable) {
        engine::Log::Error("Level \"" + gameObject()->name() + "\" is not started: its template lacks moves");
        return;
    }
    // Play again on a level under way carries on where it stands: a second tray start would let a second
    // ingredient in while one is in play.
    if (started) {
        Resume();
        return;
    }
    // Set before the steps below, so that a further call ends in Resume instead of bringing in the
    // tray twice.
    started = true;
    engine::Ref<UI_Ingame> ingame = CanvasController::GetPanel<UI_Ingame>();
    RoutineHelper::DelayedCall(0.1f, [ingame] {
        if (ingame) ingame->ToggleInstructions(true);
    });
    TrayIn();
    // The first hint is for a player with nothing unlocked yet; the merge level shows its own hint
    // whenever it starts.
    if (PlayerData::UnlockedIngredients().empty() || isBrewlingMergeLevel)
        if (auto tutorial = CanvasController::GetOverlay<UI_Tutorial>())
            tutorial->ShowTutorial(isBrewlingMergeLevel ? UI_Tutorial::TutorialID::dropInBrewling
                                                        : UI_Tutorial::TutorialID::dropInIngredient);
    // "Add Essence" for a body group, "Add Brewling" in the merge.
    Instruction(GroupInstruction());
    SetLevelStep(LevelSteps::Ingredient);
    if (magicManual) magicManual->Init();
}

void Level::TrayIn() {
    // The callback keeps this very tray instead of reading the member on arrival, when the member
    // may be empty or hold another one.
    engine::Ref<GroupedIngredients> tray = groupedIngredients;
    engine::Ref<Level> self(this);
    MoveInIngredientGroup([self, tray] {
        if (!tray) return;
        tray->StartGroup();
        if (!self || tray->HasTakeable()) return;
        // A group whose every ingredient is locked out of reach or broken would hold the level on a live
        // tray for ever: it is passed over.
        engine::Log::Warning("Level \"" + self->gameObject()->name() + "\": nothing on the tray can be taken; the "
                             "group is passed over");
        tray->SetEnabled(false);
        // No kind is flagged and no ingredient is passed, so no bubble effect is made, but the
        // group index still advances and the next group gets its turn.
        self->GoToNextPageAndIngredientGroup(false, false, false, nullptr);
    });
}

// The first ingredient that resolves to a template with an IngredientBase decides the text for the
// whole group. If none does, the essence text is the fallback.
std::string Level::GroupInstruction() const {
    const auto* data = currentIngredientGroup();
    const auto* group = data ? IngredientGroupId{data->id}.IngredientGroup() : nullptr;
    if (isBrewlingMergeLevel) return "Add Brewling";
    if (group)
        for (const auto& id : group->ingredients)
            if (auto* t = id.Ingredient())
                if (auto base = t->GetComponent<IngredientBase>()) switch (base->prizeContribution.contributionType) {
                    case Contribution::Body: return "Add Essence";
                    case Contribution::Color: return "Add colour";
                    case Contribution::Feature: return "Add feature";
                    }
    return "Add Essence";
}

void Level::Pause() {
    // A second pass while paused would overwrite the handle of the running hold and empty the list
    // of what Resume has to switch back on.
    if (!started || isPaused()) return;
    pauseHold = TimeScaleHold::Begin("Level " + gameObject()->name() + " paused");
    // Update still runs at a time scale of 0: whatever of the level reads the pointer is switched off.
    pausedInput.clear();
    auto hold = [&](engine::Ref<engine::Behaviour> b) {
        // Components that were already off are not listed, so Resume does not enable something the
        // pause never disabled.
        if (!b || !b->enabled()) return;
        if (std::find(pausedInput.begin(), pausedInput.end(), b) != pausedInput.end()) return;
        b->SetEnabled(false);
        pausedInput.push_back(std::move(b));
    };
    for (auto& b : GetComponentsInChildren<GroupedIngredients>(true)) hold(b);
    for (auto& b : GetComponentsInChildren<IngredientBase>(true)) hold(b);
    for (auto& b : GetComponentsInChildren<MoveSpoon>(true)) hold(b);
    for (auto& b : GetComponentsInChildren<WaveWand>(true)) hold(b);
    for (auto& b : GetComponentsInChildren<FreeStir>(true)) hold(b);
    // A grabbed ingredient may not sit among the level's children, so it is held separately. If a
    // loop above has caught it already, it is disabled by now and is passed over.
    hold(GroupedIngredients::grabbedIngredient);
    // The hint belongs to the level's screen, not to the main panel shown over it.
    auto hints = UI_Tutorial::Find();
    // Read before the hints are hidden, since Resume needs to know which one to bring back.
    pausedHint = hints ? hints->Showing() : std::nullopt;
    if (hints) hints->HideTutorials();
}

void Level::Resume() {
    if (!isPaused()) return;
    // A component destroyed during the pause leaves an empty ref here and is skipped.
    for (auto& b : pausedInput)
        if (b) b->SetEnabled(true);
    pausedInput.clear();
    // The handle drops to 0 in the same step, so a later OnDestroy does not end this hold a second
    // time.
    TimeScaleHold::End(std::exchange(pauseHold, 0));
    if (auto hints = UI_Tutorial::Find(); hints && pausedHint) hints->ShowTutorial(*pausedHint);
    pausedHint.reset();
}

// Records the added ingredient, updates the manual and sends the wand into the cauldron; the stir
// itself begins in StirStep when the wand arrives. The ingredient is kept only as a Ref, since
// later steps run long after this call returns.
void Level::EndedIngredient(IngredientBase& ingredientBase) {
    const auto type = ingredientBase.prizeContribution.contributionType;
    const bool isBody = type == Contribution::Body;
    const bool isColor = type == Contribution::Color;
    const bool isFeature = type == Contribution::Feature;
    Instruction("Mix!");
    if (magicManual) {
        if (isBody) magicManual->SetType({}, {});
        if (isColor) {
            // Gathers the contributions of everything added so far, not just of the colours: after
            // one body and one colour, a second colour sends three records.
            std::vector<IngredientPrizeContribution> colors;
            for (const auto& n : addedIngredients)
                if (auto* t = LevelAssets::GetIngredient(n))
                    if (auto b = t->GetComponent<IngredientBase>()) colors.push_back(b->prizeContribution);
            // Appended by hand because its name joins addedIngredients only further down; if that
            // happened before the loop, this ingredient would be listed twice.
            colors.push_back(ingredientBase.prizeContribution);
            magicManual->SetColor(colors);
        }
    }
    if (isBrewlingMergeLevel) addedBrewlingIds.push_back(ingredientBase.brewlingIdx);
    addedIngredients.push_back(ingredientBase.gameObject()->name());

    engine::Ref<IngredientBase> ingredient(&ingredientBase);
    engine::Ref<Level> self(this);
    auto stirThen = [self] {
        if (self) self->StirStep();
    };
    engine::GameObject* wandObject = WandObject();
    // Without a wand or its animator the stir is skipped, and the steps after it still run so that
    // the level can go on.
    if (!wandObject || !wandAnimation) {
        engine::Log::Error("Level \"" + gameObject()->name() + "\" has no wand to stir with");
        AfterStirStep(isBody, isColor, isFeature, ingredient);
        return;
    }
    wandObject->SetActive(true);
    auto wandBody = WandBody();
    // Both the transform and the body go to the start, so the dip begins there and not where the
    // last stir left the wand.
    if (auto* start = TargetOf(*wandAnimation, WandKey::StartPosition)) {
        wandObject->transform()->SetPosition(start->position());
        if (wandBody) wandBody->MovePosition(start->position());
    }
    // Lowers or raises the dip target to the liquid's height: a target at y = 2 over liquid at y =
    // 0.5 moves to 0.5, with x and z kept. The animator's own target is changed, so this has to
    // happen before the move starts.
    if (auto* dip = TargetOf(*wandAnimation, WandKey::CauldronPosition); dip && LiquidObject()) {
        engine::Vector3 p = dip->position();
        p.y = LiquidObject()->transform()->position().y;
        dip->SetPosition(p);
    }
    CameraPositions::LerpPosition(CamPos::Mixing, 0.5f);
    // Stored before the move begins, because StirStep, its callback, reads it.
    pendingStir = {isBody, isColor, isFeature, ingredient};
    wandAnimation->Move(wandBody, WandKey::CauldronPosition, stirThen);
}

void Level::StirStep() {
    SetLevelStep(LevelSteps::Stir);
    if (auto* ui = Ingame()) ui->ShowIngredientProgressBar();
    engine::Ref<Level> self(this);
    // Copied out of the member, so that the end of this stir reports on this ingredient even if
    // pendingStir is written again meanwhile.
    const PendingStir stirred = pendingStir;
    WandStir([self, stirred] {
        if (self) self->AfterStirStep(stirred.isBody, stirred.isColor, stirred.isFeature, stirred.ingredient);
    });
}

void Level::AfterStirStep(bool isBody, bool isColor, bool isFeature, engine::Ref<IngredientBase> ingredient) {
    CameraPositions::LerpPosition(isBrewlingMergeLevel ? CamPos::Merge : CamPos::Start, 0.5f);
    // Reported here once per ingredient; when the flag is set, GroupOutStep reports once per group
    // instead.
    if (!GameManager::miniLevelEventsForGroups)
        if (auto gm = GameManager::Instance()) gm->MiniLevelCompleted();
    if (auto* ui = Ingame()) ui->HideIngredientProgressBar();
    LiquidMixBase();
    // Counted before the comparison: with ingredientsToAddCount at 2, the first stir makes it 1
    // and the player may be asked for more, and the second makes it 2 and ends the group.
    currentIngredientIdx += 1;
    const auto* group = currentIngredientGroup();
    const int count = group ? group->ingredientsToAddCount : 1;
    engine::Log::Error("GoToNextPageAndIngredientGroup: Going to inter");
    engine::Ref<Level> self(this);
    // The question is put only while the tray still holds something the player can take: "Add more"
    // over a tray of locked or used ingredients would leave nothing to do.
    if (currentIngredientIdx < count && groupedIngredients && groupedIngredients->HasTakeable()) {
        // The tray is live while the question is shown: grabbing another ingredient is itself an
        // answer and closes the popup in IngredientBase::GrabIngredient.
        groupedIngredients->StartGroup();
        Instruction(GroupInstruction());
        // Only the second callback has work to do, which is to end the group. The first is empty
        // because the tray is already open.
        UI_AddMoreIngredients::AskIfMoreIngredients({}, [self, isBody, isColor, isFeature, ingredient] {
            if (self) self->GoToNextPageAndIngredientGroup(isBody, isColor, isFeature, ingredient.Get());
        });
    } else {
        GoToNextPageAndIngredientGroup(isBody, isColor, isFeature, ingredient.Get());
    }
    // Read after the liquid was mixed. When the group ends in the branch just above, a bubble
    // effect created there gets this colour too.
    const engine::Color c = LiquidColor();
    if (currentBubbleObjectColor) currentBubbleObjectColor->SetColours(c);
    if (currentBubbleObjectFeature) currentBubbleObjectFeature->SetColours(c);
}

void Level::GoToNextPageAndIngredientGroup(bool isBody, bool isColor, bool isFeature,
                                           IngredientBase* ingredientBase) {
    (void)isBody;
    if (magicManual) magicManual->TurnPage();
    EndedIngredientGroup();
    if (rockManual) rockManual->NextStep();
    // One effect per kind: a slot already filled is kept, so a second colour does not stack
    // another one on the liquid. A group passed over by TrayIn arrives with no ingredient and
    // makes none.
    auto bubble = [&](bool wanted, engine::Ref<BubbleObject>& slot) {
        if (!wanted || slot || !ingredientBase || !ingredientBase->bubbleEffect.root() || !LiquidObject()) return;
        auto copy = engine::Instantiate(*ingredientBase->bubbleEffect.root(), LiquidObject()->transform());
        slot = copy->GetComponent<BubbleObject>();
    };
    bubble(isColor, currentBubbleObjectColor);
    bubble(isFeature, currentBubbleObjectFeature);
}

// Sends the tray to its exit and continues in GroupOutStep on arrival, or straight away when there
// is no tray or animator to wait for.
void Level::EndedIngredientGroup() {
    engine::Log::Error("EndedIngredientGroup: After Inter callback");
    if (auto* ui = Ingame()) ui->RemoveLocks();
    engine::Ref<Level> self(this);
    if (!groupedIngredients || !ingredientAnimation) {
        GroupOutStep();
        return;
    }
    // The group is over: the tray stops pulling itself back and takes no more touches.
    groupedIngredients->SetEnabled(false);
    ingredientAnimation->Move(groupedIngredients->transform(), TrayKey::ExitPosition, [self] {
        if (self) self->GroupOutStep();
    });
}

void Level::GroupOutStep() {
    if (groupedIngredients) engine::Destroy(groupedIngredients->gameObject());
    // Emptied at once, so that nothing running during the interstitial reaches for a tray that is
    // on its way out.
    groupedIngredients = {};
    if (GameManager::miniLevelEventsForGroups)
        if (auto gm = GameManager::Instance()) gm->MiniLevelCompleted();
    // Both counters move on before the interstitial. After the last group the index equals the
    // number of groups, which NextGroupStep takes as the end of the trays.
    currentIngredientGroupIdx += 1;
    currentIngredientIdx = 0;
    engine::Ref<Level> self(this);
    GameManager::ShowInterstitial("MidLevel_Interstitial", [self] {
        if (self) self->NextGroupStep();
    });
}

void Level::NextGroupStep() {
    // The index has already advanced: with 3 groups, 1 and 2 build another tray and 3 goes on to
    // the wand.
    if (currentIngredientGroupIdx < static_cast<int>(ingredientGroups.size())) {
        ingredientGroupPageIdx = 0;
        // Has to precede TrayIn, which captures the tray it is to move.
        CreateIngredientGroup(0);
        SetLevelStep(LevelSteps::Ingredient);
        Instruction(GroupInstruction());
        TrayIn();
        return;
    }
    WandStep();
}

void Level::WandStep() {
    SetLevelStep(LevelSteps::TapWand);
    Instruction("Tap wand on the pot 3 times!");
    engine::Ref<Level> self(this);
    engine::Ref<engine::Light> cauldronLight = cauldron ? cauldron->cauldronLight : engine::Ref<engine::Light>();
    // Switched on before the fade, or its rising intensity would not show.
    if (cauldronLight) cauldronLight->SetEnabled(true);
    // A crossfade: at t = 0.25 the main light stands at 0.75 and the cauldron's at 0.25. The main
    // light is switched off at the end and stays off until PrizeStep enables it.
    RoutineHelper::Lerp(
        1.0f,
        [cauldronLight](float t) {
            if (auto* main = MainLight()) main->SetIntensity(1 - t);
            if (cauldronLight) cauldronLight->SetIntensity(t);
        },
        [] {
            if (auto* main = MainLight()) main->SetEnabled(false);
        });
    if (auto tutorial = CanvasController::GetOverlay<UI_Tutorial>())
        tutorial->ShowTutorial(UI_Tutorial::TutorialID::WandHold);
    // Starts without waiting for the fade, so the two overlap; PrizeStep follows when the waving
    // reports that it is done.
    WandWave([self] {
        if (self) self->PrizeStep();
    });
}

void Level::PrizeStep() {
    SetLevelStep(LevelSteps::Prize);
    if (cauldron)
        cauldron->ActivateSmoke(LiquidColor(),
                                prizeAnim ? prizeAnim->transform() : engine::Ref<engine::Transform>());
    engine::Ref<engine::Light> cauldronLight = cauldron ? cauldron->cauldronLight : engine::Ref<engine::Light>();
    // Undoes the fade of WandStep: the main light is enabled before its intensity rises, and the
    // cauldron's is disabled only once it has reached 0.
    RoutineHelper::DelayedCall(0.5f, [cauldronLight] {
        if (auto* main = MainLight()) main->SetEnabled(true);
        CameraPositions::LerpPosition(CamPos::CauldronSmoke, 0.8f);
        RoutineHelper::Lerp(
            1.0f,
            [cauldronLight](float t) {
                if (auto* main = MainLight()) main->SetIntensity(t);
                if (cauldronLight) cauldronLight->SetIntensity(1 - t);
            },
            [cauldronLight] {
                if (cauldronLight) cauldronLight->SetEnabled(false);
            });
    });
    RoutineHelper::DelayedCall(0.5f, [] { CameraPositions::LerpPosition(CamPos::CauldronSmoke, 0.8f); });
    // The in-level panel leaves while the smoke rises and the Brewling appears: the brew itself keeps
    // the opaque backdrop aside until the game-over popup takes over (and to the level's end).
    BackgroundController::SetSceneShown(GetInstanceID(), true);
    CanvasController::ClosePanel(CanvasController::Panels::Ingame);
    engine::Ref<Level> self(this);
    // Longer than the 0.5 delay and the 1.0 fade above together, so the lights are back before the
    // interstitial is asked for.
    RoutineHelper::DelayedCall(3.0f, [self] {
        GameManager::ShowInterstitial("MidLevel_Interstitial", [self] {
            if (self) self->WinStep();
        });
    });
}

// The commit object lives until this function returns, so the saves belong directly in its body: a
// write moved into one of the delayed calls would fall outside it.
void Level::WinStep() {
    // The Brewling, its crystals and the next level commit together.
    const SaveCommit commit;
    if (auto* ui = Ingame()) ui->ToggleInstructions(false);
    if (isBrewlingMergeLevel) {
        PlayerData::SetHasMergedBrewling(true);
        CreatePrize();
    } else {
        CreatePrize();
        // Read once and kept, because the selection is changed below while the last played and won
        // entries must name the level just finished.
        const int selected = PlayerData::SelectedLevelIdx();
        PlayerData::SetLastPlayedLevelIdx(selected);
        PlayerData::MarkLevelWon(selected);
        const int next = selected + 1;
        // Wraps round after the last level: with 12 levels, winning index 11 gives 12, and index 0
        // is selected.
        PlayerData::SetSelectedLevelIdx(next >= LevelAssets::GetAmountOfLevels() ? 0 : next);
    }
    CameraPositions::LerpPosition(CamPos::End, 0.7f);
    RoutineHelper::DelayedCall(4.0f, [] {
        if (auto gm = GameManager::Instance()) gm->PlayerWon();
    });
    // Copied into a local so that the delayed call does not need the level, which may be gone by
    // then.
    engine::Ref<engine::Animator> rays = endScreenRays;
    RoutineHelper::DelayedCall(4.0f, [rays] {
        if (rays) rays->Play("Rays");
    });
}

// These accessors and the small helpers below absorb a missing liquid or wand, so the steps above
// need not test for one at each call.
engine::GameObject* Level::LiquidObject() const { return liquid ? liquid->gameObject().Get() : nullptr; }
engine::GameObject* Level::WandObject() const { return wand ? wand->gameObject().Get() : nullptr; }
engine::Ref<engine::Rigidbody> Level::WandBody() const { return wand ? wand->rb : engine::Ref<engine::Rigidbody>(); }

void Level::LiquidBaseColor(const ColorStyles::IngredientTextures& look) {
    if (liquid) liquid->SetBaseColor(look);
}

void Level::LiquidFitCauldron(float waterMin, float waterMax) {
    if (!liquid) return;
    liquid->waterLevelMin = waterMin;
    liquid->waterLevelMax = waterMax;
    // Run by hand so that the liquid takes the new limits now and not at its next regular update.
    liquid->Update();
}

void Level::LiquidMixBase() {
    if (liquid) liquid->MixBase();
}

// White stands in when there is no liquid, so the smoke and the bubbles still get a colour.
engine::Color Level::LiquidColor() const { return liquid ? liquid->GetCurrentColor() : engine::Color(1, 1, 1, 1); }

// The callback has to run in either branch, since AfterStirStep hangs on it; without a wand it
// runs at once.
void Level::WandStir(std::function<void()> done) {
    if (wand)
        wand->StartStir(std::move(done));
    else if (done)
        done();
}

void Level::WandWave(std::function<void()> done) {
    if (wand) {
        auto wave = wand->gameObject()->GetComponent<WaveWand>();
        // Added on demand, so a wand whose template lacks the component can still be tapped; a
        // later call finds it and reuses it.
        if (!wave) wave = wand->gameObject()->AddComponent<WaveWand>();
        wave->StartWave(std::move(done));
        return;
    }
    // Without the tapping step the level still goes on to its prize.
    engine::Log::Error("Level \"" + gameObject()->name() + "\" has no wand to tap with");
    if (done) done();
}
