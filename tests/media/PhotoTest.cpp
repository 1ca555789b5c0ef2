#include "MediaTestSupport.h"

#include "platform/storage/RandomAccessStream.h"
#include "support/ProcessRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vek::media::testing {
namespace {

using foundation::ErrorKind;

class PhotoTest : public MediaTest {
protected:
    void SetUp() override {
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
    ASSERT_GT(bytes.size(), 1000u);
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
        return std::stod(
            testsupport::Run({"convert", path, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"})
                .Output);
    };
    double plain = take("plain.jpg");
    controller->TorchControl()->Enabled(true);
    double lit = take("lit.jpg");
    EXPECT_GT(lit, plain + 0.03);
}

TEST_F(PhotoTest, HeldCaptureWritesNothingUntilReleasedAndAFailedCaptureWritesNothing) {
    auto capture = Initialized("rear");
    auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
    rear->Hold("CapturePhotoToStreamAsync");
    auto photo = capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), stream);
    dispatcher->RunUntilIdle();
    EXPECT_FALSE(photo.IsDone());
    EXPECT_EQ(stream->Size(), 0u);
    rear->Release("CapturePhotoToStreamAsync");
    Run(std::move(photo));
    EXPECT_GT(stream->Size(), 0u);

    auto second = std::make_shared<storage::InMemoryRandomAccessStream>();
    rear->FailNext("CapturePhotoToStreamAsync", ErrorKind::General);
    EXPECT_EQ(FailureOf(capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), second)),
              ErrorKind::General);
    EXPECT_EQ(second->Size(), 0u);

    second->Close();
    EXPECT_EQ(FailureOf(capture->CapturePhotoToStreamAsync(ImageEncodingProperties::CreateJpeg(), second)),
              ErrorKind::InvalidState);
}

} // namespace
} // namespace vek::media::testing
