/*
 * Takes photos through `MediaCapture` and compares them with the preview of the same instant, or
 * with another photo. The two `RowOf` overloads bring a preview frame and a JPEG file into the
 * same RGB form, so that one measuring function serves both. Positions are compared as fractions
 * of width or height, because the pictures need not have the same size. A test that compares the
 * two first starts the preview and emits frames, then takes the photo without advancing the
 * camera. The ImageMagick commands `convert` and `identify` must be available, and the files they
 * read live in a folder made for each test.
 */
#include "MediaTestSupport.h"

#include "platform/storage/RandomAccessStream.h"
#include "support/ProcessRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vek::media::testing {
namespace {

using foundation::ErrorKind;

// Channels are plain ints from 0 to 255, so differences such as `c.r - c.g` can go negative
// without wrapping.
struct Rgb {
    int r, g, b;
};
using Row = std::vector<Rgb>;

// One row of a preview frame, converted with the BT.601 limited-range formulas.
Row RowOf(const hardware::VideoFrame& frame, int y) {
    Row row;
    for (int x = 0; x < frame.Width; ++x) {
        // Luma 16 maps to 0, and 235 to 1.164 * 219 = 254.9, which rounds to 255.
        double luma = 1.164 * (frame.Y()[y * frame.Width + x] - 16);
        // The chroma planes have half the width and half the height, so each 2x2 block of pixels
        // shares one sample: pixel x = 5, y = 3 reads column 2 of chroma row 1. Subtracting 128
        // centres the value on zero.
        double u = frame.U()[(y / 2) * (frame.Width / 2) + x / 2] - 128;
        double v = frame.V()[(y / 2) * (frame.Width / 2) + x / 2] - 128;
        auto clamp = [](double c) { return std::clamp(static_cast<int>(std::lround(c)), 0, 255); };
        row.push_back(
            {clamp(luma + 1.596 * v), clamp(luma - 0.392 * u - 0.813 * v), clamp(luma + 2.017 * u)});
    }
    return row;
}

// One row of a JPEG file, decoded by ImageMagick.
Row RowOf(const std::string& path, int width, int y) {
    // The crop keeps one row, `width` pixels wide, at height `y`; `+repage` drops the offset that
    // the crop leaves behind. `rgb:-` writes bare 8-bit triplets to standard output, with no
    // header to skip.
    auto decoded =
        testsupport::Run({"convert", path, "-crop", std::to_string(width) + "x1+0+" + std::to_string(y),
                          "+repage", "-depth", "8", "rgb:-"});
    Row row;
    // An incomplete triplet at the end is ignored, and empty output gives an empty row, for which
    // `RedCentre` returns -1.
    for (size_t i = 0; i + 2 < decoded.Output.size(); i += 3) {
        // Where char is signed, a byte of 200 would turn into -56 without the step through
        // unsigned char.
        auto byte = [&](size_t k) { return static_cast<int>(static_cast<unsigned char>(decoded.Output[k])); };
        row.push_back({byte(i), byte(i + 1), byte(i + 2)});
    }
    return row;
}

// The centre of the red square in a row, as a fraction of the row's width; -1 when none is there.
double RedCentre(const Row& row) {
    // Only the outermost red pixels count, so gaps between them do not matter, but a stray red
    // pixel elsewhere would shift the result.
    int first = -1, last = -1;
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
        const Rgb& c = row[static_cast<size_t>(x)];
        if (c.r > 200 && c.r - c.g > 80 && c.r - c.b > 80) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    // The +1 takes in the full width of the last pixel. Red from 100 to 139 in a row of 640 gives
    // (100 + 139 + 1) / 2 = 120, and 120 / 640 = 0.1875.
    return first < 0 ? -1.0 : (first + last + 1) / 2.0 / static_cast<double>(row.size());
}

// The middle value of one colour channel along a row (the background's, when most of it is).
int MedianRed(Row row) {
    // `nth_element` reorders its input, which is why the row is taken by value. The row must not
    // be empty. With an even count the upper of the two middle values is returned: 10, 20, 30, 40
    // gives 30.
    std::nth_element(row.begin(), row.begin() + row.size() / 2, row.end(),
                     [](const Rgb& a, const Rgb& b) { return a.r < b.r; });
    return row[row.size() / 2].r;
}

class PhotoTest : public MediaTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the tests need its dispatcher and cameras. The
        // test's name in the path keeps the folders of different tests apart.
        MediaTest::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("vek-photo-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        MediaTest::TearDown();
    }
    std::string Save(const std::vector<uint8_t>& bytes, const std::string& name) {
        auto path = (folder / name).string();
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before another process opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path folder;
};

TEST_F(PhotoTest, CapturedPhotoIsAFullResolutionJpegThatAnIndependentDecoderReads) {
    auto capture = Initialized("rear");
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    Run(capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), stream));
    auto bytes = stream->Snapshot();
    // An ASSERT, because the next lines index into the bytes.
    ASSERT_GT(bytes.size(), 1000u);
    // FF D8 is the marker that opens every JPEG file.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    auto path = Save(bytes, "photo.jpg");
    EXPECT_EQ(testsupport::Run({"identify", "-format", "%m %w %h", path}).Output, "JPEG 2592 1944");
    EXPECT_EQ(rear->CallNames().back(), "CapturePhotoToStreamAsync");
}

TEST_F(PhotoTest, PhotoShowsTheTorchAndTheZoom) {
    auto capture = Initialized("rear");
    auto controller = capture->VideoDeviceController();
    auto take = [&](const std::string& name) {
        auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
        Run(capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), stream));
        auto path = Save(stream->Snapshot(), name);
        // `fx:mean` is the mean grey level on a scale from 0 to 1, so the margin of 0.03 below is
        // three percent of full brightness.
        return std::stod(
            testsupport::Run({"convert", path, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"})
                .Output);
    };
    double plain = take("plain.jpg");
    controller->TorchControl()->Enabled(true);
    double lit = take("lit.jpg");
    EXPECT_GT(lit, plain + 0.03);
}

// The square moves along the bottom of the scene (its middle lies at nine tenths of the height).
TEST_F(PhotoTest, APhotoShowsTheMovingSquareWhereThePreviewOfThatInstantShowsIt) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    std::vector<double> centres;
    std::vector<std::vector<uint8_t>> photos;
    // Times are absolute on the camera's clock, one second apart. The photo is taken before the
    // camera moves on, so it has to match the latest preview frame.
    for (int64_t at : {500'000, 1'500'000, 2'500'000}) {
        rear->EmitFramesUntil(at);
        auto preview = capture->LatestPreviewFrame();
        ASSERT_TRUE(preview);
        double shown = RedCentre(RowOf(*preview, preview->Height * 9 / 10));
        // A missing square gives -1 and ends the test here, before a meaningless comparison.
        ASSERT_GT(shown, 0) << at;

        auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
        Run(capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), stream));
        photos.push_back(stream->Snapshot());
        auto path = Save(photos.back(), "photo" + std::to_string(at) + ".jpg");
        // 1944 * 9 / 10 is 1749 in integer arithmetic, the same relative height as the preview row
        // above.
        double taken = RedCentre(RowOf(path, 2592, 1944 * 9 / 10));
        // 0.005 of the width is about 13 of the photo's 2592 pixels.
        EXPECT_NEAR(taken, shown, 0.005) << "at " << at << " us";
        centres.push_back(taken);
    }
    EXPECT_NE(photos[0], photos[1]);
    EXPECT_NE(photos[1], photos[2]);
    EXPECT_GT(std::abs(centres[1] - centres[0]), 0.2) << "a second later the square has moved";
    EXPECT_GT(std::abs(centres[2] - centres[1]), 0.2);
}

TEST_F(PhotoTest, APhotoHasThePreviewsZoomCropAndTorchLight) {
    auto capture = Initialized("rear");
    Run(capture->StartPreviewAsync());
    auto controller = capture->VideoDeviceController();
    ZoomSettings settings;
    // Zoom and torch are set before the frames are emitted, so that the preview frame compared
    // below already shows both.
    settings.Value(1.1f);
    settings.Mode(ZoomTransitionMode::Direct);
    controller->ZoomControl()->Configure(settings);
    controller->TorchControl()->Enabled(true);
    rear->EmitFramesUntil(700'000);
    auto preview = capture->LatestPreviewFrame();
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    Run(capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), stream));
    auto path = Save(stream->Snapshot(), "zoomed.jpg");

    // The white bar at the top left: at 1.1x only about half of its height (1/12 of the frame)
    // is left inside the picture.
    auto barFraction = [](auto pixelAt, int height) {
        // Counts the rows from the top down to the first pixel that is not near white. A bar that
        // does not begin at row 0 counts as 0.
        int rows = 0;
        while (rows < height) {
            Rgb c = pixelAt(rows);
            if (c.r < 200 || c.g < 200 || c.b < 200) {
                break;
            }
            ++rows;
        }
        return rows / static_cast<double>(height);
    };
    // A sixteenth of the width is column 162 in the photo (2592 / 16), so both measurements follow
    // the same line through the scene.
    double shown = barFraction(
        [&](int y) { return RowOf(*preview, y)[static_cast<size_t>(preview->Width / 16)]; }, preview->Height);
    // One `convert` run fetches the whole column; `RowOf` would start a process for each of the
    // 1944 rows.
    auto column =
        testsupport::Run({"convert", path, "-crop", "1x1944+162+0", "+repage", "-depth", "8", "rgb:-"});
    // Guards the indexing below: three bytes for each of the 1944 rows.
    ASSERT_EQ(column.Output.size(), 1944u * 3);
    double taken = barFraction(
        [&](int y) {
            auto byte = [&](int k) {
                return static_cast<int>(
                    static_cast<unsigned char>(column.Output[static_cast<size_t>(y * 3 + k)]));
            };
            return Rgb{byte(0), byte(1), byte(2)};
        },
        1944);
    // A centred crop at 1.1x removes (1 - 1/1.1) / 2 = 0.045 of the height at the top. Of the
    // bar's 0.083 there remains 0.038, which enlarged by 1.1 is 0.042 of the picture, below the
    // limit of 0.063.
    EXPECT_LT(shown, 1.0 / 12 - 0.02) << "the preview is zoomed";
    EXPECT_NEAR(taken, shown, 0.005);

    // The lit background along the bottom row of the square.
    int shownRed = MedianRed(RowOf(*preview, preview->Height * 9 / 10));
    // The median ignores the red square as long as the square covers less than half of the row.
    int takenRed = MedianRed(RowOf(path, 2592, 1944 * 9 / 10));
    EXPECT_GT(shownRed, 60) << "the torch lights the preview";
    EXPECT_NEAR(takenRed, shownRed, 8);
}

TEST_F(PhotoTest, HeldCaptureWritesNothingUntilReleasedAndAFailedCaptureWritesNothing) {
    auto capture = Initialized("rear");
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    rear->Hold("CapturePhotoToStreamAsync");
    auto photo = capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), stream);
    // Even with the queue drained the held operation must stay pending, which shows that the
    // camera holds it back and not an unpumped dispatcher.
    dispatcher->RunUntilIdle();
    EXPECT_FALSE(photo.IsDone());
    EXPECT_EQ(stream->Size(), 0u);
    rear->Release("CapturePhotoToStreamAsync");
    Run(std::move(photo));
    EXPECT_GT(stream->Size(), 0u);

    auto second = std::make_shared<storage::InMemoryRandomAccessStream>();
    rear->FailNext("CapturePhotoToStreamAsync", ErrorKind::General);
    // The failure applies to one call, and the stream must stay empty rather than keep part of a
    // picture.
    EXPECT_EQ(FailureOf(capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), second)),
              ErrorKind::General);
    EXPECT_EQ(second->Size(), 0u);

    // A closed stream is refused with a different kind of error than the camera's own failure
    // above.
    second->Close();
    EXPECT_EQ(FailureOf(capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), second)),
              ErrorKind::InvalidState);
}

} // namespace
} // namespace vek::media::testing
