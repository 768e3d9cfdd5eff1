/*
 * Checks that overlay shapes land in one shared record in call order, and that the record stops
 * growing at its cap.
 */
#include <gtest/gtest.h>

#include "engine/core/Gizmos.h"

using namespace engine;

TEST(Gizmos, ShapesAreRecordedInOrderWithTheirColour) {
    OverlayRecorder::Clear();
    Gizmos::SetColor(Color::green());
    Gizmos::DrawLine(Vector3(0), Vector3(1, 0, 0));
    Gizmos::DrawRay(Vector3(1, 0, 0), Vector3(0, 2, 0));
    Gizmos::DrawSphere(Vector3(0, 0, 5), 0.5f);
    DebugLines::DrawRay(Vector3(0), Vector3(0, 0, 1), Color::red());
    const auto& items = OverlayRecorder::Items();
    ASSERT_EQ(items.size(), 4u);
    // A ray is kept by its end point: (1, 0, 0) plus (0, 2, 0) gives (1, 2, 0).
    EXPECT_EQ(items[1].to, Vector3(1, 2, 0));
    EXPECT_EQ(items[1].color, Color::green());
    EXPECT_EQ(items[2].shape, OverlayShape::Sphere);
    EXPECT_EQ(items[2].radius, 0.5f);
    EXPECT_EQ(items[3].source, OverlaySource::Debug);
    EXPECT_EQ(items[3].color, Color::red());

    // A runaway loop cannot grow the record without end.
    for (std::size_t i = 0; i < OverlayRecorder::kMaxItems + 10; ++i)
        DebugLines::DrawLine(Vector3(0), Vector3(1));
    EXPECT_EQ(OverlayRecorder::Items().size(), OverlayRecorder::kMaxItems);
    OverlayRecorder::Clear();
    EXPECT_TRUE(OverlayRecorder::Items().empty());
    // The colour is static and outlives the test, so a later test would otherwise draw in green.
    Gizmos::SetColor(Color::white());
}
