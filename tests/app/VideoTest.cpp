// Starting and stopping recordings: names, starts that fail, and stops in every recording state.
#include "AppFixture.h"

#include "platform/media/CodecLibrary.h"
#include "platform/ui/BitmapImage.h"
#include "support/ProcessRun.h"

#include <nlohmann/json.hpp>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

using namespace VEK;
namespace ui = vek::ui;
namespace fs = std::filesystem;
using vek::foundation::ErrorKind;
using State = vek::media::LowLagMediaRecording::State;

namespace {
// ffprobe's view of a video file's first video stream: frames decoded and the display matrix.
struct Probed {
    bool Readable = false;
    int64_t Frames = 0;
    bool HasMatrix = false;
    int Rotation = 0; // counter-clockwise degrees
};
// Returns a default Probed, with Readable false and no frames, when ffprobe exits with an error,
// prints no usable JSON or lists no video stream. A caller that must tell a broken file from one
// without frames therefore checks Readable first.
Probed Probe(const std::string& path) {
    auto run =
        vek::testsupport::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                               "-show_streams", "-show_entries", "stream_side_data", "-of", "json", path});
    Probed probed;
    // With exceptions turned off, malformed output gives a discarded value, which the check below
    // catches, instead of a throw that would end the test.
    auto report = nlohmann::json::parse(run.Output, nullptr, false);
    if (run.ExitCode != 0 || report.is_discarded() ||
        report.value("streams", nlohmann::json::array()).empty()) {
        return probed;
    }
    const auto& stream = report["streams"][0];
    probed.Readable = true;
    probed.Frames = std::stoll(stream.value("nb_read_frames", "0"));
    for (const auto& side : stream.value("side_data_list", nlohmann::json::array())) {
        if (side.value("side_data_type", "") == "Display Matrix") {
            probed.HasMatrix = true;
            probed.Rotation = side.value("rotation", 0);
        }
    }
    return probed;
}

// Starts each test on a launched page already switched to video mode, so that the first press of
// the shutter begins a recording.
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
    // Makes one complete short recording: a press to start, 200 ms of camera time, a press to
    // stop. The frames matter, since a recording stopped without one leaves no file. A failed
    // ASSERT in here ends this helper but not the test that called it.
    void Record() {
        Press();
        ASSERT_TRUE(Access().IsRecording());
        rear->EmitFramesUntil(rear->NowUs() + 200'000);
        Press();
        ASSERT_FALSE(Access().IsRecording());
    }
    // The camera raises this event on a thread of its own, so the pump lets the page act on it
    // before the test looks at the result.
    void RecordLimit() {
        rear->RaiseRecordLimitationExceeded();
        Pump();
    }
};
} // namespace

TEST_F(Video, TheSameTwelveHourTimeGivesTheSameNameAndTheLaterFileAUniqueVariant) {
    now = {2017, 3, 5, 7, 15, 2};
    Record();
    // The name uses a 12-hour clock without a half-day mark: 07:15:02 and 19:15:02 both become
    // 071502, so the second and third recordings collide with the first.
    now.Hour = 19;
    Record();
    Record();
    // The list is in byte order, where a space comes before a dot, so the numbered variants
    // precede the plain name.
    EXPECT_EQ(FilesIn(Videos()),
              (std::vector<std::string>{"VEKVideo_20170305071502 (2).mp4", "VEKVideo_20170305071502 (3).mp4",
                                        "VEKVideo_20170305071502.mp4"}));
    EXPECT_EQ(fs::path(Access().LastFileCreated()->Path()).filename(), "VEKVideo_20170305071502 (3).mp4");
}

TEST_F(Video, AStartWithoutCameraOrVideosFolderFailsVisiblyAndLeavesNoFile) {
    auto a = Access();
    a.VideosFolder() = nullptr;
    Press();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_TRUE(FilesIn(Videos()).empty());
    EXPECT_EQ(Errors().size(), 1u);
    // Rebuilding the fixture by hand gives the second half its own page and error count. It must
    // end with SetUp, because the framework calls TearDown once more after the test.
    TearDown();
    SetUp(); // a fresh page, whose camera then fails
    auto b = Access();
    rear->RaiseFailed(1, "gone");
    Pump();
    Press();
    EXPECT_FALSE(b.IsRecording());
    EXPECT_FALSE(b.LastFileCreated());
    EXPECT_TRUE(FilesIn(Videos()).empty()) << "an empty file would pose as a video";
    EXPECT_EQ(Errors().size(), 1u) << "this page's one failed start";
}

TEST_F(Video, APreparedRecordingWhoseStartFailsIsFinishedAtOnceReportedAndLeavesNoFile) {
    auto a = Access();
    // Preparing succeeds and the step after it fails, so a recording object already exists when
    // the error comes. That is why MediaRecording() is set below although nothing was recorded.
    rear->FailNext("StartRecordAsync", ErrorKind::General);
    Press();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_FALSE(a.LastFileCreated());
    ASSERT_TRUE(a.MediaRecording());
    EXPECT_EQ(a.MediaRecording()->CurrentState(), State::Finished)
        << "it would keep the camera from the next";
    EXPECT_TRUE(FilesIn(Videos()).empty());
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_FALSE(rear->IsRecording());

    RecordLimit(); // the record-limit stop does not look at the flag: nothing more happens
    EXPECT_EQ(a.MediaRecording()->CurrentState(), State::Finished);
    EXPECT_EQ(Errors().size(), 1u);
    Record(); // and the camera records again
    EXPECT_EQ(FilesIn(Videos()).size(), 1u);
}

// A second press while the first start still waits on the camera (a quick double click).
TEST_F(Video, ASecondPressDuringAStartNeitherCutsTheFirstRecordingNorLeavesTheCameraRecording) {
    // A start can wait on the camera while preparing and again while starting, and the second
    // press is tried in both gaps.
    for (const char* held : {"PrepareRecordAsync", "StartRecordAsync"}) {
        SCOPED_TRACE(held);
        TearDown();
        fs::remove_all(Videos());
        // The previous pass moved the clock on by a second and left files behind. Resetting both
        // lets each pass expect the same single name, ending in 010509.
        now.Second = 9;
        SetUp();
        auto a = Access();
        // The hold is set after SetUp, on the camera the new page uses, and catches one call, so
        // the second press is not held along with the first.
        rear->Hold(held);
        Press();
        ASSERT_TRUE(rear->IsWaiting(held));
        Press(); // the second attempt fails at once: the first holds the camera's recording
        EXPECT_EQ(Errors().size(), 1u);
        rear->Release(held);
        Pump();
        ASSERT_TRUE(a.IsRecording());
        EXPECT_EQ(Icon("TakeButtonImage"), "/Assets/Buttons/take_video_recording.png");
        rear->EmitFramesUntil(rear->NowUs() + 1'000'000);
        auto first = a.MediaRecording();
        Press();
        EXPECT_FALSE(a.IsRecording());
        EXPECT_FALSE(rear->IsRecording()) << "nobody's recording is left running";
        ASSERT_EQ(FilesIn(Videos()), std::vector<std::string>{"VEKVideo_20170304010509.mp4"})
            << "the failed attempt leaves no file";
        EXPECT_EQ(Probe(first->Path()).Frames, 30) << "every frame of the first recording's second is kept";

        // A new second gives the next file a plain name of its own rather than a numbered variant.
        now.Second += 1;
        Record(); // and later recordings get their frames
        EXPECT_GT(Probe(a.LastFileCreated()->Path()).Frames, 0);
        EXPECT_EQ(Errors().size(), 1u);
    }
}

TEST_F(Video, ARecordingStoppedBeforeItsFirstFrameLeavesNoFileAndTheGalleryKeepsThePhoto) {
    ASSERT_TRUE(Click("SwitchCameraVideoButton")); // photo mode
    ASSERT_TRUE(Click("TakeButton"));
    auto a = Access();
    ASSERT_TRUE(a.LastFileCreated());
    std::string photo = a.LastFileCreated()->Path();
    ASSERT_TRUE(Click("SwitchCameraVideoButton")); // video mode
    Press();
    ASSERT_TRUE(a.IsRecording());
    Press(); // no frame came
    EXPECT_FALSE(a.IsRecording());
    EXPECT_TRUE(FilesIn(Videos()).empty()) << "a video without a frame would only pose as one";
    ASSERT_TRUE(a.LastFileCreated());
    EXPECT_EQ(a.LastFileCreated()->Path(), photo);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<vek::ui::BitmapImage>(Element<ui::Image>("GalleryButtonImage")->Source()));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Video, AfterAStopTheGalleryShowsTheVideoTurnedAsItWasRecorded) {
    // The gallery picture is already there when Record() returns, so the decoder has to be in
    // place before the recording.
    vek::media::InstallVideoThumbnailDecoder();
    // Upright phone, rear camera: stored 90, so the 1280x720 frames are shown upright, portrait.
    Record();
    auto picture =
        std::dynamic_pointer_cast<vek::ui::BitmapImage>(Element<ui::Image>("GalleryButtonImage")->Source());
    ASSERT_TRUE(picture);
    EXPECT_EQ(Element("GalleryButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_LT(picture->PixelWidth(), picture->PixelHeight());
}

TEST_F(Video, APhotoTakenDuringARecordingIsSavedAndTheRecordingRunsOnWhole) {
    Press();
    auto a = Access();
    ASSERT_TRUE(a.IsRecording());
    // Half a second before the photo and half a second after it make up the 30 frames expected at
    // 30 frames a second.
    rear->EmitFramesUntil(rear->NowUs() + 500'000);
    ASSERT_TRUE(Click("SwitchCameraVideoButton")); // photo mode; the recording runs on
    ASSERT_TRUE(Click("TakeButton"));
    EXPECT_EQ(FilesIn(Photos()), std::vector<std::string>{"VEKPhoto_20170304010509.jpg"});
    EXPECT_TRUE(a.IsRecording());
    rear->EmitFramesUntil(rear->NowUs() + 500'000);
    ASSERT_TRUE(Click("SwitchCameraVideoButton")); // video mode: the next press stops
    auto recording = a.MediaRecording();
    Press();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_EQ(Probe(recording->Path()).Frames, 30) << "a second of frames, none lost to the photo";
    EXPECT_EQ(fs::path(a.LastFileCreated()->Path()).filename(), "VEKPhoto_20170304010509.jpg")
        << "the photo came last";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Video, StopsWithoutARecordingOrAfterOneOnlyClearTheFlag) {
    auto a = Access();
    // The limit event can reach a page that has no recording object at all, so the stop must cope
    // with there being none.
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
    // ffprobe gives the display matrix's counter-clockwise turn; a stored 360 is no turn at all.
    const struct {
        vek::hardware::SensorOrientation device;
        // Clockwise degrees for the file: 360 minus the camera's turn, so a turn of 90 gives 270
        // for Rotated180.
        int stored;
        // Rotations accepted from ffprobe. A clockwise 270 is a counter-clockwise 90, which may
        // equally be given as -270, so both are listed.
        std::vector<int> probed;
    } table[] = {{vek::hardware::SensorOrientation::Rotated90, 360, {0}},
                 {vek::hardware::SensorOrientation::Rotated180, 270, {90, -270}},
                 {vek::hardware::SensorOrientation::Rotated270, 180, {180, -180}},
                 {vek::hardware::SensorOrientation::NotRotated, 90, {-90}}};
    for (const auto& row : table) {
        Devices().SetSensorOrientation(row.device);
        Pump();
        now.Second += 1;
        Record();
        Probed probed = Probe(Access().LastFileCreated()->Path());
        ASSERT_TRUE(probed.Readable) << row.stored;
        // At 360 the file carries no matrix, so Rotation keeps its default 0, which is what the
        // first row lists.
        EXPECT_EQ(probed.HasMatrix, row.stored != 360) << row.stored;
        EXPECT_NE(std::find(row.probed.begin(), row.probed.end(), probed.Rotation), row.probed.end())
            << "stored " << row.stored << ", ffprobe " << probed.Rotation;
    }
}

namespace {
// The videos library on a disk of its own, small enough to fill up during a recording.
class VideoOnASmallDisk : public PageFixture {
protected:
    // The order matters: the base SetUp comes first because the path is built from home, and the
    // mount precedes Launch so that the page finds its library already on the small disk.
    void SetUp() override {
        PageFixture::SetUp();
        disk = home.Path() / "Videos";
        fs::create_directories(disk);
        // Mounting needs privileges that a test run may lack. The page is then not launched, and
        // the test finds mounted still false and skips.
        if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
            mountError = std::strerror(errno);
            return;
        }
        mounted = true;
        Launch();
        ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    }
    // The page goes first, so that it is done with the disk before the unmount. MNT_DETACH lets
    // the unmount succeed even if a file there is still open.
    void TearDown() override {
        PageFixture::TearDown();
        if (mounted) {
            umount2(disk.c_str(), MNT_DETACH);
        }
    }
    void Press() {
        auto button = Element("TakeButton");
        button->Click.Raise(button.get(), ui::RoutedEventArgs());
        Pump();
    }
    fs::path disk;
    bool mounted = false;
    std::string mountError;
};
} // namespace

TEST_F(VideoOnASmallDisk, AFullDiskEndsTheRecordingWhenItHappensAndLaterStartsFailVisibly) {
    if (!mounted) {
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << mountError;
    }
    auto a = Access();
    Press();
    ASSERT_TRUE(a.IsRecording());
    auto recording = a.MediaRecording();
    // A second of frames at a time, until the disk is full.
    for (int second = 0; second < 600 && Errors().empty(); ++second) {
        rear->EmitFramesUntil(rear->NowUs() + 1'000'000);
    }
    ASSERT_EQ(Errors().size(), 1u) << "the disk never filled up";
    EXPECT_NE(Errors()[0].find(std::strerror(ENOSPC)), std::string::npos) << Errors()[0];
    Pump(); // the recording ends on the UI thread
    EXPECT_FALSE(a.IsRecording());
    EXPECT_FALSE(rear->IsRecording());
    EXPECT_EQ(recording->CurrentState(), State::Finished);
    EXPECT_EQ(Icon("TakeButtonImage"), "/Assets/Buttons/take_video.png")
        << "the shutter shows nothing records";
    EXPECT_TRUE(Element("TakeButton")->IsEnabled());
    EXPECT_EQ(Errors().size(), 1u) << "reported once, when it happened";
    Probed probed = Probe(recording->Path());
    EXPECT_TRUE(probed.Readable) << "the file keeps its whole fragments";
    EXPECT_GT(probed.Frames, 0);

    // Filled to the last byte: the next start fails, says so and leaves nothing.
    {
        // The recording may have left some room, so blocks are written until the stream reports a
        // failure.
        std::ofstream filler(disk / "filler", std::ios::binary);
        std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    // Listed after the filler is written, so a difference later on comes from the failed start
    // alone.
    auto files = FilesIn(Videos());
    now.Second += 1;
    Press();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_EQ(FilesIn(Videos()), files);
    EXPECT_EQ(Icon("TakeButtonImage"), "/Assets/Buttons/take_video.png");
}
