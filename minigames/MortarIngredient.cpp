/*
 * Runs the mortar minigame from the grab to the return to the tray. GrabIngredient carries the set
 * to the table in chained timed moves, ending in DropIntoBowl, which enables the component. Update
 * then turns the pointer into wantedPos and progress, and FixedUpdate moves the pestle there. Once
 * progress passes 1, MortarComplete removes the pestle and bowl bodies, carries the set beside the
 * cauldron and tips it, and MoveBackToGroup returns it. The delayed steps hold a Ref to the
 * component and test it, since it may be gone when they run.
 */
#include "minigames/MortarIngredient.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quat.h"
#include "engine/math/Random.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/TypeRegistry.h"
#include "engine/core/Time.h"
#include "framework/EditorActions.h"
#include "framework/HapticFeedback.h"
#include "framework/RayCastUtil.h"
#include "framework/RoutineHelper.h"
#include "level/CurveManager.h"
#include "minigames/MinigameStage.h"
#include "minigames/MortarBreakable.h"
#include "minigames/MortarWall.h"

BREW_REGISTER_COMPONENT(MortarIngredient)

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kPoundCycle = 0.75f;
// Only held time counts: three seconds of pressing take progress from 0 to 1, however many presses
// they are split into.
constexpr float kCrushSeconds = 3.0f;
// The farthest the pestle may move sideways from the bowl's centre.
constexpr float kMaxOffset = 0.9f;
// How far right of the cauldron's centre the set is carried to tip. The chunks drop from the bowl's
// bottom, up to its inner radius from its middle: this near the centre they all land in the brew, which
// ends about 3 out, where the pot's inner wall rises.
constexpr float kTipBesideCauldron = 1.75f;
const Vector3 kUp(0, 1, 0);
const Vector3 kRight(1, 0, 0);
const Vector3 kForward(0, 0, 1);

bool PointerOnGround(Vector3& hit) {
    auto cam = engine::Camera::main();
    if (!cam) return false;
    return RayCastUtil::YPlaneRaycast(cam->ScreenPointToRay(engine::Input::mousePosition()), hit);
}

// A timed slide of a transform along the world right axis, per frame.
void SlideRight(const engine::Ref<engine::Transform>& t, float seconds, std::function<void()> done) {
    // A missing transform still runs done, so the steps chained after the slide are not lost.
    if (!t) {
        if (done) done();
        return;
    }
    const Vector3 from = t->position();
    RoutineHelper::Lerp(
        seconds, [t, from](float s) {
            // The transform ends 10 units to the right of its start when s reaches 1.
            if (t) t->SetPosition(from + kRight * (10.0f * s));
        },
        std::move(done));
}
} // namespace

void MortarIngredient::VisitFields(engine::FieldVisitor& v) {
    IngredientBase::VisitFields(v);
    v("pestle", pestle);
    v("bowlCollider", bowlCollider);
    v("bowlRb", bowlRb);
    v("sphereCollider", sphereCollider);
    v("ingredientRb", ingredientRb);
    v("bowlBoxCollider", bowlBoxCollider);
    v("lidCollider", lidCollider);
    v("breakingFXDust", breakingFXDust);
    v("breakingFXDebris", breakingFXDebris);
    v("mortarState", mortarState);
}

std::string MortarIngredient::RigProblem() const {
    const bool wallsWired = bowlBoxCollider && bowlBoxCollider->GetComponent<MortarWall>();
    return MinigameStage::Missing({{"pestle", static_cast<bool>(pestle)},
                                   {"bowlCollider", static_cast<bool>(bowlCollider)},
                                   {"bowlRb", static_cast<bool>(bowlRb)},
                                   {"sphereCollider", static_cast<bool>(sphereCollider)},
                                   {"ingredientRb", static_cast<bool>(ingredientRb)},
                                   {"bowlBoxCollider with a MortarWall", wallsWired},
                                   {"lidCollider", static_cast<bool>(lidCollider)},
                                   {"breakingFXDust", static_cast<bool>(breakingFXDust)},
                                   {"breakingFXDebris", static_cast<bool>(breakingFXDebris)},
                                   {"a MortarBreakable chunk", static_cast<bool>(GetComponentInChildren<MortarBreakable>(true))},
                                   {"a rigid body of its own", static_cast<bool>(GetComponent<engine::Rigidbody>())}});
}

void MortarIngredient::Awake() {
    IngredientBase::Awake();
    // The component stays disabled until DropIntoBowl, so no crushing input is taken on the tray
    // or on the way to the table.
    SetEnabled(false);
    breakable = GetComponentInChildren<MortarBreakable>(true);
    // The setup below and the grab sequence use these parts without testing each one, so an
    // unwired rig stops here and GrabIngredient refuses it.
    wired = RigProblem().empty();
    if (!wired) return;

    wantedRotation = Quaternion(1, 0, 0, 0);
    pestleStartPos = pestle->transform()->localPosition();
    pestleStartRot = pestle->transform()->localRotation();
    breakable->Init();

    walls.clear();
    walls.push_back(bowlBoxCollider);
    const auto segment = bowlBoxCollider->transform();
    // The wired wall piece plus seven copies make a ring of eight. The copies share its position
    // and differ by 45 degrees: i = 1 gives 45, i = 7 gives 315.
    for (int i = 1; i <= 7; ++i) {
        const Quaternion rot = engine::AngleAxis(i * 360.0f * 0.125f, kUp);
        walls.push_back(engine::Instantiate(*bowlBoxCollider, segment->position(), rot, segment->parent()));
    }
    easeInOut = CurveManager::GetCurve("EaseInOut");
    pestleAc = CurveManager::GetCurve("MortarPestle");
    bowlRb->gameObject()->SetActive(false);
}

void MortarIngredient::GrabIngredient(std::function<void()> release, std::function<void()> complete) {
    if (!wired) return MinigameStage::RefuseGrab(*this, std::move(release), std::move(complete));
    MinigameStage::ReportMiniLevelStarted();
    IngredientBase::GrabIngredient(std::move(release), std::move(complete));

    bowlRb->gameObject()->SetActive(true);
    const Vector3 startPos = ingredientRb->position();
    const Vector3 bowlStart = bowlRb->position();
    // Measured before anything moves, so the pestle can keep its place relative to the bowl during
    // the carry.
    const Vector3 pestleOffset = pestle->position() - bowlStart;
    Vector3 table;
    // The result is ignored: without a table entry, table is the world origin.
    MinigameStage::TablePosition(table);
    const Vector3 ingrEnd = table + kForward * 0.5f;
    const Vector3 rbStart = rb->position();

    originalParent = transform()->parent();
    // Parked under the level while the tray group slides away. MoveBackToGroup puts the set back
    // under originalParent.
    transform()->SetParent(MinigameStage::LevelTransform(), true);
    MinigameStage::Shot(CameraPositions::CameraPosition::Table, 1.0f);

    engine::Ref<MortarIngredient> self(this);
    // The set, the bowl and the pestle travel together while the ingredient rises 3 units and the
    // pestle climbs 4 above its place in the bowl, which clears the way for the drop.
    RoutineHelper::Lerp(
        MinigameStage::TableMoveDuration(), easeInOut,
        [self, rbStart, ingrEnd, startPos, bowlStart, pestleOffset](float t) {
            if (!self) return;
            const float s = engine::Clamp01(t);
            self->rb->MovePosition(rbStart + (ingrEnd - rbStart) * s);
            if (self->ingredientRb) self->ingredientRb->MovePosition(startPos + kUp * (3.0f * s));
            self->bowlRb->MovePosition(bowlStart + (ingrEnd - bowlStart) * s);
            self->pestle->MovePosition(self->bowlRb->position() + pestleOffset + kUp * (4.0f * t));
        },
        nullptr, false, true);

    // Starts alongside the carry above, not after it; what follows waits for the tray group to
    // finish sliding out.
    MinigameStage::MoveOutIngredientGroup([self, ingrEnd] {
        if (!self || !self->pestle || !self->ingredientRb) return;
        const Quaternion pestleRot = self->pestle->rotation();
        const Vector3 ingrStart = self->ingredientRb->position();
        const Vector3 pestleEp = ingrEnd + kUp * 2.0f;
        // From here pestleStartPos means something else. Awake stored a local position, but now it
        // is the world point 2 units above the bowl's target, where the pestle rests between
        // strokes and after crushing.
        self->pestleStartPos = pestleEp;
        RoutineHelper::Lerp(
            0.5f, self->easeInOut,
            [self, ingrStart, ingrEnd](float t) {
                if (!self || !self->ingredientRb) return;
                // Doubling t runs the whole curve in the first half of the move: t = 0.25 reads it
                // at 0.5 and t = 0.5 at 1.
                const float s = engine::Clamp01(self->easeInOut.Evaluate(2.0f * t));
                self->ingredientRb->MovePosition(ingrStart + (ingrEnd + kUp * 3.0f - ingrStart) * s);
            },
            [self, pestleRot, pestleEp] {
                if (!self || !self->pestle || !self->ingredientRb) return;
                const Vector3 pestleSp = self->pestle->position();
                // Physics takes the ingredient over from here, while the pestle moves to its
                // raised point and turns upright.
                self->ingredientRb->SetIsKinematic(false);
                RoutineHelper::Lerp(
                    0.5f, self->easeInOut,
                    [self, pestleSp, pestleEp, pestleRot](float t) {
                        if (!self || !self->pestle) return;
                        self->pestle->MovePosition(pestleSp + (pestleEp - pestleSp) * engine::Clamp01(t));
                        self->pestle->MoveRotation(engine::QuatLerp(pestleRot, Quaternion(1, 0, 0, 0), t));
                    },
                    [self, pestleEp] {
                        if (self) self->DropIntoBowl();
                        (void)pestleEp;
                    },
                    false, true);
            });
    });
}

void MortarIngredient::DropIntoBowl() {
    MinigameStage::ShowTutorial(UI_Tutorial::TutorialID::mortarAndPestle);
    // PestleFollower moves to wantedPos from its first step, so this must hold the raised point
    // before the component is enabled.
    wantedPos = pestleStartPos;
    mortarState = MortarState::Mortar;
    // Clearing comes before WakeUp, or the root chunk would be wiped from the list it has just
    // joined.
    MortarBreakable::ClearAwakables();
    if (breakable) breakable->WakeUp(Vector3(0.0f), Vector3(0.0f));
    SetEnabled(true);
}

void MortarIngredient::Update() {
    if (mortarState == MortarState::Mortar) CrushingInput();
}

// Kept apart from Update because bodies are moved in the physics step, while a button press has to
// be polled every frame.
void MortarIngredient::FixedUpdate() {
    if (mortarState == MortarState::Mortar) PestleFollower();
}

void MortarIngredient::CrushingInput() {
    if (!pestle || !bowlRb) return;
    const float dt = engine::Time::deltaTime();
    Vector3 h;
    if (engine::Input::GetMouseButtonDown(0)) {
        // A press that misses the ground plane starts nothing, and the hold branch ignores it too
        // because isPressing stays false.
        if (isPressing || !PointerOnGround(h)) return;
        pressTime = 0;
        isCrushing = true;
        isPressing = true;
        // The first frame only records the point, so the pestle does not jump to the finger; later
        // frames move it by the pointer's step.
        lastPress = h;
        return;
    }
    const Vector3 bowl = bowlRb->position();
    if (engine::Input::GetMouseButton(0) && isPressing) {
        if (!PointerOnGround(h)) return;
        MinigameStage::HideTutorials();
        pressTime += dt;
        progress += dt / kCrushSeconds;
        // Counted in progress, not seconds. A gap of 0.025 to 0.05 is 0.075 to 0.15 seconds of
        // holding, and the first 0.2 seconds of a press give no haptic.
        progressToNextHaptic -= dt / kCrushSeconds;
        if (pressTime > 0.2f && progressToNextHaptic < 0) {
            progressToNextHaptic = engine::Random::Range(0.025f, 0.05f);
            HapticFeedback::LightImpact();
        }
        UpdateProgressUI(progress);

        const Vector3 d = h - lastPress;
        lastPress = h;
        const Vector3 p = pestle->position();
        // The new offset is the pestle's present offset from the bowl plus the pointer's step, cut
        // to the limit. A pestle 0.7 right of centre with a step of 0.5 would reach 1.2 and is
        // held at 0.9.
        Vector3 o(d.x + p.x - bowl.x, 0, d.z + p.z - bowl.z);
        if (engine::Magnitude(o) > kMaxOffset) o = engine::Normalized(o) * kMaxOffset;

        engine::RaycastHit hit;
        // Casts down from above the pestle to find the height of the bowl's surface at the new
        // offset. A miss keeps the last bowlY.
        if (bowlCollider &&
            bowlCollider->Raycast(engine::Ray(Vector3(bowl.x + o.x, p.y + 10, bowl.z + o.z), -kUp), hit, 999))
            bowlY = hit.point.y;

        // Position within the current stroke, from 0 up to 1: a pressTime of 1.0 leaves 0.25 of a
        // 0.75 cycle, so phase is about 0.33.
        const float phase = std::fmod(pressTime, kPoundCycle) / kPoundCycle;
        if (phase < 0.15f) {
            // Arms the burst early in the stroke, and the first frame at or past phase 0.15 fires
            // it, about 0.11 seconds in. The flag keeps it to one burst per stroke.
            playDustFx = true;
        } else if (playDustFx) {
            playDustFx = false;
            if (breakingFXDebris) breakingFXDebris->Emit(12);
            if (breakingFXDust) breakingFXDust->Emit(25);
        }
        // The curve's value picks the height: 0 is the raised point, 1 the bowl's surface.
        wantedPos = Vector3(bowl.x + o.x, engine::Lerp(pestleStartPos.y, bowlY, pestleAc.Evaluate(phase)),
                            bowl.z + o.z);

        if (progress > 1) {
            MinigameStage::Shot(CameraPositions::CameraPosition::Start, 1.0f);
            // Clearing this stops further chunk breaks, since OnCollisionEnter in MortarBreakable
            // tests it. The one-second wait below matches the camera move started above.
            isCrushing = false;
            SetEnabled(false);
            mortarState = MortarState::Wait;
            engine::Ref<MortarIngredient> self(this);
            RoutineHelper::DelayedCall(1.0f, [self] {
                if (self) self->MortarComplete();
            });
        }
        return;
    }
    // Reached while no valid press is held. The stroke timer restarts, but progress is kept, so
    // the player resumes where they let go.
    MinigameStage::ShowTutorial(UI_Tutorial::TutorialID::mortarAndPestle);
    pressTime = 0;
    playDustFx = true;
    isCrushing = false;
    isPressing = false;
    // The pestle glides back above the bowl's centre at 5 units a second instead of snapping
    // there.
    wantedPos = engine::MoveTowards(wantedPos, Vector3(bowl.x, pestleStartPos.y, bowl.z), 5.0f * dt);
    wantedRotation = engine::RotateTowards(wantedRotation, Quaternion(1, 0, 0, 0), 180.0f * dt);
}

void MortarIngredient::PestleFollower() {
    if (!pestle) return;
    pestle->MovePosition(wantedPos);
    engine::RaycastHit hit;
    // Tilts the pestle by the sphere collider's surface normal under it. Each physics step covers
    // half the remaining turn, so about an eighth is left after three steps; a miss leaves the
    // rotation as CrushingInput set it.
    if (sphereCollider && sphereCollider->Raycast(engine::Ray(wantedPos + kUp * 10.0f, -kUp), hit, 999)) {
        const Vector3 n = hit.normal;
        const Quaternion look = engine::LookRotation(Vector3(-n.x, n.y, -n.z)) * engine::AngleAxis(90, kRight);
        wantedRotation = engine::QuatLerp(wantedRotation, look, 0.5f);
    }
    pestle->MoveRotation(wantedRotation);
}

void MortarIngredient::MortarComplete() {
    // The transforms are saved first because the bodies they are reached through are destroyed
    // next. Without bodies, the pestle and bowl simply follow their parent.
    pestleTransform = pestle ? pestle->transform() : engine::Ref<engine::Transform>();
    bowlTransform = bowlRb ? bowlRb->transform() : engine::Ref<engine::Transform>();
    EditorActions::DestroyImmidiate(pestle);
    EditorActions::DestroyImmidiate(bowlRb);
    SetEnabled(false);

    // The pestle settles at its raised point above the bowl and rides along with
    // the set; the raised point is a world point, so it is taken into the set's space.
    if (pestleTransform) {
        const auto pt = pestleTransform;
        const Vector3 fromPos = pt->localPosition();
        const Quaternion fromRot = pt->rotation();
        const auto parent = pt->parent();
        const Vector3 toPos = parent ? parent->InverseTransformPoint(pestleStartPos) : pestleStartPos;
        const Quaternion toRot = pestleStartRot;
        RoutineHelper::Lerp(1.0f, [pt, fromPos, toPos, fromRot, toRot](float t) {
            if (!pt) return;
            pt->SetLocalPosition(fromPos + (toPos - fromPos) * engine::Clamp01(t));
            pt->SetLocalRotation(engine::QuatLerp(fromRot, toRot, t));
        });
    }

    const Vector3 pivot = MinigameStage::CauldronPivot();
    // The set hovers at the cauldron's height, 1.75 to its right: a pivot at x = 2 gives x = 3.75.
    const Vector3 p = Vector3(pivot.x, MinigameStage::IngredientOverCauldronY(), pivot.z) + kRight * kTipBesideCauldron;
    // Must come before Move: with their bodies gone, the chunks ride along as children of the
    // mortar.
    MortarBreakable::ToggleAwakeBreakablesLock(true);

    engine::Ref<MortarIngredient> self(this);
    Move(IngredientPosition::TablePosition, p, [self] {
        RoutineHelper::DelayedCall(0.5f, [self] {
            if (!self) return;
            if (auto pt = self->pestleTransform) {
                // Detached with its world pose kept, so the pestle slides off without turning with
                // the tipping bowl.
                pt->SetParent(static_cast<engine::Transform*>(nullptr), true);
                // Once off screen the pestle has served; it must not outlive the level at the scene root.
                SlideRight(pt, 0.5f, [pt] {
                    if (pt) EditorActions::DestroyImmidiate(pt->gameObject());
                });
            }
            // The lid and walls go before the chunks get their bodies back, so that they don't
            // hold the chunks in as the set tips.
            if (self->lidCollider) self->lidCollider->SetActive(false);
            for (auto& w : self->walls)
                if (w)
                    if (auto wall = w->GetComponent<MortarWall>()) wall->DisableWalls();
            MortarBreakable::ToggleAwakeBreakablesLock(false);

            const Vector3 from = self->rb->position();
            // A positive turn about z swings the bowl's up direction towards negative x, back to
            // the cauldron the set stands right of. At 135 degrees the opening points down and to
            // the left.
            const Quaternion tipped = engine::AngleAxis(135, Vector3(0, 0, 1));
            RoutineHelper::Lerp(
                1.0f, self->easeInOut,
                [self, from, tipped](float t) {
                    if (!self || !self->rb) return;
                    // The set rises one unit as it tips; the return move below lowers it by the
                    // same unit.
                    self->rb->MovePosition(from + kUp * engine::Clamp01(t));
                    self->rb->MoveRotation(engine::QuatLerp(Quaternion(1, 0, 0, 0), tipped, t));
                },
                [self, from, tipped] {
                    // Holds the tipped pose for 1.5 seconds, giving the chunks time to drop before
                    // the set turns back.
                    RoutineHelper::DelayedCall(1.5f, [self, from, tipped] {
                        if (!self) return;
                        RoutineHelper::Lerp(
                            0.7f, self->easeInOut,
                            [self, from, tipped](float t) {
                                if (!self || !self->rb) return;
                                self->rb->MovePosition(from + kUp * (1.0f - engine::Clamp01(t)));
                                self->rb->MoveRotation(engine::QuatLerp(tipped, Quaternion(1, 0, 0, 0), t));
                            },
                            [self] {
                                if (self) self->MoveBackToGroup();
                            });
                    });
                });
        });
    });
}

void MortarIngredient::MoveBackToGroup() {
    if (auto bowl = bowlTransform) {
        SlideRight(bowl, 0.5f, [bowl] {
            if (bowl) EditorActions::DestroyImmidiate(bowl->gameObject());
        });
    }
    engine::Ref<MortarIngredient> self(this);
    // The old parent is taken back only once the group has slid in, so slot is read at the group's
    // final place. Without an old parent the set stays where it is.
    MinigameStage::MoveInIngredientGroup([self] {
        if (!self) return;
        self->transform()->SetParent(self->originalParent, true);
        const Vector3 slot = self->originalParent ? self->originalParent->position() : self->transform()->position();
        self->Move(IngredientPosition::TablePosition, slot, [self] {
            if (self) self->EndedIngredient();
        });
    });
}

// MoveBackToGroup calls this when the set has reached its slot; its own collider goes off before
// the base class's ending runs.
void MortarIngredient::EndedIngredient() {
    // A set without a collider of its own simply skips this step.
    if (auto c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    IngredientBase::EndedIngredient();
}
