/*
 * Checks that DecodeFirstVideoFrame returns either a complete I420 picture with its clockwise turn
 * or no value. Inputs come from three sources: recordings made by the Record helper, videos that
 * ffmpeg generates in other formats, and recordings whose bytes are cut or overwritten. Record
 * finishes the file before returning its path, so tests can read or damage the bytes straight
 * away. Bad input is expected to give an empty optional, not an exception.
 */
#include "CodecTestSupport.h"

#include "platform/media/codec/Mp4Recorder.h"
#include "platform/media/codec/VideoFrameDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace vek::media {
namespace {

using testing::MakeFrame;
using testing::ScratchFolder;

std::string Record(const ScratchFolder& folder, const std::string& name, int width, int height, int frames,
                   int rotation) {
    std::string path = folder.File(name);
    auto recorder = Mp4Recorder::Open({path, width, height, 30, rotation});
    for (int index = 0; index < frames; ++index) {
        recorder->PushFrame(MakeFrame(width, height, index));
        // Waits for each frame to be counted before pushing the next, so the queue cannot
        // overflow. Dropped frames count as well, which keeps a lost frame from hanging the
        // helper; it does not check that all were written.
        while (recorder->FramesWritten() + recorder->FramesDropped() < index + 1) {
            std::this_thread::yield();
        }
    }
    recorder->Finish();
    return path;
}

TEST(VideoFrameDecoderTest, FirstFrameOfARecordingHasItsSizeTurnAndPicture) {
    ScratchFolder folder;
    std::string path = Record(folder, "video.mp4", 1280, 720, 3, 270);
    auto first = DecodeFirstVideoFrame(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Frame->Width, 1280);
    EXPECT_EQ(first->Frame->Height, 720);
    EXPECT_EQ(first->RotationDegrees, 270);
    // The first picture, not a later one: the bright square of frame 0 starts at the left edge.
    const hardware::VideoFrame& frame = *first->Frame;
    // Row 250, ten rows below a third of the height, crosses the square.
    int squareRow = 720 / 3 + 10;
    // The luma plane is indexed as row * width + column, without padding between rows: 250 * 1280
    // + 20 = 320020. Column 640 in the same row lies outside the square and must be darker.
    EXPECT_GT(frame.Y()[static_cast<size_t>(squareRow) * 1280 + 20], 200);
    EXPECT_LT(frame.Y()[static_cast<size_t>(squareRow) * 1280 + 640], 200);
}

TEST(VideoFrameDecoderTest, OtherPixelFormatsAndOddSizesBecomeEvenSizedI420) {
    ScratchFolder folder;
    std::string path = folder.File("odd.mp4");
    ASSERT_EQ(
        testing::Run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-t",
                      "0.2", "-vf", "scale=321:241", "-pix_fmt", "yuv444p", "-c:v", "libx264", "-y", path})
            .ExitCode,
        0);
    auto first = DecodeFirstVideoFrame(path);
    ASSERT_TRUE(first.has_value());
    // I420 stores one chroma sample for each 2x2 block, so odd sizes are rounded up: 321x241
    // becomes 322x242.
    EXPECT_EQ(first->Frame->Width, 322);
    EXPECT_EQ(first->Frame->Height, 242);
    // 77924 luma bytes plus two chroma planes of 19481 each make 116886.
    EXPECT_EQ(first->Frame->Data.size(), size_t{322} * 242 * 3 / 2);
    EXPECT_EQ(first->RotationDegrees, 0);
}

TEST(VideoFrameDecoderTest, PicturesWiderThanTheLimitAreRefused) {
    ScratchFolder folder;
    std::string path = folder.File("wide.mp4");
    // The height is small and both sizes are even, in a plain 4:2:0 format, so the width is what
    // remains to be refused.
    ASSERT_EQ(testing::Run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=size=8194x64:rate=30", "-t",
                            "0.1", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-y", path})
                  .ExitCode,
              0);
    EXPECT_FALSE(DecodeFirstVideoFrame(path).has_value());
}

TEST(VideoFrameDecoderTest, FilesThatAreNotReadableVideoGiveNothing) {
    ScratchFolder folder;
    std::string recording = Record(folder, "good.mp4", 160, 96, 10, 360);
    std::vector<uint8_t> bytes = testing::ReadBytes(recording);
    // Both 200 byte cuts below rely on this size, and it leaves at least half of the recording out
    // of them.
    ASSERT_GT(bytes.size(), 400u);

    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(64 * 1024);
    for (uint8_t& byte : noise) {
        byte = static_cast<uint8_t>(random());
    }
    // The header and the start of the first fragment's box, but not its picture.
    std::vector<uint8_t> headerOnly(bytes.begin(), bytes.begin() + 200);
    // A valid header followed by garbage where the pictures should be.
    std::vector<uint8_t> garbledPictures(bytes.begin(), bytes.begin() + 200);
    garbledPictures.insert(garbledPictures.end(), noise.begin(), noise.end());
    std::string text = "this is not a video\n";

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty.mp4", {}},
        {"truncated.mp4", headerOnly},
        {"random.mp4", noise},
        {"garbled.mp4", garbledPictures},
        {"text.mp4", std::vector<uint8_t>(text.begin(), text.end())},
    };
    for (const auto& [name, content] : cases) {
        std::string path = folder.File(name);
        testing::WriteBytes(path, content);
        EXPECT_FALSE(DecodeFirstVideoFrame(path).has_value()) << name;
    }
    EXPECT_FALSE(DecodeFirstVideoFrame(folder.File("missing.mp4")).has_value());
    EXPECT_FALSE(DecodeFirstVideoFrame(folder.File("")).has_value()); // a folder
}

TEST(VideoFrameDecoderTest, RecordingCutOffMidwayStillGivesItsFirstFrame) {
    ScratchFolder folder;
    std::string recording = Record(folder, "good.mp4", 160, 96, 30, 90);
    std::vector<uint8_t> bytes = testing::ReadBytes(recording);
    std::string path = folder.File("cut.mp4");
    // Half a file is enough only because the header and the first pictures come early in a
    // recording. The turn must be found in that half too.
    testing::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    auto first = DecodeFirstVideoFrame(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Frame->Width, 160);
    EXPECT_EQ(first->RotationDegrees, 90);
}

TEST(VideoFrameDecoderTest, DamagedRecordingsGiveAWholeFrameOrNothing) {
    ScratchFolder folder;
    std::vector<uint8_t> bytes = testing::ReadBytes(Record(folder, "good.mp4", 160, 96, 10, 90));
    std::string path = folder.File("damaged.mp4");
    std::mt19937 random(11);
    // The seed is fixed here as well, so a failing round comes back with the same damage.
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> damaged = bytes;
        // Odd rounds hit the header boxes, even rounds anywhere; every fifth is also cut short.
        size_t span = round % 2 != 0 ? std::min<size_t>(600, damaged.size()) : damaged.size();
        // Overwrites 1 to 16 bytes; `flips` is drawn once, before the loop starts. A position can
        // be hit twice or receive the value it already had.
        for (int flip = 0, flips = 1 + static_cast<int>(random() % 16); flip < flips; ++flip) {
            damaged[random() % span] = static_cast<uint8_t>(random());
        }
        // Cuts 12 of the 60 rounds, to any length from 0 to one byte less than the whole.
        if (round % 5 == 0) {
            damaged.resize(random() % damaged.size());
        }
        testing::WriteBytes(path, damaged);
        std::optional<DecodedVideoFrame> first = DecodeFirstVideoFrame(path);
        // Both outcomes pass, since some damage leaves the first frame decodable. A returned frame
        // must agree with itself, as 160x96 does with 23040 bytes, but its picture is not
        // compared.
        if (first.has_value()) {
            const hardware::VideoFrame& frame = *first->Frame;
            EXPECT_GT(frame.Width, 0);
            EXPECT_EQ(frame.Width % 2, 0);
            EXPECT_EQ(frame.Data.size(), static_cast<size_t>(frame.Width) * frame.Height * 3 / 2);
            EXPECT_EQ(first->RotationDegrees % 90, 0);
        }
    }
}

} // namespace
} // namespace vek::media
