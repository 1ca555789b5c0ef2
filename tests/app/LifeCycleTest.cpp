// The page's start and stop orders: navigation, suspension and resumption, and what each start
// reads afresh (folders, latest photo, orientations, front camera).
#include "AppFixture.h"
#include "support/ProcessRun.h"

#include <cstdlib>
#include <fstream>

using namespace VEK;
namespace ui = vek::ui;
namespace hw = vek::hardware;
namespace fs = std::filesystem;

namespace {
// An empty page whose sole use is to be navigated to, which makes the main page go through its
// leaving steps.
class OtherPage : public ui::Page {};

// The type is built at the first call, and later calls return the same object, so the reference
// stays valid for the rest of the run.
const ui::TypeName& OtherPageType() {
    static const ui::TypeName type{"VEK.OtherPage", [] { return std::make_shared<OtherPage>(); }};
    return type;
}

// Follows the page through navigation, suspension and resumption, and compares what it holds at
// each point: the camera, the display request, the status bar and its event handlers. The tests
// hold a camera call to stop the page halfway, look at what has not been given up yet, then
// release the call and look again.
class LifeCycle : public PageFixture {
protected:
    static void Touch(const fs::path& file, int secondsAgo) {
        fs::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement. The time has to be set
        // after that, because a later write would replace it with the current time.
        std::ofstream(file) << "not a picture";
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }
    // The number of handlers on each device event the page listens to while shown.
    std::vector<size_t> Subscriptions() {
        auto a = Access();
        // The order is camera key, orientation sensor, display and media controls, and the tests
        // compare against it by position. A device without a sensor gives 0 in the second place.
        return {vek::devices::HardwareButtons::CameraPressed.Count(),
                a.OrientationSensor() ? a.OrientationSensor()->OrientationChanged.Count() : 0,
                a.DisplayInformation()->OrientationChanged.Count(),
                a.SystemMediaControls()->PropertyChanged.Count()};
    }
};
} // namespace

TEST_F(LifeCycle, SuspendingOrResumingWhileAnotherPageIsShownDoesNothing) {
    Launch();
    auto page = Page(); // kept alive: it still hears the application's events
    RootFrame()->Navigate(OtherPageType());
    Pump();
    ASSERT_FALSE(rear->IsOpen());
    // Cleared after the navigation, whose own release of the camera would otherwise fill both
    // logs.
    rear->ClearCalls();
    Devices().ClearCallLog();

    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_TRUE(suspended.IsDone());
    host->Resume();
    Pump();
    EXPECT_TRUE(rear->Calls().empty());
    EXPECT_TRUE(Devices().CallLog().empty());
    // Reads the page held above, as the frame now shows another one.
    EXPECT_FALSE(MainPageAccess(*page).MediaCapture());
}

TEST_F(LifeCycle, NavigatingAwayReleasesTheCameraBeforeTheStatusBarAndRotation) {
    Launch();
    ASSERT_FALSE(Devices().StatusBarVisible());
    EXPECT_EQ(Devices().AutoRotationPreferences(), 2);
    // Holds the first part of the leaving steps, so the checks after the navigation see a page
    // whose camera has not stopped yet.
    rear->Hold("StopPreviewAsync");
    RootFrame()->Navigate(OtherPageType()); // the frame lets go of the page at once
    Pump();
    EXPECT_FALSE(Devices().StatusBarVisible()) << "the UI came down before the camera";
    EXPECT_EQ(Devices().AutoRotationPreferences(), 2);

    rear->Release("StopPreviewAsync");
    Pump();
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_TRUE(Devices().StatusBarVisible());
    EXPECT_EQ(Devices().AutoRotationPreferences(), 0);
    // The request taken for the preview is given back, so the count is balanced again.
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LifeCycle, TheLatestPhotoIsTheNewestJpegAndNoOtherFile) {
    // The three newest files are all wrong: a png and an mp4 of 10 and 5 seconds ago, and a jpg of
    // 1 second ago in the videos folder. newest.jpg, at 100 seconds, wins if both the extension
    // and the folder are respected, and beats old.jpg by its time.
    Touch(Photos() / "old.jpg", 300);
    Touch(Photos() / "newest.jpg", 100);
    Touch(Photos() / "newer.png", 10);
    Touch(Photos() / "clip.mp4", 5);
    Touch(Videos() / "video.jpg", 1);
    Launch();
    auto a = Access();
    ASSERT_TRUE(a.LastFileCreated());
    EXPECT_EQ(fs::path(a.LastFileCreated()->Path()).filename(), "newest.jpg");
    // Not a picture: the thumbnail fails quietly and the button keeps the markup's state.
    EXPECT_EQ(Element("GalleryButton")->Visibility(), ui::Visibility::Collapsed);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LifeCycle, AnEmptyPhotosFolderLeavesNoLatestFileAndNoThumbnail) {
    // The file is fresh but lies in the videos folder, so it must not count as the latest capture.
    Touch(Videos() / "VEKVideo_20170101010101.mp4", 1);
    Launch();
    EXPECT_FALSE(Access().LastFileCreated());
    EXPECT_EQ(Icon("GalleryButtonImage"), "/Assets/Buttons/gallery_placeholder.png");
    EXPECT_EQ(Element("GalleryButton")->Visibility(), ui::Visibility::Collapsed);
}

TEST_F(LifeCycle, ALibraryWithoutSaveFolderFallsBackToTheLocalFolderByItself) {
    // user-dirs.dirs pointing the Pictures directory at the home folder disables it.
    fs::create_directories(home.Path() / ".config");
    // Written before the launch, because the folders are looked up when the page starts.
    std::ofstream(home.Path() / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
    Launch();
    auto a = Access();
    ASSERT_TRUE(a.PicturesFolder() && a.VideosFolder());
    // The fallback applies to each library separately: photos go to the local folder while videos
    // keep theirs.
    EXPECT_EQ(fs::path(a.PicturesFolder()->Path()), home.Path() / ".local/share/vek-camera/VEK");
    EXPECT_EQ(fs::path(a.VideosFolder()->Path()), Videos());

    ASSERT_TRUE(Click("TakeButton"));
    EXPECT_TRUE(fs::exists(home.Path() / ".local/share/vek-camera/VEK/VEKPhoto_20170304010509.jpg"));
}

TEST_F(LifeCycle, StatusBarCallsOnlyWhereTheTypeIsPresent) {
    const struct {
        hw::DeviceProfile profile;
        std::vector<std::string> expected;
    } table[] = {{hw::DeviceProfile::Phone, {"StatusBar.HideAsync", "StatusBar.ShowAsync"}},
                 {hw::DeviceProfile::Desktop, {}}};
    for (const auto& row : table) {
        TearDown();
        SetUp();
        // The profile has to change between SetUp and Launch, so that the page starts on the
        // device under test.
        Devices().Reset(row.profile);
        Launch();
        RootFrame()->Navigate(OtherPageType());
        Pump();
        std::vector<std::string> statusBar;
        for (const auto& entry : Devices().CallLog()) {
            // With a start position of 0, rfind can match just at the beginning, which makes this
            // a test for the prefix.
            if (entry.rfind("StatusBar.", 0) == 0) {
                statusBar.push_back(entry);
            }
        }
        // The entries keep the log's order, so the phone row also checks that hiding comes before
        // showing.
        EXPECT_EQ(statusBar, row.expected) << static_cast<int>(row.profile);
    }
}

TEST_F(LifeCycle, WithoutASensorTheDeviceOrientationKeepsItsValueAcrossASuspension) {
    Devices().Reset(hw::DeviceProfile::Desktop);
    Launch();
    auto a = Access();
    EXPECT_EQ(a.DeviceOrientation(), devices::SimpleOrientation::NotRotated);
    // Planted by hand, as there is no sensor to report it. It differs from the starting value, so
    // a resumption that reset the orientation would be noticed.
    a.DeviceOrientation() = devices::SimpleOrientation::Rotated270DegreesCounterclockwise;
    auto suspended = host->SuspendAsync();
    Pump();
    host->Resume();
    Pump();
    EXPECT_EQ(a.DeviceOrientation(), devices::SimpleOrientation::Rotated270DegreesCounterclockwise);
}

TEST_F(LifeCycle, ASensorLyingFlatAtTheStartIsTakenAsItReports) {
    // Set before the launch, so the page has to read the sensor at its start and cannot rely on a
    // change event.
    Devices().SetSensorOrientation(hw::SensorOrientation::Faceup);
    Launch();
    EXPECT_EQ(Access().DeviceOrientation(), devices::SimpleOrientation::Faceup);
}

TEST_F(LifeCycle, TheFrontCameraFlagIsTrueWheneverAnyCameraIsListed) {
    const struct {
        std::vector<std::shared_ptr<hw::CameraDevice>> cameras;
        bool front;
    } table[] = {{{}, false}, {{rear}, true}, {{front}, true}};
    // The table holds shared pointers copied before the loop, so its cameras stay alive through
    // the TearDown calls.
    for (const auto& row : table) {
        TearDown();
        SetUp();
        hw::CameraRegistry::Instance().SetCameras(row.cameras);
        Launch();
        EXPECT_EQ(Access().FrontCamera(), row.front) << row.cameras.size();
    }
}

TEST_F(LifeCycle, SuspensionEndsAfterTheReleaseAndResumptionSubscribesOnceAndRereadsTheFolder) {
    Launch();
    const std::vector<size_t> shown{1, 1, 1, 1};
    ASSERT_EQ(Subscriptions(), shown);

    rear->Hold("StopPreviewAsync");
    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_FALSE(suspended.IsDone()) << "the deferral must hold the suspension while the camera stops";
    EXPECT_EQ(Subscriptions(), shown) << "events come off after the camera";
    rear->Release("StopPreviewAsync");
    Pump();
    EXPECT_TRUE(suspended.IsDone());
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_EQ(Subscriptions(), (std::vector<size_t>{0, 0, 0, 0}));

    // Created while the page is suspended, so no earlier reading of the folder can have found it.
    // With an age of 0 seconds it is also the newest file.
    Touch(Photos() / "taken-meanwhile.jpg", 0);
    host->Resume();
    Pump();
    auto a = Access();
    // One handler per event again. A resumption that subscribed a second time would give 2, and
    // one camera key press would be handled twice.
    EXPECT_EQ(Subscriptions(), shown);
    EXPECT_TRUE(a.IsPreviewing());
    ASSERT_TRUE(a.LastFileCreated());
    EXPECT_EQ(fs::path(a.LastFileCreated()->Path()).filename(), "taken-meanwhile.jpg");
}

TEST_F(LifeCycle, AFailedStopStillCompletesTheSuspensionAndReleasesTheCamera) {
    Launch();
    rear->FailNext("StopPreviewAsync", vek::foundation::ErrorKind::General);
    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_TRUE(suspended.IsDone());
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_FALSE(Access().MediaCapture());
    // The failing step comes before the rest of the release, so this shows that the steps after it
    // still ran.
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_EQ(Errors().size(), 1u) << "the failure is reported, not swallowed";
}

TEST_F(LifeCycle, ASuspensionArrivingWhileTheStartRunsEndsWithTheCameraReleased) {
    // A complete suspension comes first, so that the start interrupted below is the one begun by
    // Resume.
    Launch();
    auto first = host->SuspendAsync();
    Pump();
    ASSERT_TRUE(first.IsDone());
    host->Resume(); // its start order waits at its first storage step
    // There is no Pump between Resume and this call, so the start is still unfinished when the
    // suspension arrives. Whatever that start takes later, be it camera, display request or
    // handlers, has to be given back as well.
    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_TRUE(suspended.IsDone());
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_EQ(Subscriptions(), (std::vector<size_t>{0, 0, 0, 0}));
}

TEST_F(LifeCycle, ASuspendedPageGetsNoTimerTickAndTheCountdownGoesOnWithTheTimeItHadLeft) {
    Launch();
    ChooseTimer("3");
    ASSERT_TRUE(Click("TakeButton")); // ticks due at 1, 2, 3 s; the photo follows the one at 4 s
    Advance(1500);
    auto suspended = host->SuspendAsync();
    Pump();
    ASSERT_TRUE(suspended.IsDone());
    // Far longer than the countdown had left, so a timer running on during the suspension would
    // have taken the photo.
    Advance(60'000);
    EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), 0);
    // The one tick, at 1 s, showed 3 and lowered the count to 2. The next was due in 0.5 s, and
    // that remainder is what must survive.
    EXPECT_EQ(Access().CountDown(), 2) << "no tick while suspended";

    host->Resume();
    Pump();
    Advance(2000); // the ticks at 0.5 and 1.5 s after the resumption
    EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), 0);
    // The tick at 0.5 s shows 2 and the one at 1.5 s shows 1; the photo's tick is still to come.
    EXPECT_EQ(Element<ui::TextBlock>("CountDownTextPanel")->Text(), "1");
    // Reaches 3 s after the resumption and so passes the last tick, due at 2.5 s, which takes the
    // photo.
    Advance(1000);
    EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), 1);
    EXPECT_EQ(FilesIn(Photos()), (std::vector<std::string>{"VEKPhoto_20170304010509.jpg"}));
    EXPECT_EQ(Element<ui::StackPanel>("CountDownPanel")->Visibility(), ui::Visibility::Collapsed);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(LifeCycle, AFailedReleaseAtSuspensionStillTakesTheEventsOffAndTheResumptionSubscribesOnce) {
    Launch();
    rear->FailNext("StopPreviewAsync", vek::foundation::ErrorKind::General);
    auto suspended = host->SuspendAsync();
    Pump();
    ASSERT_TRUE(suspended.IsDone());
    EXPECT_EQ(Subscriptions(), (std::vector<size_t>{0, 0, 0, 0}));
    EXPECT_TRUE(Devices().StatusBarVisible());

    // While suspended the system's sound comes back: nobody listens.
    Devices().SetSoundLevel(hw::AudioLevel::Muted);
    Devices().SetSoundLevel(hw::AudioLevel::Full);
    Pump();
    EXPECT_FALSE(Access().MediaCapture());

    host->Resume();
    Pump();
    EXPECT_EQ(Subscriptions(), (std::vector<size_t>{1, 1, 1, 1}));
    EXPECT_TRUE(Access().IsPreviewing());
    rear->ClearCalls();
    // The press goes through the real subscription: two handlers would mean two photos.
    Devices().PressCameraKey();
    Pump();
    EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), 1) << "one press, one photo";
    EXPECT_EQ(Devices().DisplayRequestCount(), 1);
    EXPECT_EQ(Errors().size(), 1u) << "the failed stop is reported";

    TearDown(); // the page's end leaves no handler on the process-wide camera key
    EXPECT_EQ(vek::devices::HardwareButtons::CameraPressed.Count(), 0u);
    // Sets the fixture up again, so that GoogleTest's own TearDown after the test has something to
    // bring down.
    SetUp();
}

TEST_F(LifeCycle, ASuspensionWithAPhotoInFlightWaitsForItAndTheSavedPhotoIsKept) {
    Launch();
    rear->Hold("CapturePhotoToStreamAsync");
    ASSERT_TRUE(Click("TakeButton"));
    // Makes sure the capture has really begun. Otherwise the suspension could arrive before it,
    // and the test would prove nothing about a photo in flight.
    ASSERT_TRUE(rear->IsWaiting("CapturePhotoToStreamAsync"));
    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_FALSE(suspended.IsDone()) << "the camera is released once the frame is taken";
    EXPECT_TRUE(rear->IsOpen());

    rear->Release("CapturePhotoToStreamAsync");
    Pump();
    EXPECT_TRUE(suspended.IsDone());
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_EQ(FilesIn(Photos()), (std::vector<std::string>{"VEKPhoto_20170304010509.jpg"}));
    // With -s3 exiftool prints the bare value without a tag name, so the output can be compared as
    // it stands.
    auto probe = vek::testsupport::Run(
        {"exiftool", "-s3", "-ImageWidth", (Photos() / "VEKPhoto_20170304010509.jpg").string()});
    EXPECT_EQ(probe.Output, "2592\n") << "a whole photo, read back by exiftool";
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(LifeCycle, ASuspensionWhileRecordingHoldsTheDeferralUntilTheVideoIsFinishedAndPlayable) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    ASSERT_TRUE(Access().IsRecording());
    rear->EmitFramesUntil(rear->NowUs() + 500'000);
    // Set once the recording runs, so that it catches the finish which the suspension brings
    // about.
    rear->Hold("FinishRecordAsync");
    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_FALSE(suspended.IsDone()) << "the suspension waits for the video's finish";

    rear->Release("FinishRecordAsync");
    Pump();
    EXPECT_TRUE(suspended.IsDone());
    EXPECT_FALSE(Access().IsRecording());
    auto videos = FilesIn(Videos());
    ASSERT_EQ(videos, (std::vector<std::string>{"VEKVideo_20170304010509.mp4"}));
    // With -count_frames ffprobe reads through the stream and counts the frames itself, so the
    // number does not rest on what the file's header claims.
    auto probe =
        vek::testsupport::Run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                               "-show_entries", "stream=nb_read_frames", "-of",
                               "default=noprint_wrappers=1:nokey=1", (Videos() / videos[0]).string()});
    ASSERT_EQ(probe.ExitCode, 0) << "ffprobe cannot read the video";
    // atoi returns 0 for text that is not a number, so an answer without a frame count fails here
    // too.
    EXPECT_GT(std::atoi(probe.Output.c_str()), 0) << probe.Output;
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(LifeCycle, NavigatingAwayDuringACountdownEndsItWithoutAPhoto) {
    Launch();
    ChooseTimer("3");
    ASSERT_TRUE(Click("TakeButton"));
    Advance(1500);
    auto page = Page(); // kept alive: it still hears the application's events
    RootFrame()->Navigate(OtherPageType());
    Pump();
    EXPECT_FALSE(MainPageAccess(*page).ShootTimer()->IsEnabled()) << "the countdown ends with the page";
    // The photo was due at 4 s and 1.5 s had passed, so a timer still running would have fired
    // within the next 2.5 s.
    Advance(5000);
    EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), 0);
    EXPECT_TRUE(FilesIn(Photos()).empty());
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}
