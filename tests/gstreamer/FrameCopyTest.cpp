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

} // namespace
} // namespace vek::hardware::gst
