#include "AppFixture.h"

#include "platform/ui/Elements.h"

using namespace VEK;
namespace ui = vek::ui;
namespace foundation = vek::foundation;

TEST_F(AppFixture, FirstLaunchMakesOneFrameShowsThePageAndActivatesOnce) {
    Launch();
    auto frame = RootFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->NavigationFailed.Count(), 1u);
    EXPECT_EQ(frame->CurrentSourcePageType().FullName, "VEK.MainPage");
    EXPECT_TRUE(Page());
    EXPECT_EQ(ui::Window::Current()->ActivationCount(), 1);
}

TEST_F(AppFixture, PrelaunchMakesTheFrameButNeitherNavigatesNorActivates) {
    Launch(true);
    auto frame = RootFrame();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->Content());
    EXPECT_EQ(ui::Window::Current()->ActivationCount(), 0);

    // The real launch that follows reuses that frame.
    Launch(false);
    EXPECT_EQ(RootFrame(), frame);
    EXPECT_EQ(frame->NavigationFailed.Count(), 1u);
    EXPECT_TRUE(Page());
    EXPECT_EQ(ui::Window::Current()->ActivationCount(), 1);
}

TEST_F(AppFixture, ASecondLaunchKeepsThePageAndActivatesAgain) {
    Launch();
    auto page = Page();
    host->Launch(false, "again", ui::ApplicationExecutionState::Terminated);
    Pump();
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(ui::Window::Current()->ActivationCount(), 2);
}

TEST_F(AppFixture, AWindowHoldingAnotherElementGetsANewFrame) {
    auto other = std::make_shared<ui::Grid>();
    ui::Window::Current()->Content(other);
    Launch();
    ASSERT_TRUE(RootFrame());
    EXPECT_TRUE(Page());
}

TEST_F(AppFixture, AFailedNavigationRaisesTheFixedMessageWithTheFullTypeName) {
    Launch(true);
    ui::TypeName broken{"X.Y",
                        []() -> std::shared_ptr<ui::Page> { throw foundation::PlatformError("no page"); }};
    try {
        RootFrame()->Navigate(broken, "");
        FAIL() << "the navigation failure was not raised";
    } catch (const foundation::PlatformError& e) {
        EXPECT_EQ(e.Kind(), foundation::ErrorKind::General);
        EXPECT_STREQ(e.what(), "Failed to load Page X.Y");
    }
}

TEST_F(AppFixture, SuspensionBeforeAnyPageCompletesAtOnce) {
    Launch(true);
    auto suspended = host->SuspendAsync();
    Pump();
    EXPECT_TRUE(suspended.IsDone());
}

TEST_F(AppFixture, ThePageStartsWithTheConstructorsValues) {
    auto& devices = vek::hardware::SimulatedDevices::Instance();
    devices.SetSensorOrientation(
        vek::hardware::SensorOrientation::Rotated90); // read at start, not at construction
    // Made as the frame makes it, but not navigated to: the start order would read the sensor.
    auto page = std::dynamic_pointer_cast<MainPage>(MainPage::PageType().Create());
    ASSERT_TRUE(page);
    MainPageAccess a(*page);
    EXPECT_EQ(a.DisplayOrientation(), devices::DisplayOrientations::Portrait);
    EXPECT_EQ(a.DeviceOrientation(), devices::SimpleOrientation::NotRotated);
    EXPECT_EQ(a.CurrentCamera(), media::Panel::Back);
    EXPECT_TRUE(a.CameraMode());
    EXPECT_EQ(a.FileNamePrefix(), "VEK");
    EXPECT_EQ(a.FolderName(), "VEK");
    EXPECT_EQ(a.TimerInterval(), 0);
    EXPECT_EQ(a.CountDown(), 0);
    EXPECT_FALSE(a.PicturesFolder());
    EXPECT_FALSE(a.VideosFolder());
    EXPECT_FALSE(a.LastFileCreated());
    EXPECT_FALSE(a.MediaRecording());
    EXPECT_FALSE(a.FlashTimer());
    EXPECT_FALSE(a.IsInitialized() || a.IsPreviewing() || a.IsRecording() || a.FlashControl() ||
                 a.FrontCamera() || a.FocusControl() || a.AutoFocus() || a.IsFocused() || a.Mirroring() ||
                 a.ExternalCamera());
    ASSERT_TRUE(a.ShootTimer());
    EXPECT_EQ(a.ShootTimer()->Interval(), foundation::Seconds(1));
    EXPECT_FALSE(a.ShootTimer()->IsEnabled());
    EXPECT_TRUE(a.ContentLoaded());
    EXPECT_TRUE(a.OrientationSensor());
    EXPECT_EQ(page->NavigationCacheMode(), ui::NavigationCacheMode::Disabled);
}

TEST_F(AppFixture, APageWithoutAnOrientationSensorIsBuiltAllTheSame) {
    vek::hardware::SimulatedDevices::Instance().Reset(vek::hardware::DeviceProfile::Desktop);
    Launch();
    ASSERT_TRUE(Page());
    EXPECT_FALSE(Access().OrientationSensor());
}

TEST_F(AppFixture, ConnectStoresTheElementsAndHooksTheirHandlers) {
    Launch();
    auto a = Access();
    // Every named element is found in the page's tree, as its field holds it.
    EXPECT_EQ(FindByName(*Page(), "PreviewControl"),
              std::static_pointer_cast<ui::UIElement>(a.PreviewControl()));
    EXPECT_EQ(FindByName(*Page(), "FocusCanvas"), std::static_pointer_cast<ui::UIElement>(a.FocusCanvas()));

    // Ids outside 1..28 are ignored; a wrong type is an invalid cast.
    auto grid = std::make_shared<ui::Grid>();
    a.Connect(0, grid);
    a.Connect(29, grid);
    EXPECT_NE(std::static_pointer_cast<ui::UIElement>(grid),
              std::static_pointer_cast<ui::UIElement>(a.PreviewControl()));
    try {
        a.Connect(2, grid);
        FAIL() << "a Grid was taken for the CaptureElement";
    } catch (const foundation::PlatformError& e) {
        EXPECT_EQ(e.Kind(), foundation::ErrorKind::InvalidCast);
    }

    // The four radio buttons share one handler and are stored nowhere.
    auto radio = std::make_shared<ui::RadioButton>();
    a.Connect(15, radio);
    EXPECT_EQ(radio->Click.Count(), 1u);
    EXPECT_FALSE(a.GetBindingConnector(4));
}

TEST_F(AppFixture, ASecondInitializeComponentLoadsNothing) {
    Launch();
    auto a = Access();
    auto preview = a.PreviewControl();
    a.InitializeComponent();
    EXPECT_EQ(a.PreviewControl(), preview);
}

TEST(MainPageKey, RotationKeyIsTheMediaPipelinesRotationAttribute) {
    EXPECT_EQ(MainPage::RotationKey.ToString(), "C380465D-2271-428C-9B83-ECEA3B4A85C1");
}
