// Malformed, truncated and oversized data: every decoding entry point answers with null or an
// error, never a crash, and refuses decompression bombs before it allocates.
#include "ImagingTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/ImageDecoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/Thumbnailer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace vek::imaging {
namespace {

using testing::Finish;
using testing::TestFrame;

// The valid baseline file that the damaged inputs below are made from, apart from the random, text
// and empty ones.
std::vector<uint8_t> SmallJpeg() {
    return EncodeJpeg(TestFrame(64, 48).Planes());
}

// Overwrites the frame header's size fields (baseline SOF0, as the encoder writes it).
std::vector<uint8_t> Claiming(int width, int height) {
    auto jpeg = SmallJpeg();
    // The search starts behind the two-byte start marker, and the bound keeps the writes up to i +
    // 8 inside the file. Without a match the file comes back unchanged.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // Behind the marker come two length bytes and one precision byte, then height and
            // width, each with the high byte first. 60000 is 0xEA60 and is written as EA 60; a
            // value above 65535 would lose its upper bits.
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

std::vector<uint8_t> Random(size_t size, bool withJpegStart) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    // A valid start leads the parser past its first check and into the random bytes. The size must
    // be at least 3 here.
    if (withJpegStart) {
        bytes[0] = 0xFF;
        bytes[1] = 0xD8;
        bytes[2] = 0xFF;
    }
    return bytes;
}

std::vector<uint8_t> Prefix(size_t size) {
    auto jpeg = SmallJpeg();
    // Without the minimum, a size beyond the file would pad it with zeros instead of returning it
    // whole.
    jpeg.resize(std::min(size, jpeg.size()));
    return jpeg;
}

// Puts a complete segment, with its marker and length, directly behind the two-byte start marker.
// The picture data stays as it was, so the photo itself is still decodable.
std::vector<uint8_t> WithExif(std::vector<uint8_t> app1) {
    auto jpeg = SmallJpeg();
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

// Either stands for input on which giving up and decoding what is there are both acceptable; such
// a case still has to pass the checks on the error kind and the buffer size.
enum class Verdict { Refused, Decodes, Either };

struct BadInput {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    // A function, so the bytes are built while the test runs and not while the cases are listed.
    std::function<std::vector<uint8_t>()> Make;
    Verdict Expect;
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, GivesNullOrAnErrorAndNeverCrashes) {
    const auto& c = GetParam();
    const auto bytes = c.Make();

    // These two calls report bad data through an empty result. They stand outside the try block,
    // so an exception from either one fails the test.
    const auto thumbnail = MakeJpegThumbnail(bytes, 80);
    const auto decoded = DecodeJpegToRgba(bytes);
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    stream->Write(bytes);
    bool decoderMade = false;
    try {
        // Finish runs the task to its end and rethrows its error. Another exception type than
        // PlatformError is not caught here and fails the test.
        Finish(BitmapDecoder::CreateAsync(stream));
        decoderMade = true;
    } catch (const foundation::PlatformError& error) {
        EXPECT_EQ(error.Kind(), foundation::ErrorKind::InvalidArgument) << error.what();
    }

    if (c.Expect == Verdict::Refused) {
        EXPECT_FALSE(thumbnail.has_value());
        EXPECT_FALSE(decoded.has_value());
        EXPECT_FALSE(decoderMade);
    } else if (c.Expect == Verdict::Decodes) {
        EXPECT_TRUE(thumbnail.has_value());
        EXPECT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoderMade);
    }
    if (decoded) {
        // Four bytes per pixel, widened before the multiplication so that it cannot overflow an
        // int: 64 x 48 gives 12288.
        EXPECT_EQ(decoded->Rgba.size(), static_cast<size_t>(decoded->Width) * decoded->Height * 4);
    }
}

// The 9000 x 9000 claim is refused here because so few bytes cannot plausibly hold that picture;
// behind 30000 bytes of comments the same claim decodes at a reduced scale further down. In the
// last case the preview starts like a JPEG but is noise, so the thumbnail has to come from the
// main picture.
INSTANTIATE_TEST_SUITE_P(
    Files, BadInputTest,
    ::testing::Values(
        BadInput{"Empty", [] { return std::vector<uint8_t>{}; }, Verdict::Refused},
        BadInput{"Text",
                 [] {
                     return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'};
                 },
                 Verdict::Refused},
        BadInput{"RandomBytes", [] { return Random(4096, false); }, Verdict::Refused},
        BadInput{"RandomBytesAfterAJpegStart", [] { return Random(4096, true); }, Verdict::Refused},
        BadInput{"OnlyTheStartMarker", [] { return Prefix(2); }, Verdict::Refused},
        BadInput{"TruncatedInTheHeader", [] { return Prefix(120); }, Verdict::Refused},
        BadInput{"TruncatedInTheImageData", [] { return Prefix(SmallJpeg().size() / 2); }, Verdict::Either},
        BadInput{"Claiming60000x60000", [] { return Claiming(60000, 60000); }, Verdict::Refused},
        BadInput{"Claiming65535Wide", [] { return Claiming(65535, 16); }, Verdict::Refused},
        BadInput{"Claiming9000x9000FromAFewBytes", [] { return Claiming(9000, 9000); }, Verdict::Refused},
        BadInput{"ClaimingZeroHeight", [] { return Claiming(64, 0); }, Verdict::Refused},
        BadInput{"GarbageExif",
                 [] {
                     // The segment length 0x0010 is correct: 2 length bytes, 6 of Exif header and
                     // 8 of TIFF header. What is wrong is the offset of the first directory,
                     // 0xFFFFFFFF, which points far outside the segment.
                     return WithExif({0xFF, 0xE1, 0x00, 0x10, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xFF,
                                      0xFF, 0xFF, 0xFF});
                 },
                 Verdict::Decodes},
        BadInput{"ExifPreviewThatIsNotAnImage",
                 [] { return WithExif(BuildExifApp1(64, 48, Random(500, true))); }, Verdict::Decodes}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.Name); });

// A frame header of `marker` claiming width x height, with comment segments in front so that the
// file is large enough for the claim to pass the size plausibility check.
std::vector<uint8_t> PaddedClaim(uint8_t marker, int width, int height, size_t padding) {
    auto jpeg = Claiming(width, height);
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // Only the marker changes, the scan behind it stays baseline. That is enough for a
            // file that must be refused before its scan is decoded.
            jpeg[i + 1] = marker;
            break;
        }
    }
    std::vector<uint8_t> comments;
    while (padding > 0) {
        // A segment's 16-bit length counts its own two bytes, which leaves room for 65533 bytes of
        // content, so 60000 fits. A padding of 30000 makes one segment with the length 30002,
        // written as 75 32.
        const size_t chunk = std::min<size_t>(padding, 60000);
        comments.insert(comments.end(), {0xFF, 0xFE, static_cast<uint8_t>((chunk + 2) >> 8),
                                         static_cast<uint8_t>(chunk + 2)});
        comments.insert(comments.end(), chunk, uint8_t('x'));
        padding -= chunk;
    }
    jpeg.insert(jpeg.begin() + 2, comments.begin(), comments.end());
    return jpeg;
}

TEST(DecodingLimitsTest, ProgressiveFileNeedingTooMuchDecodingMemoryIsRefusedBeforeDecoding) {
    // 9500 x 9500 in 4:2:0 is within the pixel limit, but a progressive decode of it would hold
    // about 270 MB of coefficients, even for a thumbnail.
    const auto progressive = PaddedClaim(0xC2, 9500, 9500, 30000);
    std::string message;
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    stream->Write(progressive);
    EXPECT_EQ(testing::FailureKind(BitmapDecoder::CreateAsync(stream), &message),
              foundation::ErrorKind::InvalidArgument);
    // The message must speak of memory, which shows that this limit refused the file and not one
    // of the other checks.
    EXPECT_NE(message.find("memory"), std::string::npos) << message;
    EXPECT_FALSE(MakeJpegThumbnail(progressive, 80).has_value());
    EXPECT_FALSE(DecodeJpegToRgba(progressive, 80).has_value());
}

TEST(DecodingLimitsTest, FullSizeDecodeBeyondTheOutputLimitIsRefusedWhileAScaledOneWorks) {
    // A baseline 9000 x 9000 claim: 324 MB as RGBA is over the limit, its 1/8 scale is not.
    const auto baseline = PaddedClaim(0xC0, 9000, 9000, 30000);
    EXPECT_FALSE(DecodeJpegToRgba(baseline).has_value());
    // The scan holds only the data of a 64 x 48 picture, so the size is checked and not the
    // content. 9000 / 8 is 1125, still above the wanted edge of 100.
    const auto scaled = DecodeJpegToRgba(baseline, 100);
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->Width, 1125);
}

} // namespace
} // namespace vek::imaging
