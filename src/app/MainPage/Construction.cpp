// The page's construction, markup loading and the connection of its elements.
#include "app/MainPage/MainPage.h"

#include "platform/foundation/Uri.h"

namespace VEK {

using foundation::Bind;

const foundation::Guid MainPage::RotationKey =
    foundation::Guid::Parse("C380465D-2271-428C-9B83-ECEA3B4A85C1");

const ui::TypeName& MainPage::PageType() {
    // Made on the first call, so it does not depend on the initialisation order of other statics,
    // and each caller gets the same object. The lambda is the factory for the page.
    static const ui::TypeName type{"VEK.MainPage", [] { return std::make_shared<MainPage>(); }};
    return type;
}

// The orientation sensor may be null on a device without one, and its uses are guarded for that;
// the display information and media controls are used without such a check.
MainPage::MainPage()
    : _displayInformation(devices::DisplayInformation::GetForCurrentView()),
      _orientationSensor(devices::SimpleOrientationSensor::GetDefault()),
      _displayRequest(std::make_shared<devices::DisplayRequest>()),
      _systemMediaControls(devices::SystemMediaTransportControls::GetForCurrentView()) {
    // Start values only: DisplayInformation_OrientationChanged replaces the orientation, and the
    // two camera switch buttons replace the panel. If no camera sits at the wanted panel,
    // FindCameraDeviceByPanelAsync falls back to the first one found.
    _displayOrientation = devices::DisplayOrientations::Portrait;
    _cameraMode = true;
    _currentCamera = media::Panel::Back;
    FileNamePrefix = "VEK";
    FolderName = "VEK";

    // Element pointers such as ZoomSlider and FocusCanvas are empty until the markup is loaded and
    // Connect has filled them, so code that touches elements has to come after this call.
    InitializeComponent();
    NavigationCacheMode(ui::NavigationCacheMode::Disabled);

    auto application = ui::Application::Current();
    application->Suspending.Add(Bind(this, &MainPage::Application_Suspending));
    application->Resuming.Add(Bind(this, &MainPage::Application_Resuming));

    ShootTimer = std::make_shared<ui::DispatcherTimer>();
    // Sets a tick of one second but does not start the timer.
    ShootTimer->Interval(foundation::Seconds(1));
    ShootTimer->Tick.Add(Bind(this, &MainPage::ShootTimer_Tick));
}

MainPage::~MainPage() {
    // The page lives as long as the process in the application, but a host that is torn down (as
    // in tests) destroys it: no event source may call into it afterwards.
    if (auto application = ui::Application::Current()) {
        // Removal is given a freshly made Bind instead of a stored token, so it has to name the
        // same object and method as the Add in the constructor.
        application->Suspending.Remove(Bind(this, &MainPage::Application_Suspending));
        application->Resuming.Remove(Bind(this, &MainPage::Application_Resuming));
    }
    // From here on the handlers of RegisterEventHandlers are removed without asking
    // _eventsRegistered, so these calls also run when the handlers were never added or are already
    // gone. A handler added there needs its removal here as well as in UnregisterEventHandlers.
    devices::HardwareButtons::CameraPressed.Remove(Bind(this, &MainPage::HardwareButtons_CameraPressed));
    if (_orientationSensor) {
        _orientationSensor->OrientationChanged.Remove(Bind(this, &MainPage::OrientationSensor_OrientationChanged));
    }
    _displayInformation->OrientationChanged.Remove(Bind(this, &MainPage::DisplayInformation_OrientationChanged));
    _systemMediaControls->PropertyChanged.Remove(Bind(this, &MainPage::SystemMediaControls_PropertyChanged));
    if (auto capture = Capture()) {
        // Both handlers go before Close, so that an event raised while the capture closes cannot
        // reach a page that is half destroyed.
        capture->RecordLimitationExceeded.Remove(Bind(this, &MainPage::MediaCapture_RecordLimitationExceeded));
        capture->Failed.Remove(Bind(this, &MainPage::MediaCapture_Failed));
        capture->Close();
    }
}

void MainPage::InitializeComponent() {
    // A second load would run Connect again and subscribe the click handlers twice, so that one
    // tap would act two times.
    if (_contentLoaded) {
        return;
    }
    _contentLoaded = true;
    ui::Application::LoadComponent(*this, foundation::Uri("ms-appx:///MainPage.xaml"),
                                   ui::ComponentResourceLocation::Application);
}

// Called with the number the markup gives an element: stores the element in its field and
// subscribes its handlers. The numbers must agree with the markup, and an element given a new
// number needs a case here.
void MainPage::Connect(int32_t connectionId, std::shared_ptr<ui::DependencyObject> target) {
    switch (connectionId) {
    case 1:
        CameraGrid = ui::As<ui::Grid>(target);
        break;
    case 2:
        PreviewControl = ui::As<ui::CaptureElement>(target);
        PreviewControl->Tapped.Add(Bind(this, &MainPage::PreviewControl_Tapped));
        break;
    case 3:
        FocusButton = ui::As<ui::Button>(target);
        FocusButton->Click.Add(Bind(this, &MainPage::FocusButton_Click));
        break;
    case 4:
        TakeButton = ui::As<ui::Button>(target);
        TakeButton->Click.Add(Bind(this, &MainPage::TakeButton_Click));
        break;
    case 5:
        GalleryButton = ui::As<ui::Button>(target);
        GalleryButton->Click.Add(Bind(this, &MainPage::GalleryButton_Click));
        break;
    case 6:
        GalleryButtonImage = ui::As<ui::Image>(target);
        break;
    case 7:
        TakeButtonImage = ui::As<ui::Image>(target);
        break;
    case 8:
        TakeButtonText = ui::As<ui::TextBlock>(target);
        break;
    case 9:
        FocusButtonImage = ui::As<ui::Image>(target);
        break;
    case 10:
        ZoomPanel = ui::As<ui::StackPanel>(target);
        break;
    case 11:
        TimerPanel = ui::As<ui::StackPanel>(target);
        break;
    case 12:
        CountDownPanel = ui::As<ui::StackPanel>(target);
        break;
    case 13:
        CountDownTextPanel = ui::As<ui::TextBlock>(target);
        break;
    case 14:
    case 15:
    case 16:
    case 17:
        // The four radio buttons share one handler and are not kept in fields, so the page cannot
        // reach them later by a member.
        ui::As<ui::RadioButton>(target)->Click.Add(Bind(this, &MainPage::RadioButton_Click));
        break;
    case 18:
        ZoomValue = ui::As<ui::TextBlock>(target);
        break;
    case 19:
        ZoomSlider = ui::As<ui::Slider>(target);
        // SetUpZoom takes this subscription off while it sets the range and value of a new camera
        // and puts it back on leaving, so the handler must be the same in both places.
        ZoomSlider->ValueChanged.Add(Bind(this, &MainPage::ZoomSlider_ValueChanged));
        break;
    case 20:
        SwitchCameraVideoButton = ui::As<ui::Button>(target);
        SwitchCameraVideoButton->Click.Add(Bind(this, &MainPage::SwitchCameraVideoButton_Click));
        break;
    case 21:
        SwitchToFrontCameraButton = ui::As<ui::Button>(target);
        SwitchToFrontCameraButton->Click.Add(Bind(this, &MainPage::SwitchToFrontCameraButton_Click));
        break;
    case 22:
        SwitchToRearCameraButton = ui::As<ui::Button>(target);
        SwitchToRearCameraButton->Click.Add(Bind(this, &MainPage::SwitchToRearCameraButton_Click));
        break;
    case 23:
        SwitchCameraVideoImage = ui::As<ui::Image>(target);
        break;
    case 24:
        FlashSwitchButton = ui::As<ui::Button>(target);
        FlashSwitchButton->Click.Add(Bind(this, &MainPage::FlashSwitchButton_Click));
        break;
    case 25:
        TimerButton = ui::As<ui::Button>(target);
        TimerButton->Click.Add(Bind(this, &MainPage::TimerButton_Click));
        break;
    case 26:
        TimerImage = ui::As<ui::Image>(target);
        break;
    case 27:
        FlashSwitchImage = ui::As<ui::Image>(target);
        break;
    case 28:
        // Emptied by InitializeCameraCoreAsync whenever it goes on to bring up a camera.
        FocusCanvas = ui::As<ui::Canvas>(target);
        break;
    default:
        // An unknown number is ignored without an error; the matching field simply stays empty.
        break;
    }
}

std::shared_ptr<ui::IComponentConnector>
MainPage::GetBindingConnector(int32_t, std::shared_ptr<ui::DependencyObject>) {
    // No element has a connector of its own; the wiring is all done in Connect.
    return nullptr;
}

void MainPage::ShowIcon(const std::shared_ptr<ui::Image>& image, const char* path) {
    // The path is relative, such as Assets/Buttons/center_focus_weak_white.png, and is resolved
    // against the page's own address. Each call makes a new BitmapImage, even for the icon already
    // shown.
    image->Source(std::make_shared<ui::BitmapImage>(foundation::Uri(BaseUri(), path)));
}

} // namespace VEK
