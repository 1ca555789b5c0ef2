// Runs the application on a manual clock with simulated devices and cameras, in a temporary home.
#pragma once

#include "app/App.h"
#include "app/MainPage/MainPage.h"
#include "hardware/camera/CameraRegistry.h"
#include "hardware/camera/SimulatedCamera.h"
#include "hardware/sensors/SimulatedDevices.h"
#include "platform/foundation/DateTime.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/UnhandledError.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/ui/Elements.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Package.h"
#include "platform/ui/VisualTreeHelper.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VEK {

// The page's private record, for assertions.
class MainPageAccess {
public:
    // Holds a plain reference and no share of ownership, so an accessor is valid only as long as
    // its page. After a test tears down and sets up again it has to fetch a new one through
    // Access().
    explicit MainPageAccess(MainPage& page) : p(page) {}
    MainPage& p;

    // These accessors return references, so a test can set the page's state as well as read it,
    // for example AutoFocus() = true before a camera switch.
    auto& DeviceOrientation() { return p._deviceOrientation; }
    auto& DisplayOrientation() { return p._displayOrientation; }
    auto& OrientationSensor() { return p._orientationSensor; }
    auto& PicturesFolder() { return p._capturePicturesFolder; }
    auto& VideosFolder() { return p._captureVideosFolder; }
    // Returned by value, unlike its neighbours: a test can keep the capture it got and compare it
    // with the page's later one to see whether the camera was released or taken again.
    auto MediaCapture() { return p.Capture(); }
    auto& IsInitialized() { return p._isInitialized; }
    auto& IsPreviewing() { return p._isPreviewing; }
    auto& IsRecording() { return p._isRecording; }
    auto& FlashControl() { return p._isSupportedFlashControl; }
    auto& FrontCamera() { return p._isSupportedFrontCamera; }
    auto& FocusControl() { return p._focusControl; }
    auto& AutoFocus() { return p._autoFocus; }
    auto& IsFocused() { return p._isFocused; }
    auto& CameraMode() { return p._cameraMode; }
    auto& CurrentCamera() { return p._currentCamera; }
    auto& Mirroring() { return p._mirroringPreview; }
    auto& ExternalCamera() { return p._externalCamera; }
    auto& MediaRecording() { return p._mediaRecording; }
    auto& FileNamePrefix() { return p.FileNamePrefix; }
    auto& FolderName() { return p.FolderName; }
    auto& LastFileCreated() { return p.LastFileCreated; }
    auto& TimerInterval() { return p.TimerInterval; }
    auto& CountDown() { return p.CountDown; }
    auto& ShootTimer() { return p.ShootTimer; }
    auto& FlashTimer() { return p.FlashTimer; }
    auto& ContentLoaded() { return p._contentLoaded; }
    auto& PreviewControl() { return p.PreviewControl; }
    auto& FocusCanvas() { return p.FocusCanvas; }
    auto& DisplayInformation() { return p._displayInformation; }
    auto& SystemMediaControls() { return p._systemMediaControls; }

    // The 24 element fields with the names the markup gives their elements.
    std::vector<std::pair<std::string, std::shared_ptr<vek::ui::UIElement>>> NamedElements() {
        // Each call copies the current pointers in a fixed order, so comparing two results shows
        // whether a field was reassigned in between. The elements are compared by identity, not by
        // content.
        return {{"CameraGrid", p.CameraGrid},
                {"PreviewControl", p.PreviewControl},
                {"FocusButton", p.FocusButton},
                {"TakeButton", p.TakeButton},
                {"GalleryButton", p.GalleryButton},
                {"GalleryButtonImage", p.GalleryButtonImage},
                {"TakeButtonImage", p.TakeButtonImage},
                {"TakeButtonText", p.TakeButtonText},
                {"FocusButtonImage", p.FocusButtonImage},
                {"ZoomPanel", p.ZoomPanel},
                {"TimerPanel", p.TimerPanel},
                {"CountDownPanel", p.CountDownPanel},
                {"CountDownTextPanel", p.CountDownTextPanel},
                {"ZoomValue", p.ZoomValue},
                {"ZoomSlider", p.ZoomSlider},
                {"SwitchCameraVideoButton", p.SwitchCameraVideoButton},
                {"SwitchToFrontCameraButton", p.SwitchToFrontCameraButton},
                {"SwitchToRearCameraButton", p.SwitchToRearCameraButton},
                {"SwitchCameraVideoImage", p.SwitchCameraVideoImage},
                {"FlashSwitchButton", p.FlashSwitchButton},
                {"TimerButton", p.TimerButton},
                {"TimerImage", p.TimerImage},
                {"FlashSwitchImage", p.FlashSwitchImage},
                {"FocusCanvas", p.FocusCanvas}};
    }

    void InitializeComponent() { p.InitializeComponent(); }
    void Connect(int32_t id, std::shared_ptr<vek::ui::DependencyObject> target) {
        p.Connect(id, std::move(target));
    }
    auto GetBindingConnector(int32_t id) { return p.GetBindingConnector(id, nullptr); }
    auto GetCameraOrientation() { return p.GetCameraOrientation(); }
    auto SetPreviewRotationAsync() { return p.SetPreviewRotationAsync(); }
    auto GetPreviewStreamRectInControl() { return p.GetPreviewStreamRectInControl(); }
    auto ConvertUiTapToPreviewRect(vek::foundation::Point tap, vek::foundation::Size size,
                                   vek::foundation::Rect r) {
        return p.ConvertUiTapToPreviewRect(tap, size, r);
    }
    void UpdateButtonOrientation() { p.UpdateButtonOrientation(); }
    // The index must lie in 0 to 10, the order of the list below; 0 is the take button, whose
    // angle serves the device event tests as a sample of the icons.
    std::shared_ptr<vek::ui::UIElement> Turned(int index) {
        const std::shared_ptr<vek::ui::UIElement> all[] = {p.TakeButton,
                                                           p.FlashSwitchButton,
                                                           p.TimerButton,
                                                           p.SwitchCameraVideoButton,
                                                           p.SwitchToFrontCameraButton,
                                                           p.SwitchToRearCameraButton,
                                                           p.FocusButton,
                                                           p.GalleryButton,
                                                           p.ZoomValue,
                                                           p.TimerPanel,
                                                           p.CountDownPanel};
        return all[index];
    }
};

// The element of the tree with this name, or null.
inline std::shared_ptr<vek::ui::UIElement> FindByName(const vek::ui::UIElement& root,
                                                      const std::string& name) {
    // Depth first, each child before its own descendants, so with duplicate names the first one in
    // that order wins. The root itself is not compared, only what lies below it.
    for (size_t i = 0; i < vek::ui::VisualTreeHelper::GetChildrenCount(root); ++i) {
        auto child = vek::ui::VisualTreeHelper::GetChild(root, i);
        // An element that is no FrameworkElement cannot match by name, but the search still goes
        // down into it.
        if (auto fe = std::dynamic_pointer_cast<vek::ui::FrameworkElement>(child); fe && fe->Name() == name) {
            return child;
        }
        if (auto found = FindByName(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Sets an environment variable for one scope and puts back what was there before.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : _name(name) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the variable changes.
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        // A variable that was not set before is removed again rather than set to an empty string,
        // since programs can tell the two apart.
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive this object; a string literal does.
    const char* _name;
    std::optional<std::string> _old;
};

// Makes a new directory, points the home and XDG variables into it, and deletes the tree at the
// end. It has to exist before the application starts, so that paths derived from these variables
// land in it.
class TemporaryHome {
public:
    TemporaryHome() {
        // A writable array and not a literal, because mkdtemp replaces the six X characters in
        // place with the name it picked.
        char pattern[] = "/tmp/vek-app-XXXXXX";
        _path = ::mkdtemp(pattern);
        Set("HOME", _path);
        Set("XDG_CONFIG_HOME", _path / ".config");
        Set("XDG_DATA_HOME", _path / ".local/share");
    }
    ~TemporaryHome() {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program if it happened in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    static void Set(const char* name, const std::filesystem::path& value) {
        ::setenv(name, value.c_str(), 1);
    }
    std::filesystem::path _path;
};

// SetUp builds the simulated world and the application but launches nothing; each test calls
// Launch itself, so it can first change devices, cameras or window content.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The devices and the camera registry are process-wide singletons, so what an earlier test
        // left in them is reset before the application is made.
        vek::hardware::SimulatedDevices::Instance().Reset(vek::hardware::DeviceProfile::Phone);
        vek::hardware::SimulatedDevices::Instance().SetClock(clock);
        auto& cameras = vek::hardware::CameraRegistry::Instance();
        cameras.Reset();
        rear = vek::hardware::SimulatedCamera::CreateDefault("rear");
        front = vek::hardware::SimulatedCamera::CreateDefault("front");
        // The order of this list matters when no camera sits on the wanted panel, because the page
        // then takes the first one.
        cameras.SetCameras({rear, front});
        vek::foundation::Executor::SetDefault(std::make_shared<vek::foundation::InlineExecutor>());
        vek::ui::Package::SetInstalledLocation(VEK_TEST_PACKAGE_DIR);
        host = std::make_unique<vek::ui::ApplicationHost>(clock);
        // Runs last, when devices, cameras, executor, package location and host are in place,
        // since the application it starts may ask for them.
        Program::Main({});
    }
    void TearDown() override {
        // Work still queued is run while the host exists. This dereferences the host, which the
        // next line clears, so a second TearDown needs a SetUp in between.
        Pump();
        host.reset();
        vek::hardware::CameraRegistry::Instance().Reset();
    }

    void Launch(bool prelaunch = false, const std::string& arguments = "launch-args") {
        // The launch only queues part of its work; pumping here means that a test sees the settled
        // state when Launch returns.
        host->Launch(prelaunch, arguments);
        Pump();
    }
    void Pump() { host->Dispatcher()->RunUntilIdle(); }
    // Moves the manual time forward by the given milliseconds, so a test gets past timers and
    // animations without really waiting.
    void Advance(int ms) { host->Dispatcher()->AdvanceBy(vek::foundation::Milliseconds(ms)); }

    std::shared_ptr<vek::ui::Frame> RootFrame() {
        // Null when the window is empty or holds something other than a frame, as before the first
        // launch.
        return std::dynamic_pointer_cast<vek::ui::Frame>(vek::ui::Window::Current()->Content());
    }
    std::shared_ptr<MainPage> Page() {
        auto frame = RootFrame();
        // Null after a prelaunch too, where the frame exists but has no page in it yet.
        return frame ? std::dynamic_pointer_cast<MainPage>(frame->Content()) : nullptr;
    }
    // Needs a page that is showing, since the result of Page() is dereferenced unchecked. The
    // shared pointer made here ends with the statement; the frame's hold on the page keeps the
    // reference valid.
    MainPageAccess Access() { return MainPageAccess(*Page()); }

    // Declared first, so the variables are set before any other member is built, and the directory
    // is deleted after the host and the cameras are gone.
    TemporaryHome home;
    std::shared_ptr<vek::foundation::ManualClock> clock = std::make_shared<vek::foundation::ManualClock>();
    std::unique_ptr<vek::ui::ApplicationHost> host;
    std::shared_ptr<vek::hardware::SimulatedCamera> rear;
    std::shared_ptr<vek::hardware::SimulatedCamera> front;
};

// The page driven as its user and its devices would: elements by name, clicks, taps, a settable
// local time, and the errors that escaped fire-and-forget handlers.
class PageFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        errors.clear(); // a table test sets up again for each row
        // The lambda reads the member at each call, so a test can change now while the page runs.
        // The previous source is kept because the lambda points at this fixture and must be taken
        // out before the fixture ends.
        previousTime = vek::foundation::SetLocalTimeSource([this] { return now; });
        previousHandler = vek::foundation::SetUnhandledErrorHandler([this](std::exception_ptr error) {
            std::lock_guard lock(errorsMutex);
            errors.push_back(vek::foundation::DescribeError(error));
        });
    }
    void TearDown() override {
        // The base goes first: its last pump and the end of the host can still raise errors or ask
        // for the time, and both hooks have to be in place for that.
        AppFixture::TearDown();
        vek::foundation::SetLocalTimeSource(previousTime);
        vek::foundation::SetUnhandledErrorHandler(previousHandler);
    }

    // A missing name and a wrong type both give null and a failure that carries the name. The
    // failure is not fatal, so the test goes on with the null pointer.
    template <class T = vek::ui::Button> std::shared_ptr<T> Element(const std::string& name) {
        auto element = std::dynamic_pointer_cast<T>(FindByName(*Page(), name));
        EXPECT_TRUE(element) << name;
        return element;
    }
    // A user's click: false when the button is hidden or disabled.
    bool Click(const std::string& name) {
        // The result is kept before pumping, since the handlers that run then may hide or disable
        // the button.
        bool acted = Element(name)->PerformClick();
        Pump();
        return acted;
    }
    // The radio button of the self-timer panel with this tag.
    std::shared_ptr<vek::ui::RadioButton> Radio(const std::string& tag) {
        // A std::function rather than auto, because the lambda has to name itself to go down the
        // tree.
        std::function<std::shared_ptr<vek::ui::RadioButton>(const vek::ui::UIElement&)> find =
            [&](const vek::ui::UIElement& root) -> std::shared_ptr<vek::ui::RadioButton> {
            for (size_t i = 0; i < vek::ui::VisualTreeHelper::GetChildrenCount(root); ++i) {
                auto child = vek::ui::VisualTreeHelper::GetChild(root, i);
                if (auto radio = std::dynamic_pointer_cast<vek::ui::RadioButton>(child);
                    radio && radio->Tag() == tag) {
                    return radio;
                }
                if (auto found = find(*child)) {
                    return found;
                }
            }
            return nullptr;
        };
        return find(*Page());
    }
    // Opens the self-timer panel and chooses the delay with this tag.
    void ChooseTimer(const std::string& tag) {
        // Clicks the timer button only when the panel is not yet visible, so the helper works from
        // either state.
        if (Element<vek::ui::StackPanel>("TimerPanel")->Visibility() != vek::ui::Visibility::Visible) {
            ASSERT_TRUE(Click("TimerButton"));
        }
        auto radio = Radio(tag);
        // A fatal assertion leaves only this helper, not the test that called it; it is also the
        // reason why the helper returns void.
        ASSERT_TRUE(radio) << tag;
        ASSERT_TRUE(radio->PerformClick()) << tag;
        Pump();
    }
    // The package path an image shows ("/Assets/Buttons/x.png"); empty for a picture from a stream.
    static std::string Icon(const std::shared_ptr<vek::ui::Image>& image) {
        auto bitmap = std::dynamic_pointer_cast<vek::ui::BitmapImage>(image->Source());
        if (!bitmap || !bitmap->UriSource()) {
            return {};
        }
        return bitmap->UriSource()->Path();
    }
    std::string Icon(const std::string& imageName) { return Icon(Element<vek::ui::Image>(imageName)); }
    // How often the camera was asked for this operation.
    static int CountOf(const vek::hardware::SimulatedCamera& camera, const std::string& operation) {
        int count = 0;
        for (const auto& name : camera.CallNames()) {
            // The comparison adds 1 or 0: for the calls Close, LockAsync, Close and the operation
            // Close the result is 2.
            count += name == operation;
        }
        return count;
    }
    // The arguments of the camera's calls of this operation, in order.
    static std::vector<std::string> ArgumentsOf(const vek::hardware::SimulatedCamera& camera,
                                                const std::string& operation) {
        std::vector<std::string> arguments;
        for (const auto& call : camera.Calls()) {
            if (call.Operation == operation) {
                arguments.push_back(call.Arguments);
            }
        }
        return arguments;
    }
    std::vector<std::string> Errors() {
        // Copies the list under the lock that the error handler takes as well, so the caller can
        // look through its copy while further errors arrive.
        std::lock_guard lock(errorsMutex);
        return errors;
    }
    std::filesystem::path Photos() const { return home.Path() / "Pictures" / "VEK"; }
    std::filesystem::path Videos() const { return home.Path() / "Videos" / "VEK"; }
    static std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        // A folder that does not exist gives an iterator already at its end, and so an empty list,
        // instead of an exception.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            names.push_back(entry.path().filename().string());
        }
        // The file system lists entries in no fixed order; sorting lets tests compare with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    vek::hardware::SimulatedDevices& Devices() { return vek::hardware::SimulatedDevices::Instance(); }

    // The fixed local time behind the file names. They use a twelve-hour clock: 13:05:09 on 4
    // March 2017 becomes 20170304010509, with 01 for the hour.
    vek::foundation::LocalDateTime now{2017, 3, 4, 13, 5, 9};
    vek::foundation::LocalTimeSource previousTime;
    vek::foundation::UnhandledErrorHandler previousHandler;
    std::mutex errorsMutex;
    std::vector<std::string> errors;
};

} // namespace VEK
