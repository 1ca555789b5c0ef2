#include "CodecTestSupport.h"

#include "platform/media/codec/Mp4Recorder.h"
#include "platform/media/codec/VideoThumbnailDecoder.h"

#include <gtest/gtest.h>

#if __has_include("platform/storage/VideoThumbnails.h")
#include "platform/storage/VideoThumbnails.h"

namespace vek::media {
namespace {

TEST(VideoThumbnailDecoderTest, InstalledDecoderGivesStorageTheFirstFrameAndItsTurn) {
    testing::ScratchFolder folder;
    std::string path = folder.File("video.mp4");
    auto recorder = Mp4Recorder::Open({path, 320, 240, 30, 90});
    recorder->PushFrame(testing::MakeFrame(320, 240, 0));
    recorder->Finish();

    InstallVideoThumbnailDecoder();
    storage::VideoFrameDecoder decoder = storage::GetVideoFrameDecoder();
    ASSERT_TRUE(decoder);
    std::optional<storage::VideoFirstFrame> first = decoder(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Frame->Width, 320);
    EXPECT_EQ(first->Frame->Height, 240);
    EXPECT_EQ(first->RotationDegrees, 90);
    EXPECT_FALSE(decoder(folder.File("missing.mp4")).has_value());
    storage::SetVideoFrameDecoder({});
}

} // namespace
} // namespace vek::media
#endif
