// The application's main roads end to end: photos, the self-timer, a video, suspension, mute and
// a capture failure, through clicks on the page and the simulated devices.
#include "AppFixture.h"
#include "ExifOrientation.h"

#include "platform/foundation/DateTime.h"
#include "platform/ui/Elements.h"

#include <fstream>

using namespace VEK;
namespace ui = vek::ui;
namespace fs = std::filesystem;

namespace {
// Plays whole user journeys against the page with a fixed local time, so that the names of the
// saved files are known in advance. The helpers find elements in the page's visual tree, click
// them and pump the work this starts; the tests then look at the page, the simulated devices and
// the files on disk.
class MainRoad : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The lambda reads the member on each call, so a test could move the time by assigning to
        // now. The source it replaces is kept for TearDown.
        previousTime = foundation::SetLocalTimeSource([this] { return now; });
    }
    void TearDown() override {
        AppFixture::TearDown();
        // The lambda holds a pointer to this fixture and must not outlive it. It is removed after
        // the application has stopped and can no longer ask for the time.
        foundation::SetLocalTimeSource(previousTime);
    }
    // The result is null if the element has another type than T, which is a button unless the
    // caller says otherwise.
    template <class T = ui::Button> std::shared_ptr<T> Element(const std::string& name) {
        return std::dynamic_pointer_cast<T>(FindByName(*Page(), name));
    }
    // The name must belong to a button, as the pointer is used unchecked. A refused click is
    // reported under that name, but the calling test goes on.
    void Click(const std::string& name) {
        ASSERT_TRUE(Element(name)->PerformClick()) << name;
        Pump();
    }
    void ClickTag(const std::string& tag) {
        // A std::function and not auto, because the lambda calls itself and needs a name with a
        // known type that it can capture by reference.
        std::function<std::shared_ptr<ui::RadioButton>(const ui::UIElement&)> find =
            [&](const ui::UIElement& root) -> std::shared_ptr<ui::RadioButton> {
            for (size_t i = 0; i < ui::VisualTreeHelper::GetChildrenCount(root); ++i) {
                auto child = ui::VisualTreeHelper::GetChild(root, i);
                // A radio button with another tag does not end the search: its own children are
                // still visited, then its siblings, depth first.
                if (auto radio = std::dynamic_pointer_cast<ui::RadioButton>(child);
                    radio && radio->Tag() == tag) {
                    return radio;
                }
                if (auto found = find(*child)) {
                    return found;
                }
            }
            return nullptr;
        };
        auto radio = find(*Page());
        ASSERT_TRUE(radio);
        ASSERT_TRUE(radio->PerformClick()) << "the self-timer panel is closed";
        Pump();
    }
    fs::path Photos() const { return home.Path() / "Pictures" / "VEK"; }
    fs::path Videos() const { return home.Path() / "Videos" / "VEK"; }

    // The hour is past noon on purpose for the names checked below, which use a 12-hour clock:
    // 13:05:09 on 4 March 2017 becomes 20170304010509.
    foundation::LocalDateTime now{2017, 3, 4, 13, 5, 9};
    foundation::LocalTimeSource previousTime;
};
} // namespace

TEST_F(MainRoad, APhotoIsSavedDatedAndTaggedAndShownInTheGallery) {
    Launch();
    auto a = Access();
    ASSERT_TRUE(a.IsPreviewing());
    EXPECT_TRUE(Element("TakeButton")->IsEnabled());

    Click("TakeButton");
    auto photo = Photos() / "VEKPhoto_20170304010509.jpg";
    ASSERT_TRUE(fs::exists(photo));
    EXPECT_EQ(ExifOrientation(photo), 6); // upright phone, rear camera: the sensor lies a quarter turn off
    ASSERT_TRUE(a.LastFileCreated());
    EXPECT_EQ(a.LastFileCreated()->Path(), photo.string());
    EXPECT_EQ(Element("TakeButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_EQ(Element("GalleryButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_TRUE(Element<ui::Image>("GalleryButtonImage")->Source());

    // The same second again: the earlier file stays, the new one gets the unique variant.
    auto firstSize = fs::file_size(photo);
    Click("TakeButton");
    EXPECT_TRUE(fs::exists(Photos() / "VEKPhoto_20170304010509 (2).jpg"));
    // An unchanged size shows that the second photo was not written over the first.
    EXPECT_EQ(fs::file_size(photo), firstSize);
}

TEST_F(MainRoad, TheFrontCameraTagsTheMirroredTurnAndTheLatestPhotoIsFoundAtTheNextStart) {
    Launch();
    Click("SwitchToFrontCameraButton");
    auto a = Access();
    ASSERT_TRUE(a.IsPreviewing());
    EXPECT_TRUE(a.Mirroring());
    EXPECT_EQ(a.PreviewControl()->FlowDirection(), ui::FlowDirection::RightToLeft);
    EXPECT_EQ(Element("SwitchToRearCameraButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_EQ(Element("SwitchToFrontCameraButton")->Visibility(), ui::Visibility::Collapsed);
    // Still 1 after the switch: the rear camera's request was given back before or while the front
    // camera's was taken.
    EXPECT_EQ(vek::hardware::SimulatedDevices::Instance().DisplayRequestCount(), 1);
    Click("TakeButton");
    auto photo = Photos() / "VEKPhoto_20170304010509.jpg";
    // The rear camera gives 6 with the phone held the same way. In Exif terms 8 is the quarter
    // turn in the opposite direction.
    EXPECT_EQ(ExifOrientation(photo), 8);
}

TEST_F(MainRoad, TheSelfTimerCountsDownAndThenTakesThePhoto) {
    Launch();
    Click("TimerButton");
    EXPECT_EQ(Element<ui::StackPanel>("TimerPanel")->Visibility(), ui::Visibility::Visible);
    ClickTag("3");
    auto a = Access();
    EXPECT_EQ(a.TimerInterval(), 3);
    EXPECT_EQ(Element<ui::StackPanel>("TimerPanel")->Visibility(), ui::Visibility::Collapsed);
    EXPECT_EQ(Element<ui::TextBlock>("TakeButtonText")->Text(), "3");

    Click("TakeButton");
    EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Collapsed);
    std::vector<std::string> shown;
    // An interval of 3 needs four ticks, because a tick shows the count before lowering it: 3, 2
    // and 1 at the first three seconds, then 0 together with the photo at the fourth.
    for (int tick = 0; tick < 4; ++tick) {
        Advance(1000);
        shown.push_back(Element<ui::TextBlock>("CountDownTextPanel")->Text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_TRUE(fs::exists(Photos() / "VEKPhoto_20170304010509.jpg"));
    EXPECT_EQ(Element<ui::StackPanel>("CountDownPanel")->Visibility(), ui::Visibility::Collapsed);
    EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible);
}

TEST_F(MainRoad, APressDuringTheCountdownCancelsIt) {
    Launch();
    Click("TimerButton");
    ClickTag("5");
    Click("TakeButton");
    auto a = Access();
    EXPECT_TRUE(a.ShootTimer()->IsEnabled());
    Advance(2000);
    // Two ticks have lowered the count from 5 to 3, although the text last shown was 4.
    EXPECT_EQ(a.CountDown(), 3);
    Click("TakeButton");
    EXPECT_FALSE(a.ShootTimer()->IsEnabled());
    // Four more ticks would have brought the photo, so ten seconds are enough to show that none is
    // coming.
    Advance(10000);
    EXPECT_FALSE(fs::exists(Photos() / "VEKPhoto_20170304010509.jpg"));
    EXPECT_EQ(Element<ui::StackPanel>("CountDownPanel")->Visibility(), ui::Visibility::Collapsed);
    EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible);
}

TEST_F(MainRoad, AVideoIsRecordedIntoTheVideosFolder) {
    Launch();
    Click("SwitchCameraVideoButton");
    auto a = Access();
    EXPECT_FALSE(a.CameraMode());
    Click("TakeButton");
    ASSERT_TRUE(a.IsRecording());
    auto video = Videos() / "VEKVideo_20170304010509.mp4";
    // The video counts as the latest file as soon as the recording starts, before the click that
    // finishes it.
    ASSERT_TRUE(a.LastFileCreated());
    EXPECT_EQ(a.LastFileCreated()->Path(), video.string());
    rear->EmitFramesUntil(rear->NowUs() + 500'000);
    Click("TakeButton");
    EXPECT_FALSE(a.IsRecording());
    ASSERT_TRUE(fs::exists(video));
    // The existence check alone would also pass for an empty file, as the file is created when the
    // recording starts.
    EXPECT_GT(fs::file_size(video), 1000u);
    EXPECT_TRUE(a.IsPreviewing());
}

TEST_F(MainRoad, SuspensionReleasesTheCameraAndResumptionTakesItAgain) {
    Launch();
    auto& devices = vek::hardware::SimulatedDevices::Instance();
    EXPECT_EQ(devices.DisplayRequestCount(), 1);
    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_TRUE(suspended.IsDone());
    auto a = Access();
    EXPECT_FALSE(a.MediaCapture());
    EXPECT_FALSE(a.IsInitialized());
    // The display request has to go with the camera, or the screen would be kept on for a page
    // that shows nothing.
    EXPECT_EQ(devices.DisplayRequestCount(), 0);
    EXPECT_FALSE(rear->IsOpen());

    host->Resume();
    Pump();
    EXPECT_TRUE(a.IsPreviewing());
    // Exactly one request after the round trip: a second one would never be matched by the single
    // release at the next stop.
    EXPECT_EQ(devices.DisplayRequestCount(), 1);
}

TEST_F(MainRoad, MuteReleasesTheCameraAndAnyOtherLevelTakesItAgain) {
    Launch();
    auto& devices = vek::hardware::SimulatedDevices::Instance();
    auto a = Access();
    devices.SetSoundLevel(vek::hardware::AudioLevel::Muted);
    Pump();
    EXPECT_FALSE(a.MediaCapture());
    // Low and not Full, to show that the camera comes back at a level other than the loudest.
    devices.SetSoundLevel(vek::hardware::AudioLevel::Low);
    Pump();
    EXPECT_TRUE(a.IsInitialized());
    EXPECT_TRUE(a.IsPreviewing());
}

TEST_F(MainRoad, ACaptureFailureReleasesTheCameraAndDisablesTheShutter) {
    Launch();
    auto a = Access();
    rear->RaiseFailed(1, "unplugged");
    Pump();
    EXPECT_FALSE(a.MediaCapture());
    EXPECT_FALSE(Element("TakeButton")->IsEnabled());
    EXPECT_EQ(vek::hardware::SimulatedDevices::Instance().DisplayRequestCount(), 0);
}

TEST_F(MainRoad, ADeniedCameraLeavesThePageWithoutPreviewUntilARelease) {
    // Has to be set before the launch, because the page opens the camera as it starts.
    vek::hardware::CameraRegistry::Instance().SetAccessDenied(true);
    Launch();
    auto a = Access();
    // Unlike after a capture failure, the capture object stays although its initialization was
    // refused. Whether the camera is usable is therefore told by IsInitialized and not by this
    // pointer.
    EXPECT_TRUE(a.MediaCapture());
    EXPECT_FALSE(a.IsInitialized());
    EXPECT_FALSE(Element("TakeButton")->IsEnabled());
    EXPECT_EQ(vek::hardware::SimulatedDevices::Instance().DisplayRequestCount(), 0);
}
