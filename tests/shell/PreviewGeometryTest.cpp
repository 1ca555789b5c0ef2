/*
 * Checks where PlacePreview puts a camera frame inside an element: the turn, the mirroring, the
 * part that shows and the rectangle drawn before the turn. One table of cases runs through a fixed
 * frame and element, and two plain tests cover the sideways rectangle and empty input.
 */
#include "shell/PreviewGeometry.h"

#include <gtest/gtest.h>

namespace vek::shell {
namespace {

// One row: the inputs rotation and mirrored, then the expected results. Upright, the scale is
// 360/1280 = 0.28125, so 720 becomes 202.5 high; sideways, 720x1280 at 0.5 fills 360x640.
struct TurnCase {
    int rotation;
    bool mirrored;
    double angle;
    bool flip;
    float visibleWidth;
    float visibleHeight;
};

class PreviewPlacementTest : public ::testing::TestWithParam<TurnCase> {};

// A 1280x720 frame in a 360x640 element.
TEST_P(PreviewPlacementTest, TurnsMirrorsAndLetterboxes) {
    const auto& c = GetParam();
    PreviewPlacement p = PlacePreview(1280, 720, c.rotation, c.mirrored, foundation::Rect(0, 0, 360, 640));
    EXPECT_DOUBLE_EQ(p.AngleDegrees, c.angle);
    EXPECT_EQ(p.FlipHorizontal, c.flip);
    EXPECT_NEAR(p.Visible.Width, c.visibleWidth, 0.01);
    EXPECT_NEAR(p.Visible.Height, c.visibleHeight, 0.01);
    // Centred in the element.
    EXPECT_NEAR(p.Visible.X + p.Visible.Width / 2, 180, 0.01);
    EXPECT_NEAR(p.Visible.Y + p.Visible.Height / 2, 320, 0.01);
    EXPECT_NEAR(p.Destination.X + p.Destination.Width / 2, 180, 0.01);
}

// Mirroring reverses the turn, so 90 becomes 270. Angles outside a full circle are brought back
// into it: -90 gives 270 and 450 gives 90.
INSTANTIATE_TEST_SUITE_P(
    Turns, PreviewPlacementTest,
    ::testing::Values(TurnCase{0, false, 0, false, 360, 202.5f}, TurnCase{90, false, 90, false, 360, 640},
                      TurnCase{180, false, 180, false, 360, 202.5f},
                      TurnCase{270, false, 270, false, 360, 640}, TurnCase{0, true, 0, true, 360, 202.5f},
                      TurnCase{90, true, 270, true, 360, 640}, TurnCase{270, true, 90, true, 360, 640},
                      TurnCase{-90, false, 270, false, 360, 640}, TurnCase{450, false, 90, false, 360, 640}));

TEST(PreviewPlacement, SidewaysDestinationKeepsTheFrameShapeBeforeTheTurn) {
    PreviewPlacement p = PlacePreview(1280, 720, 90, false, foundation::Rect(0, 0, 360, 640));
    // The unturned rectangle is 640 wide and 360 high; turned it fills the element.
    EXPECT_NEAR(p.Destination.Width, 640, 0.01);
    EXPECT_NEAR(p.Destination.Height, 360, 0.01);
}

TEST(PreviewPlacement, EmptyFrameOrElementPlacesNothing) {
    // Each line empties one side: first the frame, then the width of the element.
    EXPECT_EQ(PlacePreview(0, 0, 0, false, foundation::Rect(0, 0, 10, 10)).Visible.Width, 0);
    EXPECT_EQ(PlacePreview(64, 48, 0, false, foundation::Rect(5, 5, 0, 10)).Visible.Width, 0);
}

} // namespace
} // namespace vek::shell
