/*
 * Checks thumbnails for photos and videos from file to decoded pixels. Photos are real JPEGs
 * encoded from a synthetic frame; for videos an installed callback supplies the first frame, so
 * the video file's content is irrelevant. The results are decoded again to measure them. A file
 * that yields no picture gives a null thumbnail, while a file that has disappeared throws. The
 * decoder callback and the scale are global, so the fixture resets both after each test.
 */
#include "StorageTestSupport.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/ImageDecoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/storage/StorageFolder.h"
#include "platform/storage/VideoThumbnails.h"

namespace vek::storage::testing {
namespace {

// Builds a grey diagonal ramp: brightness is x + y wrapped at 256, and chroma 128 means no colour.
// Rows are written as packed, so the strides must equal width and width / 2; use even sizes.
std::shared_ptr<hardware::VideoFrame> GradientFrame(int width, int height) {
    auto frame = hardware::VideoFrame::Allocate(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            frame->Y()[y * width + x] = static_cast<uint8_t>((x + y) & 0xFF);
        }
    }
    std::fill(frame->U(), frame->U() + (width / 2) * (height / 2), uint8_t{128});
    std::fill(frame->V(), frame->V() + (width / 2) * (height / 2), uint8_t{128});
    return frame;
}

std::vector<uint8_t> Jpeg(int width, int height) {
    auto frame = GradientFrame(width, height);
    return imaging::EncodeJpeg(imaging::YuvPlanes{frame->Y(), frame->U(), frame->V(), width, height,
                                                  frame->StrideY(), frame->StrideUV()});
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Building the string from a range keeps zero bytes, which binary JPEG data contains.
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

class ThumbnailTest : public StorageTest {
protected:
    void TearDown() override {
        SetVideoFrameDecoder(nullptr);
        SetThumbnailScale(1.0);
        StorageTest::TearDown();
    }

    // Opens the folder and file afresh on each call, so a changed scale or decoder applies to the
    // next call. Returns null when the file has no thumbnail.
    std::shared_ptr<StorageItemThumbnail> ThumbnailOf(const std::string& name, uint32_t size = 80) {
        auto folder = WorkFolder();
        auto file = Await(folder->GetFileAsync(name));
        return Await(
            file->GetThumbnailAsync(ThumbnailMode::PicturesView, size, ThumbnailOptions::UseCurrentScale));
    }

    // The thumbnail's pixel size, read back through the decoder.
    static std::pair<int, int> SizeOf(const std::shared_ptr<StorageItemThumbnail>& thumbnail) {
        auto decoded = imaging::DecodeJpegToRgba(thumbnail->Snapshot());
        if (!decoded) {
            ADD_FAILURE() << "the thumbnail does not decode";
            // A size no test expects, so the caller's comparison fails too instead of reading a
            // missing image.
            return {0, 0};
        }
        return {decoded->Width, decoded->Height};
    }
};

TEST_F(ThumbnailTest, PhotoThumbnailHasTheRequestedEdgeTimesTheScaleAndStandsUpright) {
    WriteBytes(Work / "wide.jpg", Jpeg(640, 480));
    // EXIF orientation 6 means the picture must be turned a quarter to be upright, so 640 x 480 is
    // shown as 480 x 640.
    WriteBytes(Work / "turned.JPEG", imaging::WriteJpegOrientation(Jpeg(640, 480), 6));

    auto wide = ThumbnailOf("wide.jpg");
    ASSERT_NE(wide, nullptr);
    // The requested size bounds the longer edge: 640 becomes 80, and 480 * 80 / 640 gives 60.
    EXPECT_EQ(SizeOf(wide), std::make_pair(80, 60));
    EXPECT_EQ(wide->Position(), 0u);
    EXPECT_FALSE(wide->CanWrite());

    auto turned = ThumbnailOf("turned.JPEG");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(SizeOf(turned), std::make_pair(60, 80));

    SetThumbnailScale(2.0);
    // The scale multiplies the requested edge: 80 * 2 = 160, and the height follows as 120.
    EXPECT_EQ(SizeOf(ThumbnailOf("wide.jpg")), std::make_pair(160, 120));
}

TEST_F(ThumbnailTest, VideoThumbnailComesFromTheInstalledDecoderTurnedByItsRotation) {
    WriteText(Work / "VEKVideo_1.mp4", "not really a video");
    std::vector<std::string> asked;
    SetVideoFrameDecoder([&](const std::string& path) -> std::optional<VideoFirstFrame> {
        asked.push_back(path);
        // A turn of -270 degrees equals +90, so negative angles must be normalised. The 320 x 240
        // frame shrinks to 80 x 60 and, once turned, measures 60 x 80.
        return VideoFirstFrame{GradientFrame(320, 240), -270};
    });

    auto thumbnail = ThumbnailOf("VEKVideo_1.mp4");

    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(SizeOf(thumbnail), std::make_pair(60, 80));
    // The decoder gets the full path and is asked exactly once per thumbnail.
    EXPECT_EQ(asked, std::vector<std::string>{(Work / "VEKVideo_1.mp4").string()});
}

TEST_F(ThumbnailTest, NoThumbnailWithoutADecoderOrAUsableFrame) {
    WriteText(Work / "clip.mp4", "x");
    EXPECT_EQ(ThumbnailOf("clip.mp4"), nullptr);

    SetVideoFrameDecoder([](const std::string&) -> std::optional<VideoFirstFrame> { return std::nullopt; });
    EXPECT_EQ(ThumbnailOf("clip.mp4"), nullptr);

    auto shortData = std::make_shared<hardware::VideoFrame>();
    shortData->Width = 64;
    shortData->Height = 64;
    // A 64 x 64 frame with quarter-size chroma planes needs 4096 + 2 * 1024 = 6144 bytes. With
    // only 100 present, the size must be checked before the planes are read.
    shortData->Data.resize(100);
    for (hardware::VideoFramePtr frame : {hardware::VideoFramePtr{}, hardware::VideoFramePtr{shortData}}) {
        SetVideoFrameDecoder([frame](const std::string&) {
            return std::optional(VideoFirstFrame{frame, 0});
        });
        EXPECT_EQ(ThumbnailOf("clip.mp4"), nullptr);
    }
}

TEST_F(ThumbnailTest, BadOrForeignFilesGiveNoThumbnail) {
    std::vector<uint8_t> good = Jpeg(320, 240);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 3));
    std::vector<uint8_t> huge = good;
    // Finds the baseline frame header, where height sits at offsets 5 and 6 after the marker and
    // width at 7 and 8, high byte first; 0xEA60 is 60000. The loop bound keeps offset 8 inside the
    // data. The file stays small while claiming 3.6 billion pixels, so it must be refused by its
    // stated size.
    for (size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) { // the frame header: claim 60000 x 60000
            huge[i + 5] = huge[i + 7] = 0xEA;
            huge[i + 6] = huge[i + 8] = 0x60;
            break;
        }
    }
    WriteBytes(Work / "empty.jpg", {});
    WriteBytes(Work / "truncated.jpg", truncated);
    WriteBytes(Work / "huge.jpg", huge);
    WriteText(Work / "text.jpg", "this is not an image at all");
    // These are valid JPEG bytes, so the null result comes from the file's extension, not from its
    // content.
    WriteBytes(Work / "photo.png", good);
    WriteText(Work / "notes.txt", "x");

    for (auto name : {"empty.jpg", "huge.jpg", "text.jpg", "photo.png", "notes.txt"}) {
        EXPECT_EQ(ThumbnailOf(name), nullptr) << name;
    }
    // A truncated photo may still give a (partly grey) picture; it must not fail.
    auto partial = ThumbnailOf("truncated.jpg");
    if (partial != nullptr) {
        EXPECT_GT(partial->Size(), 0u);
    }
}

TEST_F(ThumbnailTest, MissingFileFails) {
    WriteBytes(Work / "gone.jpg", Jpeg(64, 64));
    auto folder = WorkFolder();
    // The file object has to be obtained while the file still exists; deleting it afterwards makes
    // the thumbnail request itself the step that fails.
    auto file = Await(folder->GetFileAsync("gone.jpg"));
    Await(file->DeleteAsync());
    EXPECT_THROW(
        Await(file->GetThumbnailAsync(ThumbnailMode::PicturesView, 80, ThumbnailOptions::UseCurrentScale)),
        foundation::PlatformError);
}

} // namespace
} // namespace vek::storage::testing
