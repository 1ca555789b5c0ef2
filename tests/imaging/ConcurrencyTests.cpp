// The codecs from several threads at once (the application's thread pool runs photo saves and
// thumbnails side by side): same results as on one thread, no data race.
#include "ImagingTestSupport.h"

#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/ImageDecoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/Thumbnailer.h"

#include <gtest/gtest.h>

#include <thread>

namespace vek::imaging {
namespace {

struct Results {
    std::vector<uint8_t> Photo;
    std::vector<uint8_t> Saved;
    std::vector<uint8_t> Thumbnail;
    std::vector<uint8_t> Decoded;
};

// Reads the frame and writes only to its own result, so threads can share one frame. A failed
// thumbnail or decode shows up as an empty vector.
Results Work(const testing::TestFrame& frame) {
    Results r;
    r.Photo = EncodeCameraJpeg(frame.Planes());
    r.Saved = WriteJpegOrientation(r.Photo, 6);
    r.Thumbnail = MakeJpegThumbnail(r.Saved, 80).value_or(std::vector<uint8_t>{});
    r.Decoded = DecodeJpegToRgba(EncodeJpeg(frame.Planes()), 100).value_or(DecodedImage{0, 0, {}}).Rgba;
    return r;
}

TEST(ImagingConcurrencyTest, ThreadsEncodingTaggingAndThumbnailingAtOnceGetTheSingleThreadResults) {
    const testing::TestFrame frame(320, 240);
    const Results expected = Work(frame);
    // If thumbnailing failed everywhere, the empty results would compare as equal; this check
    // rules that out.
    ASSERT_FALSE(expected.Thumbnail.empty());

    constexpr int kThreads = 4;
    // Sized before the threads start, so the elements do not move, and each thread writes only to
    // its own.
    std::vector<Results> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Repeating the work makes the threads overlap more; only the last round's result is
            // kept and compared.
            for (int round = 0; round < 3; ++round) {
                results[static_cast<size_t>(i)] = Work(frame);
            }
        });
    }
    for (auto& t : threads) {
        // The results may be read only after the join.
        t.join();
    }
    for (const auto& r : results) {
        EXPECT_EQ(r.Photo, expected.Photo);
        EXPECT_EQ(r.Saved, expected.Saved);
        EXPECT_EQ(r.Thumbnail, expected.Thumbnail);
        EXPECT_EQ(r.Decoded, expected.Decoded);
    }
}

} // namespace
} // namespace vek::imaging
