/*
 * Checks how the application launches, prelaunches, relaunches, fails to navigate and suspends,
 * and then how the main page is built and connected to its markup. The fixture has already run
 * Program::Main when a test body starts, but nothing is launched, so a test can change devices or
 * window content before it calls Launch. Results are read from the window's frame and activation
 * count, from the number of handlers on an event, and through MainPageAccess from the page's own
 * fields. The last test needs none of this and looks only at a constant.
 */
#include "AppFixture.h"

#include "platform/ui/Elements.h"

using namespace VEK;
namespace ui = vek::ui;
namespace foundation = vek::foundation;

TEST_F(AppFixture, FirstLaunchMakesOneFrameShowsThePageAndActivatesOnce) {
    Launch();
    auto frame = RootFrame();
    ASSERT_TRUE(frame);
    // Exactly one handler: the application subscribes when it makes the frame. The prelaunch test
    // checks the same number after a second launch, where subscribing again would give 2.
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
    // Calls the host directly because the fixture's Launch has no parameter for the previous
    // state, and therefore pumps by itself.
    host->Launch(false, "again", ui::ApplicationExecutionState::Terminated);
    Pump();
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(ui::Window::Current()->ActivationCount(), 2);
}

TEST_F(AppFixture, AWindowHoldingAnotherElementGetsANewFrame) {
    auto other = std::make_shared<ui::Grid>();
    // A Grid is not a frame, so the application cannot reuse the content and has to put its own
    // frame in the window.
    ui::Window::Current()->Content(other);
    Launch();
    ASSERT_TRUE(RootFrame());
    EXPECT_TRUE(Page());
}

TEST_F(AppFixture, AFailedNavigationRaisesTheFixedMessageWithTheFullTypeName) {
    // A prelaunch provides the frame, with its failure handler, without a page already in it.
    Launch(true);
    ui::TypeName broken{"X.Y",
                        []() -> std::shared_ptr<ui::Page> { throw foundation::PlatformError("no page"); }};
    try {
        RootFrame()->Navigate(broken, "");
        // Reached only if Navigate returns normally. The text checked below comes from the type
        // name X.Y; the factory's own message, no page, does not appear in it.
        FAIL() << "the navigation failure was not raised";
    } catch (const foundation::PlatformError& e) {
        EXPECT_EQ(e.Kind(), foundation::ErrorKind::General);
        EXPECT_STREQ(e.what(), "Failed to load Page X.Y");
    }
}

TEST_F(AppFixture, ASuspensionBeforeAnyPageTakesTheApplicationsOwnDeferralAndCompletesAtOnce) {
    Launch(true);
    // Starts at -1 so that a handler that did not run cannot pass for a count of 0.
    int taken = -1;
    int outstanding = -1;
    // Raised after the application's own handler, which subscribed first.
    auto token = host->App()->Suspending.Add([&](ui::DependencyObject*, const ui::SuspendingEventArgs& e) {
        taken = e.SuspendingOperation()->Taken();
        outstanding = e.SuspendingOperation()->Outstanding();
    });
    auto suspended = host->SuspendAsync();
    Pump();
    // The handler refers to the locals above, so it is taken off before they go out of scope.
    host->App()->Suspending.Remove(token);
    EXPECT_EQ(taken, 1) << "the application takes its deferral";
    EXPECT_EQ(outstanding, 0) << "and completes it at once";
    EXPECT_TRUE(suspended.IsDone());
}

TEST_F(AppFixture, TheConstructorReadsNoDeviceAndHooksTheApplicationAndTheSelfTimer) {
    auto& devices = vek::hardware::SimulatedDevices::Instance();
    // What the devices say is read at the start, not at construction.
    devices.SetSensorOrientation(vek::hardware::SensorOrientation::Rotated90);
    devices.SetDisplayOrientation(vek::hardware::ScreenOrientation::Landscape);
    // Cleared after the two settings, so that the empty log checked below speaks for the
    // constructor alone.
    devices.ClearCallLog();
    auto application = host->App();
    // Other handlers may be on these events already, so the test compares with the counts from
    // before instead of with fixed numbers.
    size_t suspending = application->Suspending.Count();
    size_t resuming = application->Resuming.Count();
    {
        // Made as the frame makes it, but not navigated to.
        auto page = std::dynamic_pointer_cast<MainPage>(MainPage::PageType().Create());
        ASSERT_TRUE(page);
        MainPageAccess a(*page);
        // Portrait and NotRotated are the page's starting values; had the constructor asked the
        // devices, Landscape and Rotated90 would show here.
        EXPECT_EQ(a.DisplayOrientation(), devices::DisplayOrientations::Portrait);
        EXPECT_EQ(a.DeviceOrientation(), devices::SimpleOrientation::NotRotated);
        EXPECT_EQ(application->Suspending.Count(), suspending + 1);
        EXPECT_EQ(application->Resuming.Count(), resuming + 1);
        ASSERT_TRUE(a.ShootTimer());
        EXPECT_EQ(a.ShootTimer()->Interval(), foundation::Seconds(1));
        EXPECT_EQ(a.ShootTimer()->Tick.Count(), 1u);
        // The self-timer has its handler but must not run until a picture is delayed.
        EXPECT_FALSE(a.ShootTimer()->IsEnabled());
        EXPECT_TRUE(a.ContentLoaded());
        EXPECT_TRUE(a.PreviewControl()) << "the markup is connected";
        EXPECT_FALSE(a.MediaCapture());
        EXPECT_TRUE(devices.CallLog().empty()) << ::testing::PrintToString(devices.CallLog());
    }
    // Its end takes both subscriptions off again.
    EXPECT_EQ(application->Suspending.Count(), suspending);
    EXPECT_EQ(application->Resuming.Count(), resuming);
}

TEST_F(AppFixture, APageWithoutAnOrientationSensorIsBuiltAllTheSame) {
    // Replaces the phone profile chosen in SetUp, and does so before Launch, because the page
    // looks for its sensor while it is being built.
    vek::hardware::SimulatedDevices::Instance().Reset(vek::hardware::DeviceProfile::Desktop);
    Launch();
    ASSERT_TRUE(Page());
    EXPECT_FALSE(Access().OrientationSensor());
}

TEST_F(PageFixture, ConnectStoresEveryNamedElementAndHooksEveryHandler) {
    Launch();
    auto a = Access();
    const auto fields = a.NamedElements();
    ASSERT_EQ(fields.size(), 24u);
    for (const auto& [name, field] : fields) {
        auto inTree = FindByName(*Page(), name);
        ASSERT_TRUE(inTree) << name << " is not in the markup";
        EXPECT_EQ(inTree, field) << name;
    }
    // One handler on each event the markup connects.
    for (const char* button :
         {"FocusButton", "TakeButton", "GalleryButton", "SwitchCameraVideoButton",
          "SwitchToFrontCameraButton", "SwitchToRearCameraButton", "FlashSwitchButton", "TimerButton"}) {
        EXPECT_EQ(Element(button)->Click.Count(), 1u) << button;
    }
    EXPECT_EQ(Element<ui::CaptureElement>("PreviewControl")->Tapped.Count(), 1u);
    EXPECT_EQ(Element<ui::Slider>("ZoomSlider")->ValueChanged.Count(), 1u);
    for (const char* tag : {"0", "3", "5", "10"}) {
        auto radio = Radio(tag);
        ASSERT_TRUE(radio) << tag;
        EXPECT_EQ(radio->Click.Count(), 1u) << tag;
    }

    // Ids outside 1..28 are ignored; a wrong type is an invalid cast.
    auto grid = std::make_shared<ui::Grid>();
    // 0 and 29 are the nearest values on either side of the valid range; the comparison below
    // shows that neither changed a field.
    a.Connect(0, grid);
    a.Connect(29, grid);
    EXPECT_EQ(a.NamedElements(), fields);
    try {
        a.Connect(2, grid);
        FAIL() << "a Grid was taken for the CaptureElement";
    } catch (const foundation::PlatformError& e) {
        EXPECT_EQ(e.Kind(), foundation::ErrorKind::InvalidCast);
    }
    EXPECT_FALSE(a.GetBindingConnector(4));
}

TEST_F(AppFixture, ASecondInitializeComponentLoadsNothing) {
    Launch();
    auto a = Access();
    auto preview = a.PreviewControl();
    a.InitializeComponent();
    // The same pointer as before: loading the markup again would have made new elements and
    // replaced the field.
    EXPECT_EQ(a.PreviewControl(), preview);
}

TEST(MainPageKey, RotationKeyIsTheMediaPipelinesRotationAttribute) {
    EXPECT_EQ(MainPage::RotationKey.ToString(), "C380465D-2271-428C-9B83-ECEA3B4A85C1");
}
