// The live preview, the release of the camera in every state, the capture object's events and the
// capture controls refreshed from the page's flags.
#include "AppFixture.h"

using namespace VEK;
namespace ui = vek::ui;
namespace hw = vek::hardware;
using vek::foundation::ErrorKind;

namespace {
// The tables below hold functions that receive a PreviewRelease&. C++ does not let the test's own
// derived class use protected members through such a reference, so the ones they need are made
// public here.
class PreviewRelease : public PageFixture {
public:
    using PageFixture::Advance;
    using PageFixture::Click;
    using PageFixture::Devices;
    using PageFixture::front;
    using PageFixture::Pump;
    using PageFixture::rear;

protected:
    // The suspension must be finished after one Pump. The assertion leaves only this helper, not
    // the calling test, which goes on with its own checks.
    void Suspend() {
        auto suspended = host->SuspendAsync();
        Pump();
        ASSERT_TRUE(suspended.IsDone());
    }
    // Keeps the entries in the order of the log, so a comparison also shows that the request was
    // activated before it was released.
    std::vector<std::string> DisplayRequests() {
        std::vector<std::string> requests;
        for (const auto& entry : Devices().CallLog()) {
            if (entry.rfind("DisplayRequest.", 0) == 0) {
                requests.push_back(entry);
            }
        }
        return requests;
    }
};
} // namespace

TEST_F(PreviewRelease, ReleasingInEachStateStopsOnlyWhatRunsAndAlwaysCloses) {
    // The calls column is exact and ordered: a recording is stopped and finished before the
    // preview stops, and the camera closes last. In the denied row the camera was never opened, so
    // it receives no call at all.
    const struct {
        const char* state;
        std::function<void(PreviewRelease&)> reach;
        std::vector<std::string> calls;
    } table[] = {
        {"denied", [](PreviewRelease&) { hw::CameraRegistry::Instance().SetAccessDenied(true); }, {}},
        {"previewing", [](PreviewRelease&) {}, {"StopPreviewAsync", "Close"}},
        {"recording",
         [](PreviewRelease& t) {
             t.Click("SwitchCameraVideoButton");
             t.Click("TakeButton");
         },
         {"StopRecordAsync", "FinishRecordAsync", "StopPreviewAsync", "Close"}},
    };
    for (const auto& row : table) {
        TearDown();
        SetUp();
        bool denied = std::string(row.state) == "denied";
        // Denial must be in place before the launch asks for the camera. The other states can be
        // reached only once the page is running.
        if (denied) {
            row.reach(*this);
        }
        Launch();
        if (!denied) {
            row.reach(*this);
        }
        auto a = Access();
        // The page holds a capture object even when access was denied, so the release has
        // something to drop in all rows.
        ASSERT_TRUE(a.MediaCapture()) << row.state;
        // This copy outlives the page's own reference, so the event handlers can still be counted
        // after the release.
        auto capture = a.MediaCapture();
        rear->ClearCalls();
        Suspend();
        EXPECT_EQ(rear->CallNames(), row.calls) << row.state;
        EXPECT_FALSE(a.MediaCapture()) << row.state;
        EXPECT_FALSE(a.IsInitialized() || a.IsPreviewing() || a.IsRecording()) << row.state;
        // A handler left behind could call into the page for a camera it no longer holds. The sum
        // is 0 only if both events are empty.
        EXPECT_EQ(capture->Failed.Count() + capture->RecordLimitationExceeded.Count(), 0u) << row.state;
        EXPECT_EQ(Devices().DisplayRequestCount(), 0) << row.state;
        // The registry is shared between rows and tests, so the denial is undone before the next
        // launch.
        hw::CameraRegistry::Instance().SetAccessDenied(false);
    }
}

TEST_F(PreviewRelease, OnePreviewMakesOneActivationAndOneReleaseAndLeavesNoSource) {
    Launch();
    auto a = Access();
    EXPECT_EQ(a.PreviewControl()->Source(), a.MediaCapture());
    auto suspended = host->SuspendAsync();
    Pump();
    // Comparing the whole list rules out a second activation or release, which a final count of 0
    // would not reveal.
    EXPECT_EQ(DisplayRequests(),
              (std::vector<std::string>{"DisplayRequest.RequestActive", "DisplayRequest.RequestRelease"}));
    EXPECT_FALSE(a.PreviewControl()->Source());
}

TEST_F(PreviewRelease, AFailedPreviewStartKeepsNeitherDisplayRequestNorSource) {
    // Armed before the launch, because the launch itself starts the preview.
    rear->FailNext("StartPreviewAsync", ErrorKind::General);
    Launch();
    auto a = Access();
    EXPECT_FALSE(a.IsPreviewing());
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_FALSE(a.PreviewControl()->Source());
    EXPECT_EQ(Errors().size(), 1u);

    rear->ClearCalls();
    Suspend();
    EXPECT_EQ(rear->CallNames(), (std::vector<std::string>{"Close"}))
        << "no stop for a preview never started";
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
}

TEST_F(PreviewRelease, TheMirroringFollowsEachStart) {
    Launch();
    // The control is fetched once and kept: both switches must change this same one. The way back
    // matters as much as the way there, since a mirroring that was set but never cleared would
    // pass the first two checks.
    auto preview = Access().PreviewControl();
    EXPECT_EQ(preview->FlowDirection(), ui::FlowDirection::LeftToRight);
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    EXPECT_EQ(preview->FlowDirection(), ui::FlowDirection::RightToLeft);
    ASSERT_TRUE(Click("SwitchToRearCameraButton"));
    EXPECT_EQ(preview->FlowDirection(), ui::FlowDirection::LeftToRight);
}

TEST_F(PreviewRelease, TheTorchIconShowsTheNextPressAndTheCameraWithoutTorchHidesTheButton) {
    Launch();
    // The icon shows what the next press does, so a lit torch carries the picture for switching
    // off.
    ASSERT_TRUE(Click("FlashSwitchButton")); // lit
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    ASSERT_TRUE(Click("TakeButton")); // the stop refreshes the controls from the torch's state
    EXPECT_EQ(Icon("FlashSwitchImage"), "/Assets/Buttons/flash_off_white.png");

    // The page lets go of its capture object here, so the torch can no longer be asked for its
    // state and the icon falls back to the one offering to switch it on. The button stays, but the
    // shutter is disabled.
    rear->RaiseFailed(2, "gone"); // refreshed without a capture object: shown as off
    Pump();
    EXPECT_EQ(Icon("FlashSwitchImage"), "/Assets/Buttons/flash_on_white.png");
    EXPECT_EQ(Element("FlashSwitchButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_FALSE(Element("TakeButton")->IsEnabled());

    // The switch works even with no camera held. It brings up the front one, which has no torch.
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    EXPECT_EQ(Element("FlashSwitchButton")->Visibility(), ui::Visibility::Collapsed);
}

TEST_F(PreviewRelease, TheRecordLimitStopsTheVideoAndThePreviewGoesOn) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    auto a = Access();
    ASSERT_TRUE(a.IsRecording());
    // The time is in microseconds, so the video holds 200 ms of frames when the limit is reached.
    rear->EmitFramesUntil(rear->NowUs() + 200'000);
    rear->RaiseRecordLimitationExceeded();
    Pump();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_FALSE(rear->IsRecording());
    EXPECT_TRUE(rear->IsPreviewing());
    EXPECT_TRUE(Element("TakeButton")->IsEnabled());
    EXPECT_EQ(Icon("TakeButtonImage"), "/Assets/Buttons/take_video.png")
        << "the shutter shows nothing records";

    // The next press, with no recording running, starts a new one.
    now.Second = 30;
    ASSERT_TRUE(Click("TakeButton"));
    EXPECT_TRUE(a.IsRecording());
    EXPECT_EQ(std::filesystem::path(a.LastFileCreated()->Path()).filename(), "VEKVideo_20170304010530.mp4");
}

TEST_F(PreviewRelease, ACaptureFailureDuringABringUpReleasesTheNewCameraAfterIt) {
    Launch();
    // Holding the start keeps the bring-up open, so the failure arrives while the page is still
    // busy with the new camera.
    front->Hold("StartPreviewAsync");
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    ASSERT_TRUE(front->IsWaiting("StartPreviewAsync"));
    front->RaiseFailed(3, "lost");
    Pump();
    EXPECT_TRUE(front->IsOpen()) << "the release waits for the bring-up";
    front->Release("StartPreviewAsync");
    Pump();
    auto a = Access();
    EXPECT_FALSE(front->IsOpen());
    EXPECT_FALSE(a.MediaCapture());
    EXPECT_FALSE(Element("TakeButton")->IsEnabled());
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreviewRelease, ACaptureFailureWhileRecordingFinishesTheVideoAndReleasesTheCamera) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    auto a = Access();
    // Kept separately, so the recording can still be examined once the page has finished with it.
    auto recording = a.MediaRecording();
    ASSERT_TRUE(recording);
    rear->EmitFramesUntil(rear->NowUs() + 300'000);
    rear->RaiseFailed(4, "unplugged while recording");
    Pump();
    EXPECT_FALSE(a.IsRecording());
    // Finished, with frames written, means that the video was closed properly and not dropped
    // together with the camera.
    EXPECT_EQ(recording->CurrentState(), vek::media::LowLagMediaRecording::State::Finished);
    EXPECT_GT(recording->FramesWritten(), 0);
    EXPECT_FALSE(a.MediaCapture());
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PreviewRelease, AFailureOfTheOldCameraDuringASwitchReleasesOnlyTheOldOne) {
    Launch();
    // The old camera's stop is held so that its failure arrives in the middle of the switch, when
    // both the switch and the failure want to release it.
    rear->Hold("StopPreviewAsync");
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    ASSERT_TRUE(rear->IsWaiting("StopPreviewAsync"));
    rear->RaiseFailed(5, "lost while the switch stops it");
    Pump();
    rear->Release("StopPreviewAsync");
    Pump();
    auto a = Access();
    EXPECT_TRUE(front->IsPreviewing());
    ASSERT_TRUE(a.MediaCapture());
    EXPECT_TRUE(a.IsPreviewing());
    EXPECT_TRUE(Element("TakeButton")->IsEnabled());
    // Exactly one request is left, the front camera's. A count of 2 would mean the rear's was
    // never released, and 0 that the late failure also took the new camera's.
    EXPECT_EQ(Devices().DisplayRequestCount(), 1);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(PreviewRelease, TheControlsDescribeTheCameraHeldAfterEveryFailedRelease) {
    const struct {
        const char* order;
        std::function<void(PreviewRelease&)> run;
        bool previewing; // what the page holds at the end
        size_t errors;
    } table[] = {
        {"a failure whose own preview stop fails",
         [](PreviewRelease& t) {
             // The failure of the stop is armed first, because the event raised next starts the
             // release that runs into it.
             t.rear->FailNext("StopPreviewAsync", ErrorKind::General);
             t.rear->RaiseFailed(6, "gone");
         },
         false, 1},
        {"a switch whose old preview stop fails",
         [](PreviewRelease& t) {
             t.rear->FailNext("StopPreviewAsync", ErrorKind::General);
             t.Click("SwitchToFrontCameraButton");
         },
         true, 1},
        {"a denied switch", [](PreviewRelease&) { hw::CameraRegistry::Instance().SetAccessDenied(true); },
         false, 0},
    };
    for (const auto& row : table) {
        TearDown();
        SetUp();
        errors.clear();
        Launch();
        // Lighting the torch first makes a leftover visible: if the controls were not refreshed,
        // the picture for switching off would remain.
        ASSERT_TRUE(Click("FlashSwitchButton")); // the rear torch is lit
        ASSERT_EQ(Icon("FlashSwitchImage"), "/Assets/Buttons/flash_off_white.png");
        row.run(*this);
        if (std::string(row.order) == "a denied switch") {
            ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
        }
        Pump();
        auto a = Access();
        EXPECT_EQ(a.IsPreviewing(), row.previewing) << row.order;
        EXPECT_EQ(Element("TakeButton")->IsEnabled(), row.previewing) << row.order;
        // The front camera has no torch and hides the button, so the icon is compared only where
        // it can be seen.
        if (Element("FlashSwitchButton")->Visibility() == ui::Visibility::Visible) {
            EXPECT_EQ(Icon("FlashSwitchImage"), "/Assets/Buttons/flash_on_white.png")
                << row.order << ": no lit torch is shown for a camera that is gone";
        }
        EXPECT_FALSE(rear->IsOpen()) << row.order;
        // A press on each control the page still offers acts on what it holds, or does nothing.
        if (Element("FlashSwitchButton")->Visibility() == ui::Visibility::Visible) {
            Click("FlashSwitchButton");
        }
        // The slider is moved as a user would move it, in some rows with no camera behind it. The
        // errors are counted after this, so a press that failed would raise the count above the
        // row's number.
        Element<ui::Slider>("ZoomSlider")->SetValueFromUser(2.0);
        Pump();
        EXPECT_EQ(Errors().size(), row.errors) << row.order << ": " << ::testing::PrintToString(Errors());
        hw::CameraRegistry::Instance().SetAccessDenied(false);
    }
}

TEST_F(PreviewRelease, TheRecordLimitDuringAReleasesStopMakesNoSecondStop) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    auto recording = Access().MediaRecording();
    rear->EmitFramesUntil(rear->NowUs() + 300'000);
    // With the stop held, the limit is reported while the release is already waiting for that same
    // stop.
    rear->Hold("StopRecordAsync");
    Devices().SetSoundLevel(hw::AudioLevel::Muted); // the release stops the recording first
    Pump();
    ASSERT_TRUE(rear->IsWaiting("StopRecordAsync"));
    rear->RaiseRecordLimitationExceeded();
    Pump();
    rear->Release("StopRecordAsync");
    Pump();
    // The event must find that a stop is under way and leave it alone, which keeps the count at 1.
    EXPECT_EQ(CountOf(*rear, "StopRecordAsync"), 1);
    EXPECT_EQ(recording->CurrentState(), vek::media::LowLagMediaRecording::State::Finished);
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(PreviewRelease, ACountdownNeverEndsInALostPhoto) {
    // In all rows a photo of 3 seconds is interrupted after 1.5. A switch of camera lets the
    // countdown go on and the photo comes from the front camera, giving 0 and 1. Losing the camera
    // ends in no photo at all, giving 0 and 0.
    const struct {
        const char* interruption;
        std::function<void(PreviewRelease&)> run;
        int rearPhotos, frontPhotos;
        bool countingOn; // the countdown still shows after the interruption
    } table[] = {
        {"mute", [](PreviewRelease& t) { t.Devices().SetSoundLevel(hw::AudioLevel::Muted); }, 0, 0, false},
        {"capture failure", [](PreviewRelease& t) { t.rear->RaiseFailed(7, "gone"); }, 0, 0, false},
        {"camera switch", [](PreviewRelease& t) { t.Click("SwitchToFrontCameraButton"); }, 0, 1, true},
        {"switch still bringing the camera up at zero",
         [](PreviewRelease& t) {
             // The start is held before the switch is pressed, so the countdown's remaining 1.5
             // seconds run out within the 5 while the front camera is not ready. Letting the start
             // go must then produce the waiting photo.
             t.front->Hold("StartPreviewAsync");
             t.Click("SwitchToFrontCameraButton");
             t.Advance(5000); // the countdown reaches zero and waits for the new camera
             t.front->Release("StartPreviewAsync");
         },
         0, 1, true},
        {"failure of the new camera queued behind the countdown's zero",
         [](PreviewRelease& t) {
             t.front->Hold("StartPreviewAsync");
             t.Click("SwitchToFrontCameraButton");
             t.Advance(5000);
             // The countdown has already run out and its photo is waiting when the failure
             // arrives. Once the start is let go, the camera is lost, so the photo must be given
             // up without a capture and without an error.
             t.front->RaiseFailed(8, "gone as it starts");
             t.Pump();
             t.front->Release("StartPreviewAsync");
         },
         0, 0, true},
    };
    for (const auto& row : table) {
        TearDown();
        std::filesystem::remove_all(Photos());
        SetUp();
        errors.clear();
        Launch();
        ChooseTimer("3");
        ASSERT_TRUE(Click("TakeButton"));
        Advance(1500);
        row.run(*this);
        Pump();
        // Where the interruption ends the countdown, the panel must be gone at once. The other
        // rows are checked only after the further wait below.
        if (!row.countingOn) {
            EXPECT_EQ(Element<ui::StackPanel>("CountDownPanel")->Visibility(), ui::Visibility::Collapsed)
                << row.interruption;
            EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible) << row.interruption;
        }
        // Far more than the 1.5 seconds left, so a countdown that was cancelled only on the screen
        // would still fire and show up in the counts.
        Advance(5000);
        EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), row.rearPhotos) << row.interruption;
        EXPECT_EQ(CountOf(*front, "CapturePhotoToStreamAsync"), row.frontPhotos) << row.interruption;
        // Ties files to captures: a photo taken but not saved would leave fewer files than the
        // row's sum.
        EXPECT_EQ(FilesIn(Photos()).size(), static_cast<size_t>(row.rearPhotos + row.frontPhotos))
            << row.interruption;
        EXPECT_EQ(Element<ui::StackPanel>("CountDownPanel")->Visibility(), ui::Visibility::Collapsed)
            << row.interruption;
        EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible) << row.interruption;
        EXPECT_TRUE(Errors().empty()) << row.interruption << ": " << ::testing::PrintToString(Errors());
    }
}
