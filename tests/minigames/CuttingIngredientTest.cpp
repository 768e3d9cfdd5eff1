/*
 * Plays the cutting minigame in a small test kitchen, from the grab to the pour, with the pointer
 * driven through the input queue. Each case builds a fresh Kitchen, grabs the ingredient and waits
 * for the Cutting state before a finger is pressed. Strokes that split something grow the static
 * CuttingIngredient::cutPieces; the pour then enters the objects of those same bodies in the
 * static MoveSpoon::objectsInCauldron, and the callback given to the grab raises k.completed. Both
 * lists outlive a test and are cleared by Kitchen's destructor, so two kitchens must not be alive
 * at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/math/Quat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "minigames/CuttingIngredient.h"
#include "minigames/MoveSpoon.h"
#include "minigames/Knife.h"
#include "minigames/MeshSliceObject.h"
#include "minigames/WaterBouancy.h"
#include "tests/minigames/CuttingTestKit.h"

using namespace engine;
using cutting_test::Kitchen;
using State = CuttingIngredient::CuttingState;

TEST(CuttingIngredient, WaitsHiddenUntilTakenThenBringsInTheBoardAndTheKnife) {
    Kitchen k;
    ASSERT_TRUE(k.cutting) << k.tw.log.Dump();
    ASSERT_TRUE(k.cutting->cuttingBoardAnim) << k.tw.log.Dump();
    EXPECT_FALSE(k.cutting->cuttingBoardAnim->enabled());
    EXPECT_FALSE(k.cutting->enabled());
    EXPECT_EQ(k.cutting->cuttingState, State::Wait);
    EXPECT_FALSE(k.cutting->cuttingBoard->gameObject()->activeSelf());
    EXPECT_FALSE(k.cutting->knife->gameObject()->activeSelf());
    // The uncut ingredient is already on the list as its first piece, which is why five splitting
    // strokes later give six pieces and not five.
    ASSERT_EQ(CuttingIngredient::cutPieces.size(), 1u);
    EXPECT_EQ(CuttingIngredient::cutPieces[0], k.cutting->ingredient);

    ASSERT_TRUE(k.GrabAndWaitForTheBoard());
    EXPECT_TRUE(k.cutting->enabled());
    EXPECT_TRUE(k.cutting->cuttingBoardAnim->controller()) << k.tw.log.Dump();
    // The board sits one unit beyond the table target; the ingredient rests on it.
    k.tw.Step(2);
    EXPECT_NEAR(glm::length(k.cutting->cuttingBoard->position() - Vector3(0, 0, 1)), 0.0f, 1e-3f);
    auto board = k.cutting->cuttingBoard->gameObject()->GetComponentInChildren<Collider>();
    auto food = k.cutting->ingredient->gameObject()->GetComponent<Collider>();
    EXPECT_NEAR(food->bounds().min().y, board->bounds().max().y, 0.02f);
    // During the cutting the ingredient hangs under the level and the knife under the ingredient;
    // the pour test checks that the ingredient leaves the level again.
    EXPECT_EQ(k.cutting->knife->transform()->parent().Get(), k.root->transform().Get());
    EXPECT_EQ(k.root->transform()->parent().Get(), k.level->transform().Get());
}

TEST(CuttingIngredient, FiveHeldStrokesTakeThreeAndAHalfSecondsAndCutEachTimeTheyHit) {
    Kitchen k;
    ASSERT_TRUE(k.GrabAndWaitForTheBoard());
    const int frames = k.HoldThroughEveryStroke(0.8f);
    // Five strokes in 3.5 s make 0.7 s, or 42 frames, each: 210 frames in all. The tolerance of
    // 0.1 s is 6 frames, room for one extra frame per stroke. The helper gives up after 1000
    // frames, so a minigame that never ends fails here instead of hanging.
    EXPECT_NEAR(frames / 60.0f, 3.5f, 0.1f); // each stroke rounds up to whole frames
    EXPECT_EQ(k.cutting->cutCount, 5);
    EXPECT_EQ(k.cutting->cuttingState, State::Wait);
    // Every stroke fell somewhere new along the pepper, so each split one piece.
    EXPECT_EQ(CuttingIngredient::cutPieces.size(), 6u);
    // A set of the bodies' addresses is as long as the list only if no body was entered twice.
    std::set<Rigidbody*> distinct;
    for (auto& piece : CuttingIngredient::cutPieces) {
        ASSERT_TRUE(piece);
        distinct.insert(piece.Get());
        EXPECT_FALSE(piece->isKinematic());
    }
    EXPECT_EQ(distinct.size(), CuttingIngredient::cutPieces.size());
}

TEST(CuttingIngredient, ALiftedFingerFinishesItsStrokeAndStartsNoOther) {
    Kitchen k;
    ASSERT_TRUE(k.GrabAndWaitForTheBoard());
    const Vector2 at(540, 1300);
    Kitchen::Press(at);
    // Three frames are 0.05 s, so the finger lifts early in a stroke of 0.7 s.
    k.tw.Step(3);
    Kitchen::Release(at);
    k.tw.Step();
    EXPECT_TRUE(k.cutting->chopping) << "the stroke goes on without the finger";
    // One second is longer than a stroke, so a second one would have begun by now and would show
    // in chopping or choppingProgress.
    k.tw.Step(60);
    EXPECT_FALSE(k.cutting->chopping);
    EXPECT_EQ(k.cutting->cutCount, 1);
    EXPECT_EQ(k.cutting->choppingProgress, 0.0f);
    // Knife back at the raised pose.
    EXPECT_NEAR(k.cutting->knife->transform()->localPosition().y, 0.75f, 1e-4f);
}

TEST(CuttingIngredient, TheKnifesOffsetStaysWithinTwoUnitsAndTurnsItFiveDegreesPerUnit) {
    struct Case {
        const char* name;
        float dx;
        float expectedX;
    };
    for (const Case& c : {Case{"far right", 60.0f, 2.0f}, Case{"far left", -60.0f, -2.0f}}) {
        SCOPED_TRACE(c.name);
        Kitchen k;
        ASSERT_TRUE(k.GrabAndWaitForTheBoard());
        Vector2 at(540, 1300);
        Kitchen::Press(at);
        // Twenty moves of 60 pixels carry the finger 1200 pixels from x 540, past either edge of
        // the 1080 wide screen, so the offset has to run into its limit.
        for (int i = 0; i < 20; ++i) {
            k.tw.Step();
            at.x += c.dx;
            Kitchen::MoveTo(at);
        }
        // The loop queues its last move after its last step, so one more frame is needed for that
        // move to count.
        k.tw.Step();
        EXPECT_FLOAT_EQ(k.cutting->wantedX, c.expectedX);
        EXPECT_FLOAT_EQ(k.cutting->knife->transform()->localPosition().x, c.expectedX);
        const Vector3 angles = EulerAngles(k.cutting->knife->transform()->rotation());
        // The angles come back between 0 and 360, so a turn to the left is brought below zero
        // first: 350 becomes -10, which is -2 units times 5 degrees.
        const float yaw = angles.y > 180 ? angles.y - 360 : angles.y;
        EXPECT_NEAR(yaw, c.expectedX * 5.0f, 0.05f);
        Kitchen::Release(at);
    }
}

TEST(CuttingIngredient, EveryPieceLandsInTheCauldronOnceAndTheIngredientEnds) {
    struct Case {
        const char* name;
        bool sliceable;
        bool destroyAPiece;
        size_t pieces;
    };
    // Five strokes on a whole pepper give 5 + 1 = 6 pieces; with one destroyed 5 are left. Without
    // its MeshSliceObject the ingredient still goes through its strokes, but they split nothing
    // and the one body is poured.
    for (const Case& c : {Case{"cut", true, false, 6}, Case{"a piece gone before the pour", true, true, 5},
                          Case{"never cut: the whole ingredient", false, false, 1}}) {
        SCOPED_TRACE(c.name);
        Kitchen k;
        if (!c.sliceable) DestroyImmediate(k.cutting->ingredient->gameObject()->GetComponent<MeshSliceObject>());
        ASSERT_TRUE(k.GrabAndWaitForTheBoard());
        k.HoldThroughEveryStroke(0.8f);
        // The piece goes after the last stroke and before the pour. Its entry must leave cutPieces
        // too, since the sizes below are compared with 5 and no entry may be empty.
        if (c.destroyAPiece) DestroyImmediate(CuttingIngredient::cutPieces.back()->gameObject());
        // Over the cauldron the board tips ("PourIn") until it stands nearly on its edge.
        auto tipping = k.cutting->cuttingBoard->transform()->Find("Board");
        ASSERT_TRUE(tipping);
        // A tilt of -110 degrees reads as 250 here. It has to be caught on the way, because the
        // board is switched off by the time the ingredient is done.
        EXPECT_TRUE(k.tw.StepUntil([&] { return std::abs(EulerAngles(tipping->localRotation()).z - 250.0f) < 1.0f; },
                                   600));
        ASSERT_TRUE(k.tw.StepUntil([&] { return k.completed > 0; }, 600)) << k.tw.log.Dump();
        EXPECT_EQ(k.completed, 1);
        EXPECT_TRUE(k.cutting->isDone);

        auto& inCauldron = MoveSpoon::objectsInCauldron;
        // Both lengths are asserted before the loop, which uses one index for the two lists and
        // expects the same bodies in the same order.
        ASSERT_EQ(inCauldron.size(), c.pieces);
        ASSERT_EQ(CuttingIngredient::cutPieces.size(), c.pieces);
        std::set<GameObject*> distinct;
        for (size_t i = 0; i < inCauldron.size(); ++i) {
            ASSERT_TRUE(inCauldron[i]);
            distinct.insert(inCauldron[i].Get());
            auto body = inCauldron[i]->GetComponent<Rigidbody>();
            ASSERT_TRUE(body);
            EXPECT_EQ(CuttingIngredient::cutPieces[i], body);
            EXPECT_FALSE(body->isKinematic());
            EXPECT_TRUE(body->useGravity());
            EXPECT_EQ(inCauldron[i]->transform()->parent().Get(), k.level->transform().Get());
            EXPECT_EQ(inCauldron[i]->GetComponents<WaterBouancy>().size(), 1u) << "it floats";
        }
        EXPECT_EQ(distinct.size(), c.pieces);
        // The pieces slid off the tipped board into the liquid (radius 3 round the cauldron's centre) and float.
        for (auto& piece : inCauldron) {
            const Vector3 p = piece->transform()->position();
            EXPECT_LT(p.y, 9.0f);
            EXPECT_GT(p.y, 0.0f);
            // The kit's cauldron stands at x 8, z 4. A piece at x 9, z 6 is hypot(1, 2) = 2.24
            // from its axis and counts as inside.
            EXPECT_LT(std::hypot(p.x - 8.0f, p.z - 4.0f), 3.0f) << p.x << ", " << p.z;
        }
        EXPECT_FALSE(k.cutting->cuttingBoard->gameObject()->activeSelf());
        EXPECT_FALSE(k.root->GetComponent<Collider>()->enabled());
        // The kit creates the ingredient without a parent, so having none again means it is back
        // where it hung before the grab.
        EXPECT_FALSE(k.root->transform()->parent()) << "back under its tray parent";
    }
}

TEST(CuttingIngredient, TheTraySlidesBackForTheBoardAndReturnsOnceTheBoardHasGone) {
    Kitchen k;
    // The tray has to be in the level before the grab, which is what sends it from z 0 to z -5.
    auto tray = k.AddTray();
    ASSERT_TRUE(k.GrabAndWaitForTheBoard());
    EXPECT_TRUE(k.tw.StepUntil([&] { return std::abs(tray->position().z + 5.0f) < 1e-3f; }, 120))
        << "the tray stands at z " << tray->position().z;
    k.HoldThroughEveryStroke(0.5f);
    ASSERT_TRUE(k.tw.StepUntil([&] { return k.completed > 0; }, 600));
    k.tw.Step(40);
    EXPECT_NEAR(tray->position().z, 0.0f, 1e-3f) << "back on the table";
}

TEST(CuttingIngredient, AScriptedFingerPlaysTheMinigameToItsEnd) {
    // A finger held on the table for four seconds, sliding right across the pepper.
    Kitchen k;
    ASSERT_TRUE(k.GrabAndWaitForTheBoard());
    // The hold of 4 s outlasts the 3.5 s of strokes. Moves of 30 pixels every 40 frames come to
    // 0.75 pixels a frame, and as a stroke takes about 42 frames, the finger has moved on between
    // one stroke and the next.
    ASSERT_TRUE(Input::LoadScriptText("frame 1 press 420 1300\n"
                                      "frame 40 move 450 1300\n"
                                      "frame 80 move 480 1300\n"
                                      "frame 120 move 510 1300\n"
                                      "frame 160 move 540 1300\n"
                                      "at 4 release 540 1300\n",
                                      "cutting script"));
    ASSERT_TRUE(k.tw.StepUntil([&] { return k.completed > 0; }, 900)) << k.tw.log.Dump();
    EXPECT_TRUE(Input::scriptFinished());
    EXPECT_EQ(k.cutting->cutCount, 5);
    // The number of pieces is held more loosely than in the five-stroke test, four or more, but
    // both lists must still agree.
    EXPECT_GE(MoveSpoon::objectsInCauldron.size(), 4u);
    EXPECT_EQ(MoveSpoon::objectsInCauldron.size(), CuttingIngredient::cutPieces.size());
}
