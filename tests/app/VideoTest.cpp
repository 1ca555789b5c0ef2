// Starting and stopping recordings: names, starts that fail, and stops in every recording state.
#include "AppFixture.h"

#include <fstream>

using namespace VEK;
namespace ui = vek::ui;
namespace fs = std::filesystem;
using vek::foundation::ErrorKind;
using State = vek::media::LowLagMediaRecording::State;

namespace {
class Video : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        Launch();
        ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    }
    // The shutter's handler, also while the button is disabled.
    void Press() {
        auto button = Element("TakeButton");
        button->Click.Raise(button.get(), ui::RoutedEventArgs());
        Pump();
    }
    void Record() {
        Press();
        ASSERT_TRUE(Access().IsRecording());
        rear->EmitFramesUntil(rear->NowUs() + 200'000);
        Press();
        ASSERT_FALSE(Access().IsRecording());
    }
    void RecordLimit() {
        rear->RaiseRecordLimitationExceeded();
        Pump();
    }
};
} // namespace

TEST_F(Video, TheSameTwelveHourTimeGivesTheSameNameAndTheLaterFileAUniqueVariant) {
    now = {2017, 3, 5, 7, 15, 2};
    Record();
    now.Hour = 19;
    Record();
    Record();
    EXPECT_EQ(FilesIn(Videos()),
              (std::vector<std::string>{"VEKVideo_20170305071502 (2).mp4", "VEKVideo_20170305071502 (3).mp4",
                                        "VEKVideo_20170305071502.mp4"}));
    EXPECT_EQ(fs::path(Access().LastFileCreated()->Path()).filename(), "VEKVideo_20170305071502 (3).mp4");
}

TEST_F(Video, AStartWithoutCameraOrVideosFolderEndsQuietlyAndLeavesNoFile) {
    auto a = Access();
    a.VideosFolder() = nullptr;
    Press();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_TRUE(FilesIn(Videos()).empty());
    TearDown();
    SetUp(); // a fresh page, whose camera then fails
    auto b = Access();
    rear->RaiseFailed(1, "gone");
    Pump();
    Press();
    EXPECT_FALSE(b.IsRecording());
    EXPECT_FALSE(b.LastFileCreated());
    EXPECT_TRUE(FilesIn(Videos()).empty()) << "an empty file would pose as a video";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Video, APreparedRecordingWhoseStartFailsIsKeptAndALaterStopFinishesIt) {
    auto a = Access();
    rear->FailNext("StartRecordAsync", ErrorKind::General);
    Press();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_FALSE(a.LastFileCreated());
    ASSERT_TRUE(a.MediaRecording());
    EXPECT_EQ(a.MediaRecording()->CurrentState(), State::Prepared);

    RecordLimit(); // the record-limit stop does not look at the flag
    EXPECT_EQ(a.MediaRecording()->CurrentState(), State::Finished);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Video, StopsWithoutARecordingOrAfterOneOnlyClearTheFlag) {
    auto a = Access();
    RecordLimit(); // never recorded
    EXPECT_FALSE(a.IsRecording());
    EXPECT_FALSE(a.MediaRecording());

    Record();
    auto finished = a.MediaRecording();
    auto size = fs::file_size(a.LastFileCreated()->Path());
    RecordLimit(); // a second stop of the finished recording
    EXPECT_EQ(a.MediaRecording(), finished);
    EXPECT_EQ(finished->CurrentState(), State::Finished);
    EXPECT_EQ(fs::file_size(a.LastFileCreated()->Path()), size);
    EXPECT_TRUE(rear->IsPreviewing());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Video, TheStoredRotationIs360MinusTheCameraTurn) {
    // Upright phone, rear camera: the sensor lies a quarter turn off, so the camera is at 270.
    const struct {
        vek::hardware::SensorOrientation device;
        const char* stored;
    } table[] = {{vek::hardware::SensorOrientation::Rotated90, "360"},
                 {vek::hardware::SensorOrientation::Rotated180, "270"},
                 {vek::hardware::SensorOrientation::Rotated270, "180"},
                 {vek::hardware::SensorOrientation::NotRotated, "90"}};
    for (const auto& row : table) {
        Devices().SetSensorOrientation(row.device);
        Pump();
        now.Second += 1;
        Record();
        std::ifstream in(Access().LastFileCreated()->Path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(bytes.find(std::string("vek_rotation=") + row.stored), std::string::npos) << row.stored;
    }
}
