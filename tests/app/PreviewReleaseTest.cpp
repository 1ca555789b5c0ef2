// The live preview, the release of the camera in every state, the capture object's events and the
// capture controls refreshed from the page's flags.
#include "AppFixture.h"

using namespace VEK;
namespace ui = vek::ui;
namespace hw = vek::hardware;
using vek::foundation::ErrorKind;

namespace {
class PreviewRelease : public PageFixture {
public:
    using PageFixture::Click;
    using PageFixture::rear;

protected:
    void Suspend() {
        auto suspended = host->SuspendAsync();
        Pump();
        ASSERT_TRUE(suspended.IsDone());
    }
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
        if (denied) {
            row.reach(*this);
        }
        Launch();
        if (!denied) {
            row.reach(*this);
        }
        auto a = Access();
        ASSERT_TRUE(a.MediaCapture()) << row.state;
        auto capture = a.MediaCapture();
        rear->ClearCalls();
        Suspend();
        EXPECT_EQ(rear->CallNames(), row.calls) << row.state;
        EXPECT_FALSE(a.MediaCapture()) << row.state;
        EXPECT_FALSE(a.IsInitialized() || a.IsPreviewing() || a.IsRecording()) << row.state;
        EXPECT_EQ(capture->Failed.Count() + capture->RecordLimitationExceeded.Count(), 0u) << row.state;
        EXPECT_EQ(Devices().DisplayRequestCount(), 0) << row.state;
        hw::CameraRegistry::Instance().SetAccessDenied(false);
    }
}

TEST_F(PreviewRelease, OnePreviewMakesOneActivationAndOneReleaseAndLeavesNoSource) {
    Launch();
    auto a = Access();
    EXPECT_EQ(a.PreviewControl()->Source(), a.MediaCapture());
    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_EQ(DisplayRequests(),
              (std::vector<std::string>{"DisplayRequest.RequestActive", "DisplayRequest.RequestRelease"}));
    EXPECT_FALSE(a.PreviewControl()->Source());
}

TEST_F(PreviewRelease, AFailedPreviewStartKeepsNeitherDisplayRequestNorSource) {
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
    auto preview = Access().PreviewControl();
    EXPECT_EQ(preview->FlowDirection(), ui::FlowDirection::LeftToRight);
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    EXPECT_EQ(preview->FlowDirection(), ui::FlowDirection::RightToLeft);
    ASSERT_TRUE(Click("SwitchToRearCameraButton"));
    EXPECT_EQ(preview->FlowDirection(), ui::FlowDirection::LeftToRight);
}

TEST_F(PreviewRelease, TheTorchIconShowsTheNextPressAndTheCameraWithoutTorchHidesTheButton) {
    Launch();
    ASSERT_TRUE(Click("FlashSwitchButton")); // lit
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    ASSERT_TRUE(Click("TakeButton")); // the stop refreshes the controls from the torch's state
    EXPECT_EQ(Icon("FlashSwitchImage"), "/Assets/Buttons/flash_off_white.png");

    rear->RaiseFailed(2, "gone"); // refreshed without a capture object: shown as off
    Pump();
    EXPECT_EQ(Icon("FlashSwitchImage"), "/Assets/Buttons/flash_on_white.png");
    EXPECT_EQ(Element("FlashSwitchButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_FALSE(Element("TakeButton")->IsEnabled());

    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    EXPECT_EQ(Element("FlashSwitchButton")->Visibility(), ui::Visibility::Collapsed);
}

TEST_F(PreviewRelease, TheRecordLimitStopsTheVideoAndThePreviewGoesOn) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    auto a = Access();
    ASSERT_TRUE(a.IsRecording());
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
    auto recording = a.MediaRecording();
    ASSERT_TRUE(recording);
    rear->EmitFramesUntil(rear->NowUs() + 300'000);
    rear->RaiseFailed(4, "unplugged while recording");
    Pump();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_EQ(recording->CurrentState(), vek::media::LowLagMediaRecording::State::Finished);
    EXPECT_GT(recording->FramesWritten(), 0);
    EXPECT_FALSE(a.MediaCapture());
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_TRUE(Errors().empty());
}
