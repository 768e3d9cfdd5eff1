/*
 * Runs the cutting minigame as a chain of timed routines around one per-frame step. A grab places
 * the board and knife; once they have slid in, cuttingState turns to Cutting and Update drives the
 * knife, until the last stroke turns it back to Wait and the pour begins. The chain closes with
 * EndedIngredient, which is also the way out when the rig lacks a part. The pieces travel in the
 * static cutPieces list, which the pour empties and refills with new bodies.
 */
#include "minigames/CuttingIngredient.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "framework/EditorActions.h"
#include "framework/RayCastUtil.h"
#include "framework/RoutineHelper.h"
#include "level/CurveManager.h"
#include "level/IngredientAnimation.h"
#include "level/Level.h"
#include "level/LevelAssets.h"
#include "minigames/MoveSpoon.h"
#include "minigames/WaterBouancy.h"
#include "minigames/WaterPfx.h"
#include "minigames/Knife.h"
#include "minigames/MinigameStage.h"
#include "minigames/MinigameSupport.h"
#include "screens/CameraPositions.h"
#include "tools/SliceMassFixer.h"

BREW_REGISTER_COMPONENT(CuttingIngredient)

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

namespace {

const Vector3 kUp(0, 1, 0);
const Vector3 kForward(0, 0, 1);
const Vector3 kRight(1, 0, 0);
// The scalar part comes first, so this is the rotation that turns nothing.
const Quaternion kIdentity(1, 0, 0, 0);

// Doesn't clamp t: from 0 to 10, a t of 1.1 gives 11. Callers clamp where a curve value outside 0
// to 1 must not carry a body past its end.
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

// Where the level's first table move puts the ingredient; the object's own
// place when the level has none.
Vector3 TablePosition(const GameObject& fallback) {
    // The first matching move wins; one without a transform is passed over.
    if (Level::current && Level::current->ingredientAnimation)
        for (const auto& move : Level::current->ingredientAnimation->ingredientMoves)
            if (move.ingredientPosition == IngredientAnimation::IngredientPosition::TablePosition && move.transform)
                return move.transform->position();
    engine::Log::Error("CuttingIngredient: the level has no table position; " + fallback.name() +
                       " is cut where it stands");
    return fallback.transform()->position();
}

engine::Transform* LevelTransform() {
    return Level::current ? Level::current->transform().Get() : nullptr;
}

Ref<engine::Collider> FirstColliderInChildren(const GameObject& object) {
    return object.GetComponentInChildren<engine::Collider>(true);
}

} // namespace

// Run state such as cutCount and wantedX stays out of the visitor; only bound objects and tuning
// values go through it.
void CuttingIngredient::VisitFields(engine::FieldVisitor& v) {
    IngredientBase::VisitFields(v);
    v("cuttingBoard", cuttingBoard);
    v("knife", knife);
    v("ingredient", ingredient);
    v("downSpeed", downSpeed);
    v("upSpeed", upSpeed);
    v("totalCuts", totalCuts);
    v("xLimit", xLimit);
}

// Checks for the same board, knife, ingredient and body that MoveInCuttingBoard insists on; a new
// requirement there belongs here too.
std::string CuttingIngredient::RigProblem() const {
    return MinigameStage::Missing({{"cuttingBoard", static_cast<bool>(cuttingBoard)},
                                   {"knife", static_cast<bool>(knife)},
                                   {"ingredient", static_cast<bool>(ingredient)},
                                   {"a rigid body of its own", static_cast<bool>(GetComponent<engine::Rigidbody>())}});
}

void CuttingIngredient::Awake() {
    IngredientBase::Awake();
    // Keeps the component off until GrabIngredient enables it.
    SetEnabled(false);
    cuttingState = CuttingState::Wait;
    if (knife) knife->gameObject()->SetActive(false);
    if (cuttingBoard) cuttingBoard->gameObject()->SetActive(false);
    easeInOut = CurveManager::GetCurve("EaseInOut");
    easeIn = CurveManager::GetCurve("EaseIn");
    easeOut = CurveManager::GetCurve("EaseOut");
    cutPieces = {ingredient};
    if (cuttingBoard) cuttingBoardAnim = cuttingBoard->gameObject()->GetComponentInChildren<engine::Animator>(true);
    // Stays off until the pour plays kPourState, so the board isn't animated while it slides in
    // and is cut on.
    if (cuttingBoardAnim) cuttingBoardAnim->SetEnabled(false);
    if (ingredient && !ingredient->GetComponent<SliceMassFixer>())
        ingredient->gameObject()->AddComponent<SliceMassFixer>();
}

void CuttingIngredient::GrabIngredient(std::function<void()> release, std::function<void()> complete) {
    MinigameSupport::ReportMiniLevelStart();
    // The list is static, so the Awake of another cutting ingredient, or an earlier pour, may have
    // left other pieces in it.
    cutPieces = {ingredient};
    grabPos = rb ? rb->position() : transform()->position();
    // Must be read before MoveInCuttingBoard puts the object under the level; the last step of the
    // pour hands the object back to this parent.
    grabParent = transform()->parent();
    // The callbacks go to the base before the board moves in, because MoveInCuttingBoard may call
    // EndedIngredient straight away.
    IngredientBase::GrabIngredient(std::move(release), std::move(complete));
    SetEnabled(true);
    MoveInCuttingBoard();
}

void CuttingIngredient::MoveInCuttingBoard() {
    if (!cuttingBoard || !knife || !ingredient || !rb) {
        engine::Log::Error("CuttingIngredient: " + owner()->name() +
                           " lacks its board, knife, ingredient or body; it ends uncut");
        EndedIngredient();
        return;
    }
    // Works out the raised pose now, since the knife's slide-in below reads wantedPos and
    // wantedRot as its goal.
    UpdateWantedKnifePivot();
    const Vector3 trStart = rb->position();
    const Vector3 endPos = TablePosition(*owner()) + kForward;
    // With the table position at the origin, endPos is (0, 0, 1), the board starts at (0, 0, -9)
    // and the knife at (0, 3, -9).
    const Vector3 cuttingBoardStartPos = endPos - kForward * 10.0f;
    const Vector3 knifeStartPos = endPos - kForward * 10.0f + kUp * 3.0f;
    const Vector3 ingredientStart = ingredient->position();
    const Vector3 ingredientMid = (ingredientStart + endPos) * 0.5f + kUp * 2.0f;

    GameObject& board = *cuttingBoard->owner();
    // Both transform and body are placed before the board is shown, so it first appears at the
    // start of its slide. The height measurement below also relies on the board standing at this
    // position.
    board.transform()->SetPosition(cuttingBoardStartPos);
    cuttingBoard->SetPosition(cuttingBoardStartPos);
    board.SetActive(true);
    knife->transform()->SetPosition(knifeStartPos);
    knife->gameObject()->SetActive(true);

    // Measured once the board is shown, since a hidden collider has no bounds;
    // it rests the ingredient's lowest point on the board's top.
    float lift = 0.0f;
    if (auto boardCollider = FirstColliderInChildren(board))
        lift += boardCollider->bounds().max().y - cuttingBoardStartPos.y;
    // A board top 0.2 above the board's origin and an ingredient reaching 0.5 below its own give a
    // lift of 0.7. A side without a collider adds nothing.
    if (auto ingredientCollider = FirstColliderInChildren(*ingredient->owner()))
        lift += ingredientStart.y - ingredientCollider->bounds().min().y;
    const Vector3 ingredientEnd = endPos + kUp * lift;

    // Takes all four out from under their old parents before the ingredient group moves out, so
    // that they aren't carried along with it.
    if (engine::Transform* level = LevelTransform()) {
        transform()->SetParent(level, true);
        board.transform()->SetParent(level, true);
        knife->transform()->SetParent(level, true);
        ingredient->transform()->SetParent(level, true);
    }
    CameraPositions::LerpPosition(CameraPositions::CameraPosition::Table, 1.0f);
    MinigameStage::MoveOutIngredientGroup({});

    // The routines can outlast this object, so each step holds a Ref and tests it before use.
    Ref<CuttingIngredient> self(this);
    RoutineHelper::Lerp(1.0f, easeInOut, [self, knifeStartPos, endPos](float t) {
        if (!self || !self->knife) return;
        auto k = self->knife->transform();
        k->SetPosition(Lerp(knifeStartPos, endPos + self->wantedPos, engine::Clamp01(t)));
        k->SetRotation(engine::QuatLerp(kIdentity, self->wantedRot, t));
    });
    // Two half-second hops, up to the midpoint and down to the board, fill the same second as the
    // slides of the board and knife.
    RoutineHelper::Lerp(
        0.5f, easeInOut,
        [self, ingredientStart, ingredientMid](float t) {
            if (self && self->ingredient)
                self->ingredient->MovePosition(Lerp(ingredientStart, ingredientMid, engine::Clamp01(t)));
        },
        [self, ingredientMid, ingredientEnd]() {
            if (!self) return;
            RoutineHelper::Lerp(0.5f, self->easeInOut, [self, ingredientMid, ingredientEnd](float t) {
                if (self && self->ingredient)
                    self->ingredient->MovePosition(Lerp(ingredientMid, ingredientEnd, engine::Clamp01(t)));
            });
        });
    RoutineHelper::Lerp(
        1.0f, easeInOut,
        [self, trStart, endPos, cuttingBoardStartPos](float t) {
            if (!self) return;
            const float c = engine::Clamp01(t);
            // This object's own body goes to endPos as well, because the knife is about to hang
            // from it.
            if (self->rb) self->rb->MovePosition(Lerp(trStart, endPos, c));
            if (self->cuttingBoard) self->cuttingBoard->MovePosition(Lerp(cuttingBoardStartPos, endPos, c));
        },
        [self]() {
            if (!self) return;
            // From here wantedPos is a local position. The slide ended at endPos + wantedPos and
            // this object now stands at endPos, so the knife doesn't jump as long as the object is
            // neither rotated nor scaled.
            if (self->knife) self->knife->transform()->SetParent(self->transform().Get(), true);
            self->cuttingState = CuttingState::Cutting;
        },
        false, true);
}

void CuttingIngredient::Update() {
    if (cuttingState == CuttingState::Cutting) UpdateKnifeMovement();
}

void CuttingIngredient::UpdateKnifeMovement() {
    // Only a new press counts: a finger held down since the grab doesn't chop until it lifts and
    // presses again. Taking the position here makes the first slide distance zero.
    if (RayCastUtil::IsMouseDown()) {
        isPressing = true;
        lastMousePos = GetWorldInputPos();
    }
    if (isPressing) {
        if (RayCastUtil::IsMouseHold()) {
            const Vector3 p = GetWorldInputPos();
            // With a limit of 2, an offset of 1.8 and a slide of 0.5 stop at 2. The excess isn't
            // kept, so sliding back moves the knife at once.
            wantedX = std::clamp(wantedX + p.x - lastMousePos.x, -xLimit, xLimit);
            lastMousePos = p;
            if (!chopping) {
                chopping = true;
                choppingDirection = downSpeed;
                choppingProgress = 0;
            }
        } else {
            isPressing = false;
        }
    }
    bool cutDue = false;
    if (chopping) {
        // At the default speeds the blade takes 1/5 = 0.2 s down and 1/2 = 0.5 s back up. This
        // runs outside the press check, so a stroke once begun is finished even if the finger
        // lifts.
        choppingProgress += engine::Time::deltaTime() * choppingDirection;
        if (choppingDirection > 0) {
            if (choppingProgress >= 1) {
                choppingDirection = -upSpeed;
                cutDue = true;
            }
        } else if (choppingProgress < 0) {
            chopping = false;
            // Tested only with the knife back up, so with totalCuts at 5 the fifth cut still gets
            // its upward stroke. Short of the total, a finger still down starts another stroke
            // next frame.
            if (cutCount >= totalCuts) FinishedCutting();
        }
    }
    UpdateWantedKnifePivot();
    if (knife) {
        knife->transform()->SetLocalPosition(wantedPos);
        knife->transform()->SetRotation(wantedRot);
    }
    // Comes after the knife has been set to its lowest pose, so AttemptCut finds the blade at the
    // bottom of the stroke and not where the last frame left it.
    if (cutDue) {
        ++cutCount;
        if (knife) knife->AttemptCut();
    }
    // The state is tested again because FinishedCutting may have run above and hidden the
    // tutorials; the hint must not come back after that.
    if (cuttingState == CuttingState::Cutting)
        MinigameStage::HintUnlessPressing(UI_Tutorial::TutorialID::cutIngredient, isPressing || chopping);
}

void CuttingIngredient::UpdateWantedKnifePivot() {
    // Stores the clamped value, so a stroke that overshoots to 1.05 starts its way up from 1, and
    // one that dips below 0 rests at 0.
    choppingProgress = engine::Clamp01(choppingProgress);
    // Each direction has its own curve. An a of 1 gives height 0.75 and a tilt of -35 degrees, 0
    // gives 0.35 and no tilt, and 0.5 gives 0.55 and -17.5. The sideways offset also turns the
    // knife, by 10 degrees at an offset of 2.
    const float a = choppingDirection > 0 ? easeIn.Evaluate(1 - choppingProgress) : easeOut.Evaluate(1 - choppingProgress);
    wantedPos = Vector3(wantedX, 0.35f + (0.75f - 0.35f) * a, -1.29f);
    wantedRot = engine::Euler(a * -35.0f, wantedX * 5.0f, 0.0f);
}

Vector3 CuttingIngredient::GetWorldInputPos() const {
    auto camera = cam ? cam : engine::Camera::main();
    // Without a camera the last position is returned, so the slide distance comes out as zero and
    // the knife stays put.
    if (!camera) return lastMousePos;
    const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
    float enter = 0.0f;
    engine::Plane(kUp, 0.0f).Raycast(ray, enter);
    return ray.GetPoint(enter);
}

// A list of A, null, A, B gives A, B. The pour destroys the body of each entry, so none may be
// dead or come up twice.
std::vector<Ref<engine::Rigidbody>> CuttingIngredient::LivePieces() {
    std::vector<Ref<engine::Rigidbody>> live;
    for (const auto& piece : cutPieces)
        if (piece && std::find(live.begin(), live.end(), piece) == live.end()) live.push_back(piece);
    return live;
}

void CuttingIngredient::FinishedCutting() {
    cuttingState = CuttingState::Wait;
    MinigameStage::HideTutorials();
    Ref<CuttingIngredient> self(this);
    RoutineHelper::DelayedCall(0.5f, [self]() {
        if (self) self->PourIntoCauldron();
    });
}

void CuttingIngredient::PourIntoCauldron() {
    CameraPositions::LerpPosition(CameraPositions::CameraPosition::Start, 1.0f);
    std::vector<Ref<GameObject>> rbObjs;
    for (const auto& piece : LivePieces()) {
        // The object is noted and reparented before its body is destroyed, since piece is of no
        // use afterwards. Without bodies the pieces simply ride on the board.
        rbObjs.push_back(piece->gameObject());
        if (cuttingBoard) piece->transform()->SetParent(cuttingBoard->transform().Get(), true);
        EditorActions::DestroyImmidiate(piece);
    }
    cutPieces.clear();
    // With the pieces under the board and the board under this object, moving this object brings
    // them all along.
    if (cuttingBoard) cuttingBoard->transform()->SetParent(transform().Get(), true);

    Ref<CuttingIngredient> self(this);
    if (knife) {
        // The knife is still a child of this object, which is about to move. Stepping from a fixed
        // world position makes it leave along a straight line all the same.
        const Vector3 knifeFrom = knife->transform()->position();
        RoutineHelper::Lerp(1.0f, easeInOut, [self, knifeFrom](float t) {
            if (self && self->knife) self->knife->transform()->SetPosition(Lerp(knifeFrom, knifeFrom - kForward * 10.0f, t));
        });
    }

    const Vector3 overCauldron = MinigameSupport::CauldronCentre() + kUp * 9.0f;
    Move(IngredientPosition::TablePosition, overCauldron, [self, rbObjs]() {
        if (!self) return;
        if (auto* splashTemplate = LevelAssets::Instance()->waterPfxMultiPos.Get()) {
            auto splash = engine::Instantiate(*splashTemplate, self->transform());
            splash->transform()->SetPosition(Vector3(0.0f));
            std::vector<Ref<engine::Transform>> followed;
            for (const auto& piece : rbObjs)
                if (piece) followed.push_back(piece->transform());
            if (auto emitters = splash->GetComponent<WaterPfxMultiPos>()) emitters->Init(0, followed);
            // Nothing here destroys the splash; it is handed on through this list.
            MoveSpoon::toDelete.push_back(splash);
        }
        // The pour animation starts first, and a tenth of a second later the pieces get their
        // bodies back and can fall. This step uses only rbObjs and static lists, so it runs even
        // if this object is gone.
        RoutineHelper::DelayedCall(0.1f, [self, rbObjs]() {
            for (const auto& piece : rbObjs) {
                if (!piece) continue;
                auto body = piece->GetComponent<engine::Rigidbody>();
                if (!body) body = piece->AddComponent<engine::Rigidbody>();
                body->SetIsKinematic(false);
                body->SetUseGravity(true);
                body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
                body->SetVelocity(Vector3(0.0f));
                body->SetAngularVelocity(Vector3(0.0f));
                if (auto fixer = piece->GetComponent<SliceMassFixer>()) fixer->FixMass();
                if (std::find(cutPieces.begin(), cutPieces.end(), body) == cutPieces.end()) cutPieces.push_back(body);
                // The board later slides away and is switched off; a piece still under it would go
                // with it.
                if (engine::Transform* level = LevelTransform()) piece->transform()->SetParent(level, true);
                if (!piece->GetComponent<WaterBouancy>()) piece->AddComponent<WaterBouancy>();
                auto& inCauldron = MoveSpoon::objectsInCauldron;
                if (std::find(inCauldron.begin(), inCauldron.end(), piece) == inCauldron.end())
                    inCauldron.push_back(piece);
            }
        });
        if (self->cuttingBoard) {
            if (auto boardCollider = FirstColliderInChildren(*self->cuttingBoard->owner())) {
                auto slippery = std::make_shared<engine::PhysicMaterial>();
                slippery->dynamicFriction = 0.0f;
                slippery->staticFriction = 0.0f;
                // Minimum takes the lower friction of the two surfaces: 0 against a piece's 0.6
                // gives 0, so the pieces slide off the tilted board.
                slippery->frictionCombine = engine::PhysicMaterialCombine::Minimum;
                boardCollider->SetSharedMaterial(slippery);
            }
        }
        if (self->cuttingBoardAnim) {
            self->cuttingBoardAnim->SetEnabled(true);
            self->cuttingBoardAnim->Play(kPourState);
        }
        RoutineHelper::DelayedCall(2.0f, [self]() {
            if (!self) return;
            MinigameStage::MoveInIngredientGroup({});
            // The animator is switched off before the slide below, so the two don't both move the
            // board.
            if (self->cuttingBoardAnim) self->cuttingBoardAnim->SetEnabled(false);
            if (!self->cuttingBoard) {
                self->EndedIngredient();
                return;
            }
            const Vector3 cutStartPos = self->cuttingBoard->position();
            RoutineHelper::Lerp(
                1.0f, self->easeInOut,
                [self, cutStartPos](float t) {
                    if (self && self->cuttingBoard)
                        self->cuttingBoard->MovePosition(Lerp(cutStartPos, cutStartPos + kRight * 10.0f, t));
                },
                [self]() {
                    if (!self) return;
                    if (self->cuttingBoard) self->cuttingBoard->gameObject()->SetActive(false);
                    self->transform()->SetParent(self->grabParent.Get(), true);
                    self->EndedIngredient();
                },
                false, true);
        });
    });
}

// The collider goes off before the base step, so whatever that step sets going finds it already
// disabled.
void CuttingIngredient::EndedIngredient() {
    if (auto collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
    IngredientBase::EndedIngredient();
}
