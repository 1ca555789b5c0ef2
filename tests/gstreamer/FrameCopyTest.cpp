#include "hardware/gstreamer/FrameCopy.h"

#include "platform/foundation/PlatformError.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek::hardware::gst {
namespace {

// A plane whose byte at (x, y) is a function of both, with `padding` bytes of 0xEE after each row.
std::vector<uint8_t> Plane(int width, int rows, int padding, int salt) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            bytes.push_back(static_cast<uint8_t>((x * 7 + y * 13 + salt) & 0xFF));
        }
        bytes.insert(bytes.end(), static_cast<size_t>(padding), 0xEE);
    }
    return bytes;
}

TEST(FrameCopy, PaddedRowsArePackedWithoutThePadding) {
    const int width = 642, height = 480; // I420 rows of 642 and 321 bytes, strides 644 and 324
    for (int padding : {0, 2, 3, 64}) {
        auto y = Plane(width, height, padding, 1);
        auto u = Plane(width / 2, height / 2, padding + 1, 2);
        auto v = Plane(width / 2, height / 2, padding + 2, 3);
        auto frame =
            CopyI420(width, height,
                     {PlaneView{y.data(), width + padding}, PlaneView{u.data(), width / 2 + padding + 1},
                      PlaneView{v.data(), width / 2 + padding + 2}});
        ASSERT_EQ(frame->Data.size(), static_cast<size_t>(width * height * 3 / 2));
        EXPECT_EQ(frame->Width, width);
        // Every byte is the plane's own at its place; no padding byte slipped in.
        bool same = true;
        for (int row = 0; row < height && same; ++row) {
            for (int x = 0; x < width && same; ++x) {
                same = frame->Y()[row * width + x] == static_cast<uint8_t>((x * 7 + row * 13 + 1) & 0xFF);
            }
        }
        for (int row = 0; row < height / 2 && same; ++row) {
            for (int x = 0; x < width / 2 && same; ++x) {
                same =
                    frame->U()[row * width / 2 + x] == static_cast<uint8_t>((x * 7 + row * 13 + 2) & 0xFF) &&
                    frame->V()[row * width / 2 + x] == static_cast<uint8_t>((x * 7 + row * 13 + 3) & 0xFF);
            }
        }
        EXPECT_TRUE(same) << "padding " << padding;
    }
}

TEST(FrameCopy, RefusesOddSidesAndStridesShorterThanARow) {
    std::vector<uint8_t> bytes(64 * 64 * 2, 0);
    PlaneView whole{bytes.data(), 64};
    EXPECT_THROW(CopyI420(63, 64, {whole, whole, whole}), foundation::PlatformError);
    EXPECT_THROW(CopyI420(64, 64, {PlaneView{bytes.data(), 60}, whole, whole}), foundation::PlatformError);
    EXPECT_THROW(CopyI420(64, 64, {whole, PlaneView{nullptr, 32}, whole}), foundation::PlatformError);
}

TEST(FrameCopy, Yuy2BecomesI420WithEachChromaTheRoundedMeanOfItsTwoRows) {
    // Widths whose pairs of pixels fill whole blocks of sixteen and leave some over; a stride with
    // padding.
    for (int width : {2, 16, 36, 64}) {
        const int height = 4, stride = width * 2 + 6;
        std::vector<uint8_t> packed(static_cast<size_t>(stride) * height, 0xEE);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width * 2; ++x) {
                packed[static_cast<size_t>(y) * stride + x] =
                    static_cast<uint8_t>((x * 37 + y * 101 + 5) & 0xFF);
            }
        }
        auto frame = VideoFrame::Allocate(width, height);
        ConvertYuy2Into(*frame, {packed.data(), stride});
        auto at = [&](int x, int y) { return static_cast<int>(packed[static_cast<size_t>(y) * stride + x]); };
        bool same = true;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                same = same && frame->Y()[y * width + x] == at(2 * x, y); // Y0 U Y1 V: luma at even bytes
            }
        }
        for (int y = 0; y < height / 2; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                int u = (at(4 * x + 1, 2 * y) + at(4 * x + 1, 2 * y + 1) + 1) / 2;
                int v = (at(4 * x + 3, 2 * y) + at(4 * x + 3, 2 * y + 1) + 1) / 2;
                same = same && frame->U()[y * width / 2 + x] == u && frame->V()[y * width / 2 + x] == v;
            }
        }
        EXPECT_TRUE(same) << "width " << width;
    }
    auto frame = VideoFrame::Allocate(4, 4);
    std::vector<uint8_t> bytes(64, 0);
    EXPECT_THROW(ConvertYuy2Into(*frame, {bytes.data(), 6}), foundation::PlatformError);
}

TEST(FramePool, AFrameLetGoIsTakenAgainAndThePoolKeepsOnlyAFew) {
    auto pool = std::make_shared<FramePool>();
    const uint8_t* first = nullptr;
    {
        auto frame = pool->Take(64, 32);
        EXPECT_EQ(frame->Data.size(), 64u * 32 * 3 / 2);
        first = frame->Data.data();
    }
    EXPECT_EQ(pool->FreeFrames(), 1u);
    auto again = pool->Take(64, 32);
    EXPECT_EQ(again->Data.data(), first) << "the same storage, no new allocation";
    auto other = pool->Take(32, 32);
    EXPECT_EQ(other->Width, 32);
    std::vector<std::shared_ptr<VideoFrame>> many;
    for (int i = 0; i < 10; ++i) {
        many.push_back(pool->Take(64, 32));
    }
    many.clear();
    EXPECT_LE(pool->FreeFrames(), 4u);
    // Frames outliving their pool are simply freed.
    auto survivor = pool->Take(64, 32);
    pool.reset();
    survivor.reset();
}

} // namespace
} // namespace vek::hardware::gst
