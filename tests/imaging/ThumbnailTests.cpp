// Thumbnails of photos and frames: size, turning by the orientation tag, the embedded preview.
#include "ImagingTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/ImageDecoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/JpegLayout.h"
#include "platform/imaging/Thumbnailer.h"

#include <gtest/gtest.h>

namespace vek::imaging {
namespace {

using testing::TestFrame;

// The order must match the list of quarters in BrightCorner, which casts an index to this type.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

DecodedImage Decode(const std::vector<uint8_t>& jpeg) {
    auto decoded = DecodeJpegToRgba(jpeg);
    EXPECT_TRUE(decoded.has_value());
    // The expectation above does not end the test, so a failed decode continues with an empty
    // picture of size 0 x 0.
    return decoded.value_or(DecodedImage{0, 0, {}});
}

// The mean brightness of the pixels from (x0, y0) up to but not including (x1, y1). The colour
// channels are weighted as in JPEG's own luma, and an empty area gives 0 instead of a division by
// zero.
double MeanLuma(const DecodedImage& image, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &image.Rgba[(static_cast<size_t>(y) * image.Width + x) * 4];
            sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        }
    }
    return sum / std::max(1, (x1 - x0) * (y1 - y0));
}

// The quarter of the picture where the test frame's bright top-left block ended up.
Corner BrightCorner(const DecodedImage& image) {
    // Halves are rounded down and the far edge is twice the half, so the four areas are equally
    // large. With a width of 45 each is 22 wide and the last column is left out.
    const int w = image.Width / 2, h = image.Height / 2;
    // The block has luma 250 and covers a third of each side, so it fits inside one quarter; the
    // rest of the frame stays below 84. The brightest quarter is therefore clear even after
    // scaling and lossy coding.
    const double quarters[] = {MeanLuma(image, 0, 0, w, h), MeanLuma(image, w, 0, 2 * w, h),
                               MeanLuma(image, 0, h, w, 2 * h), MeanLuma(image, w, h, 2 * w, 2 * h)};
    return static_cast<Corner>(std::max_element(std::begin(quarters), std::end(quarters)) -
                               std::begin(quarters));
}

// Places a whole APP1 segment between the two-byte start marker and the rest. The JPEG must have
// at least those two bytes.
std::vector<uint8_t> WithExif(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& app1) {
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST(ThumbnailTest, LongerEdgeIsTheTargetAndNeverLargerThanTheImage) {
    const auto jpeg = EncodeJpeg(TestFrame(640, 480).Planes());
    const auto small = Decode(MakeJpegThumbnail(jpeg, 80).value());
    EXPECT_EQ(small.Width, 80);
    EXPECT_EQ(small.Height, 60);
    // The target of 1000 is beyond the longer edge of 640, so the picture keeps its size.
    const auto large = Decode(MakeJpegThumbnail(jpeg, 1000).value());
    EXPECT_EQ(large.Width, 640);
    EXPECT_EQ(large.Height, 480);
}

struct OrientationCase {
    uint16_t Tag;
    bool Turned; // width and height swap
    Corner BrightCornerAfter;
};

class ThumbnailOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ThumbnailOrientationTest, IsTurnedUprightByTheTag) {
    const auto& c = GetParam();
    // The 2:1 frame scales to 80 x 40, so a turn that swaps the sides shows in the size, and the
    // bright block shows the direction.
    const auto tagged = WriteJpegOrientation(EncodeJpeg(TestFrame(320, 160).Planes()), c.Tag);
    const auto thumb = Decode(MakeJpegThumbnail(tagged, 80).value());
    EXPECT_EQ(thumb.Width, c.Turned ? 40 : 80);
    EXPECT_EQ(thumb.Height, c.Turned ? 80 : 40);
    EXPECT_EQ(BrightCorner(thumb), c.BrightCornerAfter);
}

// Shape and corner together tell the eight tags apart. Tag 5 mirrors across the diagonal and
// leaves the block at the top left as tag 1 does, but it swaps the sides; tag 6 is a quarter turn
// clockwise, which takes the block to the top right.
INSTANTIATE_TEST_SUITE_P(AllTags, ThumbnailOrientationTest,
                         ::testing::Values(OrientationCase{1, false, Corner::TopLeft},
                                           OrientationCase{2, false, Corner::TopRight},
                                           OrientationCase{3, false, Corner::BottomRight},
                                           OrientationCase{4, false, Corner::BottomLeft},
                                           OrientationCase{5, true, Corner::TopLeft},
                                           OrientationCase{6, true, Corner::TopRight},
                                           OrientationCase{7, true, Corner::BottomRight},
                                           OrientationCase{8, true, Corner::BottomLeft}));

// A main image and a preview that differ, so the thumbnail shows which one it was made from.
struct PreviewCase {
    const char* What;
    int PreviewWidth, PreviewHeight;
    bool PreviewUsed;
};

class EmbeddedPreviewTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(EmbeddedPreviewTest, IsUsedOnlyWhenLargeEnoughAndOfTheSameShape) {
    const auto& c = GetParam();
    TestFrame bright(c.PreviewWidth, c.PreviewHeight);
    // Overwrites only the luma plane, the first width x height bytes; the chroma behind it stays
    // neutral.
    std::fill(bright.Data.begin(), bright.Data.begin() + c.PreviewWidth * c.PreviewHeight, uint8_t(230));
    const auto preview = EncodeJpeg(bright.Planes());
    const auto photo = WithExif(EncodeJpeg(TestFrame(640, 480).Planes()), BuildExifApp1(640, 480, preview));

    const auto thumb = Decode(MakeJpegThumbnail(photo, 80).value());
    EXPECT_EQ(thumb.Width, 80);
    EXPECT_EQ(thumb.Height, 60);
    // The preview has an even luma of 230, while the main picture averages about 80, so 200
    // separates the two sources clearly.
    const bool fromPreview = MeanLuma(thumb, 0, 0, thumb.Width, thumb.Height) > 200;
    EXPECT_EQ(fromPreview, c.PreviewUsed) << c.What;
}

// Each refused preview fails for one reason. 60 x 46 has nearly the photo's 4:3 shape but is below
// the target of 80, and 160 x 160 is large enough but square. The thumbnail is 80 x 60 in all
// three cases, because the fallback uses the main picture.
INSTANTIATE_TEST_SUITE_P(Previews, EmbeddedPreviewTest,
                         ::testing::Values(PreviewCase{"a large enough preview", 160, 120, true},
                                           PreviewCase{"a preview smaller than the target", 60, 46, false},
                                           PreviewCase{"a preview of another shape", 160, 160, false}));

TEST(ThumbnailTest, CameraPhotoPreviewShowsTheFrameUpright) {
    const auto thumb = Decode(MakeJpegThumbnail(EncodeCameraJpeg(TestFrame(640, 360).Planes()), 80).value());
    EXPECT_EQ(thumb.Width, 80);
    EXPECT_EQ(thumb.Height, 45);
    EXPECT_EQ(BrightCorner(thumb), Corner::TopLeft);
}

TEST(ThumbnailTest, CameraPhotoTurnedBySavedTagKeepsTheTurnedShape) {
    // The camera JPEG carries a preview of its own, and the tag has to turn the thumbnail
    // whichever of the two pictures it is made from.
    const auto saved = WriteJpegOrientation(EncodeCameraJpeg(TestFrame(640, 360).Planes()), 6);
    const auto thumb = Decode(MakeJpegThumbnail(saved, 80).value());
    EXPECT_EQ(thumb.Width, 45);
    EXPECT_EQ(thumb.Height, 80);
    EXPECT_EQ(BrightCorner(thumb), Corner::TopRight);
}

struct FrameCase {
    int Degrees;
    bool Turned;
    Corner BrightCornerAfter;
};

class FrameThumbnailTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameThumbnailTest, IsTurnedClockwise) {
    const auto& c = GetParam();
    // The frame is raw and has no tag, so the rotation is passed in. 320 x 180 scales to 80 x 45,
    // and a quarter turn makes that 45 x 80.
    const auto thumb = Decode(MakeFrameThumbnail(TestFrame(320, 180).Planes(), c.Degrees, 80));
    EXPECT_EQ(thumb.Width, c.Turned ? 45 : 80);
    EXPECT_EQ(thumb.Height, c.Turned ? 80 : 45);
    EXPECT_EQ(BrightCorner(thumb), c.BrightCornerAfter);
}

INSTANTIATE_TEST_SUITE_P(Rotations, FrameThumbnailTest,
                         ::testing::Values(FrameCase{0, false, Corner::TopLeft},
                                           FrameCase{90, true, Corner::TopRight},
                                           FrameCase{180, false, Corner::BottomRight},
                                           FrameCase{270, true, Corner::BottomLeft}));

TEST(FrameThumbnailTest, RefusesRotationsThatAreNotQuarterTurnsAndBadEdges) {
    const TestFrame frame(64, 48);
    // Each call has one bad value: an angle of 45 degrees, a target edge of 0, and then a frame
    // without width.
    EXPECT_THROW(MakeFrameThumbnail(frame.Planes(), 45, 80), foundation::PlatformError);
    EXPECT_THROW(MakeFrameThumbnail(frame.Planes(), 0, 0), foundation::PlatformError);
    YuvPlanes empty = frame.Planes();
    empty.Width = 0;
    EXPECT_THROW(MakeFrameThumbnail(empty, 0, 80), foundation::PlatformError);
}

TEST(JpegEnd, IsFoundPastTheImageWhateverFollowsAndHoweverTheDataArrives) {
    // Start, a segment whose content looks like an end, a scan with a stuffed byte and a
    // restart marker, the end, then a tail that holds another end.
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD9,
                                       0xFF, 0xDA, 0x00, 0x03, 0x01, 0x12, 0xFF, 0x00, 0x34, 0xFF,
                                       0xD3, 0x56, 0xFF, 0xFF, 0xD9, 0xAA, 0xFF, 0xD9, 0xBB};
    // The first segment's length of 6 covers indexes 4 to 9, so the two FF D9 pairs in it are
    // content. The scan starts at index 10; FF 00 and FF D3 belong to it, index 22 is a fill byte,
    // and the end marker takes 23 and 24.
    const size_t end = 25; // just past the first end-of-image after the scan
    // Pieces of one byte split each marker from its code, which the finder has to handle across
    // calls.
    for (size_t piece : {size_t{1}, size_t{3}, jpeg.size()}) {
        // A finder keeps state between calls, so each piece size needs a fresh one.
        JpegEndFinder finder;
        std::optional<size_t> found;
        for (size_t have = std::min(piece, jpeg.size()); !found; have = std::min(have + piece, jpeg.size())) {
            // The finder is given all the data so far from its first byte, not just the new piece.
            found = finder.Find(std::span<const uint8_t>(jpeg.data(), have));
            // The length stops growing at the full size, so without this exit a finder that finds
            // nothing would keep the loop running forever.
            if (have == jpeg.size()) {
                break;
            }
        }
        EXPECT_EQ(found, end) << "pieces of " << piece;
    }
    JpegEndFinder notJpeg;
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(notJpeg.Find(text));
    // Broken separates data that is no JPEG from a JPEG that has not fully arrived, since Find
    // returns nothing for both.
    EXPECT_TRUE(notJpeg.Broken());
    JpegEndFinder cut;
    // The first 20 bytes stop after the FF of the restart marker, so the finder must wait for more
    // instead of giving up.
    EXPECT_FALSE(cut.Find(std::span<const uint8_t>(jpeg.data(), 20)));
    EXPECT_FALSE(cut.Broken());
}

TEST(JpegEnd, AWholeEncodedPhotoEndsAtItsLastByte) {
    std::vector<uint8_t> photo = EncodeJpeg(TestFrame(64, 48).Planes());
    const size_t size = photo.size();
    // Bytes that follow the photo must not move the end that is found.
    photo.insert(photo.end(), 1000, 0x55);
    JpegEndFinder finder;
    EXPECT_EQ(finder.Find(photo), size);
}

} // namespace
} // namespace vek::imaging
