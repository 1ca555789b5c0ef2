// The camera's JPEG encoding and the display decoder's choice of DCT scale.
#include "ImagingTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/ImageDecoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/JpegLayout.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

namespace vek::imaging {
namespace {

using testing::TestFrame;

TEST(JpegEncoderTest, EncodesThePlanesAtTheirSize) {
    const TestFrame frame(320, 240);
    const auto decoded = DecodeJpegToRgba(EncodeJpeg(frame.Planes(), 95));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->Width, 320);
    EXPECT_EQ(decoded->Height, 240);
    // Grey input stays grey, and the bright corner stays bright.
    const uint8_t* corner = &decoded->Rgba[(10 * 320 + 10) * 4];
    // Pixel (10, 10) lies well inside the bright block, which covers x below 106 and y below 80.
    // Luma 250 with neutral chroma gives 250 in all three channels, and the margin of 6 allows for
    // lossy coding.
    EXPECT_NEAR(corner[0], 250, 6);
    EXPECT_NEAR(corner[1], 250, 6);
    EXPECT_NEAR(corner[2], 250, 6);
}

TEST(JpegEncoderTest, CameraJpegStartsWithExifThatCarriesAPreview) {
    const auto jpeg = EncodeCameraJpeg(TestFrame(640, 360).Planes());
    ASSERT_GE(jpeg.size(), 10u);
    EXPECT_EQ(jpeg[2], 0xFF);
    EXPECT_EQ(jpeg[3], 0xE1) << "the EXIF segment follows the start-of-image marker";

    // Exiv2 reads the metadata back, so the encoder is checked by a parser that is independent of
    // it.
    auto opened = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
    std::unique_ptr<Exiv2::Image> image(opened.release());
    image->readMetadata();
    auto& exif = image->exifData();
    EXPECT_EQ(exif["Exif.Photo.PixelXDimension"].toLong(), 640);
    EXPECT_EQ(exif["Exif.Photo.PixelYDimension"].toLong(), 360);
    // The copy owns the preview's bytes and must outlive the span made from it below.
    const Exiv2::DataBuf preview = Exiv2::ExifThumbC(exif).copy();
    const auto decodedPreview = DecodeJpegToRgba(std::span<const uint8_t>(preview.pData_, preview.size_));
    ASSERT_TRUE(decodedPreview.has_value());
    // A quarter of 640 x 360, so the preview keeps the photo's shape.
    EXPECT_EQ(decodedPreview->Width, 160);
    EXPECT_EQ(decodedPreview->Height, 90);

    const auto main = DecodeJpegToRgba(jpeg);
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->Width, 640);
}

TEST(JpegEncoderTest, RefusesEmptyPlanes) {
    const TestFrame frame(16, 16);
    YuvPlanes planes = frame.Planes();
    // Each case breaks one thing in otherwise valid planes: first the missing luma pointer, then a
    // height of zero.
    planes.Y = nullptr;
    EXPECT_THROW(EncodeJpeg(planes), foundation::PlatformError);
    planes = frame.Planes();
    planes.Height = 0;
    EXPECT_THROW(EncodeCameraJpeg(planes), foundation::PlatformError);
}

TEST(ImageDecoderTest, PicksTheSmallestDctScaleKeepingTheEdge) {
    const auto jpeg = EncodeJpeg(TestFrame(640, 480).Planes());
    const struct {
        int MaxEdge, Width, Height;
    } cases[] = {{0, 640, 480}, {80, 80, 60}, {100, 160, 120}, {320, 320, 240}, {5000, 640, 480}};
    // An eighth of 640 is 80, which just meets an edge of 80 but is too small for 100, so that
    // case takes the next scale, 160 x 120. An edge of 0 sets no limit, and 5000 does not enlarge
    // the picture.
    for (const auto& c : cases) {
        const auto decoded = DecodeJpegToRgba(jpeg, c.MaxEdge);
        ASSERT_TRUE(decoded.has_value()) << c.MaxEdge;
        EXPECT_EQ(decoded->Width, c.Width) << c.MaxEdge;
        EXPECT_EQ(decoded->Height, c.Height) << c.MaxEdge;
        EXPECT_EQ(decoded->Rgba.size(), static_cast<size_t>(c.Width) * c.Height * 4);
    }
}

} // namespace
} // namespace vek::imaging
