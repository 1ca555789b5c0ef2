#include "hardware/camera/TestPattern.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace vek::hardware;

namespace {
double MeanLuma(const VideoFrame& frame) {
    size_t n = static_cast<size_t>(frame.Width) * frame.Height;
    return std::accumulate(frame.Y(), frame.Y() + n, 0.0) / static_cast<double>(n);
}
} // namespace

TEST(TestPatternTest, TorchBrightensThePicture) {
    TestPattern pattern("Rear camera");
    auto dark = pattern.Still(320, 180, 1.0f, false);
    auto lit = pattern.Still(320, 180, 1.0f, true);
    EXPECT_GT(MeanLuma(*lit), MeanLuma(*dark) + 10);
}

TEST(TestPatternTest, ZoomCropsAroundTheCentre) {
    TestPattern pattern("Rear camera");
    auto wide = pattern.Still(320, 180, 1.0f, false);
    auto zoomed = pattern.Still(320, 180, 2.0f, false);
    ASSERT_EQ(wide->Data.size(), zoomed->Data.size());
    // The centre stays; a pixel halfway to the corner shows what was a quarter of the way there.
    auto y = [](const VideoFrame& f, int x, int row) { return f.Y()[row * f.Width + x]; };
    EXPECT_EQ(y(*zoomed, 160, 90), y(*wide, 160, 90));
    EXPECT_NE(wide->Data, zoomed->Data);
    // The colour bars at the top edge are cropped away at 2x.
    EXPECT_NE(y(*zoomed, 5, 2), y(*wide, 5, 2));
}

TEST(TestPatternTest, StillPicturesAreCachedAndFramesCarryAMovingMarker) {
    TestPattern pattern("Front camera");
    EXPECT_EQ(pattern.Still(640, 360, 1.0f, false), pattern.Still(640, 360, 1.0f, false));
    auto first = pattern.Frame(640, 360, 1.0f, false, 1, 0);
    auto later = pattern.Frame(640, 360, 1.0f, false, 20, 33333);
    EXPECT_NE(TestPattern::MarkerX(640, 360, 0), TestPattern::MarkerX(640, 360, 33333));
    EXPECT_NE(first->Data, later->Data);
    EXPECT_EQ(later->Sequence, 20u);
    EXPECT_EQ(later->TimestampUs, 33333);
}

TEST(TestPatternTest, ArrowPointsToTheTopOfTheSensor) {
    TestPattern pattern("");
    auto frame = pattern.Still(640, 480, 1.0f, false);
    auto y = [&](int x, int row) { return frame->Y()[row * frame->Width + x]; };
    // The arrow is white on the centre line; its head is narrow near the top and wide below.
    int tipRow = 480 / 12 + 480 / 14;
    int headBottom = tipRow + 480 / 7 - 1;
    auto width = [&](int row) {
        int count = 0;
        for (int x = 0; x < 640; ++x) {
            count += y(x, row) > 200 ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(y(320, tipRow + 4), 200);
    EXPECT_LT(width(tipRow + 4), width(headBottom));
}
