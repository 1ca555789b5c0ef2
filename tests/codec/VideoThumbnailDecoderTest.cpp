/*
 * Checks the video decoder that the codec library installs for the storage code, first by calling
 * it directly and then through MakeThumbnail. The tests are compiled only where the storage header
 * exists. The installed decoder is state that outlives a test, so both tests clear it again with
 * an empty one.
 */
#include "CodecTestSupport.h"

#include "platform/media/codec/Mp4Recorder.h"
#include "platform/media/CodecLibrary.h"

#include <gtest/gtest.h>

#if __has_include("platform/storage/VideoThumbnails.h")
#include "platform/storage/FolderHandle.h"
#include "platform/storage/Thumbnailer.h"
#include "platform/storage/VideoThumbnails.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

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

TEST(VideoThumbnailDecoderTest, AVideoInAFolderDeeperThanAnyPathStillHasAThumbnail) {
    testing::ScratchFolder scratch;
    std::string base = std::filesystem::path(scratch.File("x")).parent_path().string();
    const std::string component(200, 'd');
    // fds[0] is the scratch folder and each later entry is the folder one level deeper.
    std::vector<int> fds{open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    std::string path = base;
    // Each level adds 201 characters. Folders are made and opened relative to their parent's
    // descriptor, because the full path becomes too long for a system call.
    while (path.size() <= PATH_MAX) {
        ASSERT_EQ(mkdirat(fds.back(), component.c_str(), 0755), 0);
        fds.push_back(openat(fds.back(), component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(fds.back(), 0);
        path += "/" + component;
    }
    {
        // The last setting is the folder's descriptor, against which the bare file name is
        // resolved.
        auto recorder = Mp4Recorder::Open({"deep.mp4", 320, 240, 30, 90, fds.back()});
        recorder->PushFrameAndWait(testing::MakeFrame(320, 240, 0));
        recorder->Finish();
    }
    InstallVideoThumbnailDecoder();
    // The handle gets a duplicate to own, as the original descriptor is still needed for the
    // cleanup below.
    storage::FolderHandle folder(storage::UniqueFd(dup(fds.back())), path);
    auto thumbnail = storage::MakeThumbnail(folder, "deep.mp4", path + "/deep.mp4", 80);
    EXPECT_TRUE(thumbnail && !thumbnail->empty());
    storage::SetVideoFrameDecoder({});

    unlinkat(fds.back(), "deep.mp4", 0);
    // Goes from the deepest level up, since a folder can be removed only once it is empty.
    for (size_t level = fds.size() - 1; level > 0; --level) {
        close(fds[level]);
        unlinkat(fds[level - 1], component.c_str(), AT_REMOVEDIR);
    }
    close(fds[0]);
}

} // namespace
} // namespace vek::media
#endif
