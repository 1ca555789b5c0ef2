/*
 * Hosts the application on a chosen clock, with its devices, cameras and microphone, and drives it
 * as a user would. The constructor sets up process-wide state (default executor, local time,
 * device registries) before it builds the host, and the destructor lets queued work finish before
 * it takes most of that down. Input methods return nothing on success and a sentence with the
 * reason otherwise. In virtual time AdvanceTime is what moves the clock, in frame-sized steps that
 * make simulated cameras and microphone deliver; in real time it runs the dispatcher while other
 * threads deliver.
 */
#include "shell/ShellSession.h"

#include "platform/foundation/DateTime.h"
#include "platform/foundation/Executor.h"
#include "platform/ui/ButtonBase.h"
#include "platform/ui/CaptureElement.h"
#include "platform/ui/ContentControl.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dumpable.h"
#include "platform/ui/Frame.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "shell/ElementSearch.h"
#include "shell/FirstFrameReport.h"
#include "shell/StateLine.h"

#include <nlohmann/json.hpp>

#if VEK_HARDWARE_SENSORS_LINKED
#include "hardware/sensors/SimulatedDevices.h"
#endif
#if VEK_HARDWARE_CAMERA_LINKED
#include "hardware/camera/CameraRegistry.h"
#include "hardware/camera/SimulatedCamera.h"
#endif

#if VEK_HARDWARE_GSTREAMER_LINKED
#include "hardware/gstreamer/RealCameras.h"
#endif

#if VEK_HARDWARE_AUDIO_LINKED
#include "hardware/audio/MicrophoneRegistry.h"
#include "hardware/audio/SimulatedMicrophone.h"
#endif
#if VEK_HARDWARE_GSTREAMER_LINKED
#include "hardware/gstreamer/GstMicrophone.h"
#endif

#if VEK_MEDIA_LINKED
#include "platform/media/CaptureStatus.h"
#include "platform/media/CodecLibrary.h"
#include "platform/storage/StorageItemThumbnail.h"
#endif

#include <algorithm>
#include <iostream>
#include <thread>

namespace vek::shell {

namespace {

// The ending of the refusal given by a method whose subsystem is not linked into this build; the
// caller puts its own command name and the colon before it.
constexpr const char* kNotYet = "not available yet in this build";
// A suspended application is not on the screen: no input reaches it.
constexpr const char* kSuspendedRefusal = ": refused, the application is suspended";
// One frame period of the simulated cameras (30 frames a second).
constexpr foundation::TimeSpan kFramePeriod{10'000'000 / 30};

#if VEK_HARDWARE_SENSORS_LINKED
hardware::SimulatedDevices& Devices() {
    return hardware::SimulatedDevices::Instance();
}
#endif

} // namespace

// Settles Auto into Real or Simulated before a session is built, and tells on `err` when the run
// falls back. It works on its own copy of the options, so the caller has to use the returned ones.
ShellOptions ResolveCameraChoice(ShellOptions options, std::ostream& err) {
    if (options.CameraChoice == CameraSelection::Simulated) {
        return options;
    }
#if VEK_HARDWARE_GSTREAMER_LINKED
    auto& real = hardware::RealCameras::Instance();
    auto problem = real.Problem();
    // The list is asked only when there is no problem to report. Both "cannot look" and "looked
    // and found none" lead to the fallback.
    bool any = !problem && !real.List().empty();
    // An explicit wish for real cameras is kept even when none can be used. The run then starts
    // without a camera instead of quietly taking simulated ones.
    if (options.CameraChoice == CameraSelection::Real) {
        if (problem) {
            err << "vek-camera: no real camera can be used: " << *problem << '\n';
        } else if (!any) {
            err << "vek-camera: no real camera is connected; one plugged in later is found when the "
                   "camera starts again\n";
        }
        return options;
    }
    if (any) {
        options.CameraChoice = CameraSelection::Real;
        options.Cameras.clear(); // no simulated camera runs beside the real ones
        return options;
    }
    // The line is left open here. The problem, if any, is added in brackets, and the shared ending
    // below completes it, in this branch as in the build without real cameras.
    err << "vek-camera: no real camera found";
    if (problem) {
        err << " (" << *problem << ")";
    }
#else
    if (options.CameraChoice == CameraSelection::Real) {
        err << "vek-camera: this build has no real cameras\n";
        return options;
    }
    err << "vek-camera: this build has no real cameras";
#endif
    err << "; using the simulated rear and front cameras\n";
    options.CameraChoice = CameraSelection::Simulated;
    options.Cameras = {"rear", "front"};
    return options;
}

// Real cameras overrule the wished time, since they send frames at their own pace. Call it with
// options that ResolveCameraChoice has settled: Auto would keep `preferred` even where real
// cameras are then found.
SessionTime TimeForCameras(const ShellOptions& options, SessionTime preferred) {
    return options.CameraChoice == CameraSelection::Real ? SessionTime::RealTime : preferred;
}

// The order matters: the clock comes first because devices, local time and host all take it, the
// cameras come before the microphone, which reads their epoch, and the host comes before the
// window size, which is set on its window.
ShellSession::ShellSession(const ShellOptions& options, SessionTime time) : _options(options), _time(time) {
    if (_time == SessionTime::Virtual) {
        _clock = std::make_shared<foundation::ManualClock>();
        // With the inline executor background work runs on the calling thread, so a virtual run
        // does not depend on thread timing.
        foundation::Executor::SetDefault(std::make_shared<foundation::InlineExecutor>());
    } else {
        _clock = std::make_shared<foundation::SteadyClock>();
        foundation::Executor::SetDefault(std::make_shared<foundation::ThreadPoolExecutor>());
    }
    _start = _clock->Now();
    if (_time == SessionTime::Virtual) {
        // One clock: the local time (photo names, their capture time) starts at the real time
        // and moves with the virtual time, so photos taken seconds apart get their own names.
        auto realStart = std::chrono::system_clock::now();
        // The source holds its own share of the clock and copies of both start times, so it does
        // not reach into the session. When the virtual clock has moved 3 seconds, the local time
        // is realStart plus 3 seconds. The source it replaces is kept for the destructor.
        _previousLocalTime = foundation::SetLocalTimeSource([clock = _clock, start = _start, realStart] {
            return foundation::ToLocalDateTime(
                realStart +
                std::chrono::duration_cast<std::chrono::system_clock::duration>(clock->Now() - start));
        });
        _ownsLocalTime = true;
    }
    ConfigureDevices();
    ConfigureCameras();
    ConfigureMicrophone();
    _host = std::make_unique<ui::ApplicationHost>(_clock);
    if (_options.Device == DeviceProfileName::Desktop) {
        SetWindowSize(foundation::Size(640, 360));
    } else {
        SetWindowSize(foundation::Size(360, 640));
    }
}

ShellSession::~ShellSession() {
    // Work still queued may refer to the application: let it finish before the host goes. The
    // pool's workers finish theirs first (their completions post to the dispatcher, which must
    // still be there), then what they posted runs.
    auto settle = [this] {
        // An exception leaving a destructor would end the process, so a failure in the last queued
        // work is reported and the teardown goes on.
        try {
            Settle();
        } catch (...) {
            foundation::ReportUnhandledError(std::current_exception());
        }
    };
    settle();
    {
        // `pool` keeps the old executor alive until the inline one has taken its place. Work
        // started from then on runs at once and cannot reach a pool that is being joined.
        auto pool = foundation::Executor::Default();
        foundation::Executor::SetDefault(std::make_shared<foundation::InlineExecutor>());
    } // joins the pool's workers when nothing else holds it
    // The second round runs what the workers posted while they finished. It must come after the
    // block above and before the host, which owns the dispatcher, is gone.
    settle();
    _host.reset();
    // Set in virtual time only; a real-time session did not replace the source and has nothing to
    // put back.
    if (_ownsLocalTime) {
        foundation::SetLocalTimeSource(std::move(_previousLocalTime));
    }
#if VEK_HARDWARE_AUDIO_LINKED
    // The registry lets go first, then the session drops its own share of the simulated
    // microphone.
    hardware::MicrophoneRegistry::Instance().Reset();
    _simulatedMicrophone.reset();
#endif
#if VEK_HARDWARE_CAMERA_LINKED
    hardware::CameraRegistry::Instance().Reset();
#endif
#if VEK_HARDWARE_SENSORS_LINKED
    // The devices outlive this session, so a hook left behind could be called after the things it
    // refers to are gone.
    Devices().SetDisplayRequestHook(nullptr);
#endif
}

void ShellSession::ConfigureDevices() {
#if VEK_HARDWARE_SENSORS_LINKED
    // The reset must come before the scale is read below, so that the scale is that of the profile
    // just chosen.
    Devices().Reset(_options.Device == DeviceProfileName::Desktop ? hardware::DeviceProfile::Desktop
                                                                  : hardware::DeviceProfile::Phone);
    Devices().SetClock(_clock);
#endif
#if VEK_MEDIA_LINKED && VEK_HARDWARE_SENSORS_LINKED
    // Gallery thumbnails follow the display's scale.
    storage::SetThumbnailScale(Devices().ScaleFactor());
#endif
}

void ShellSession::ConfigureCameras() {
#if VEK_HARDWARE_CAMERA_LINKED
    // The registry is shared by the whole process, so it is emptied before this run's access
    // setting and cameras go in.
    auto& registry = hardware::CameraRegistry::Instance();
    registry.Reset();
    registry.SetAccessDenied(_options.CameraAccessDenied);
    if (_options.CameraChoice == CameraSelection::Real) {
#if VEK_HARDWARE_GSTREAMER_LINKED
        // The list is asked afresh at every search, so a camera plugged in later is found.
        hardware::RealCameras::Instance().SetNoticeSink(
            [](const std::string& text) { std::cerr << "vek-camera: " << text << std::endl; });
        // Real cameras are given as a function, simulated ones below as a fixed list, because the
        // simulated set does not change during a run.
        registry.SetCameraSource([] { return hardware::RealCameras::Instance().List(); });
#endif
    } else {
        std::vector<std::shared_ptr<hardware::CameraDevice>> cameras;
        for (const auto& kind : _options.Cameras) {
            auto camera = hardware::SimulatedCamera::CreateDefault(kind);
            // Manual pacing makes a camera wait for EmitCameraFrames, which keeps its frames in
            // step with the virtual clock. In real time the camera paces itself.
            camera->SetPacing(_time == SessionTime::Virtual ? hardware::FramePacing::Manual
                                                            : hardware::FramePacing::RealTime);
            cameras.push_back(std::move(camera));
        }
        registry.SetCameras(std::move(cameras));
    }
#endif
#if VEK_MEDIA_LINKED
    // StateLine shows the last capture failure, so one from an earlier session in the same process
    // must not carry over.
    media::ClearCaptureFailure();
    // Videos get their gallery thumbnail from their first frame.
    media::InstallVideoThumbnailDecoder();
#endif
}

// Picks one of three outcomes: a system microphone, the simulated tone, or none. Auto with real
// cameras and no system microphone ends at the last line, because the camera list is then empty.
// "sim" gives the tone even beside real cameras.
void ShellSession::ConfigureMicrophone() {
#if VEK_HARDWARE_AUDIO_LINKED
    auto& registry = hardware::MicrophoneRegistry::Instance();
    registry.Reset();
    if (_options.Microphone == MicrophoneChoice::None) {
        // No reason is passed here, unlike at the end of the method, where a missing microphone is
        // explained.
        registry.SetMicrophone(nullptr); // the user chose silence: nothing to report
        return;
    }
    // One clock for picture and sound: the cameras' epoch.
    auto epoch = std::chrono::steady_clock::now();
#if VEK_HARDWARE_CAMERA_LINKED
    // The first simulated camera gives the epoch. With real cameras, or none, the casts find
    // nothing and the time taken just above stays.
    for (const auto& device : hardware::CameraRegistry::Instance().Cameras()) {
        if (auto camera = std::dynamic_pointer_cast<hardware::SimulatedCamera>(device)) {
            epoch = camera->Epoch();
            break;
        }
    }
#endif
#if VEK_HARDWARE_GSTREAMER_LINKED
    // The system's microphone, in real time only: a headless run keeps a virtual clock that no
    // real device follows, so it takes the simulated tone and sounds the same every run.
    if (_options.Microphone == MicrophoneChoice::Auto && _time == SessionTime::RealTime &&
        hardware::gst::GstMicrophone::SystemHasMicrophone()) {
        registry.SetMicrophone(std::make_shared<hardware::gst::GstMicrophone>(std::string(), epoch));
        return;
    }
#endif
    // The simulated tone goes with the simulated cameras (and is what `sim` asks for).
    if (_options.Microphone == MicrophoneChoice::Simulated || !_options.Cameras.empty()) {
        auto microphone = std::make_shared<hardware::SimulatedMicrophone>();
        microphone->SetPacing(_time == SessionTime::Virtual ? hardware::FramePacing::Manual
                                                            : hardware::FramePacing::RealTime,
                              epoch);
        // The session keeps a share of its own besides the registry's, since EmitCameraFrames has
        // to ask this microphone for sound in virtual time.
        _simulatedMicrophone = microphone;
        registry.SetMicrophone(std::move(microphone));
        return;
    }
    registry.SetMicrophone(nullptr, "no microphone found");
#endif
}

// `start` runs before the launch, with the host already in place. The closing Settle runs what the
// launch queued, so the first command does not meet a half-started page.
void ShellSession::Start(const std::function<void()>& start) {
    start();
    _host->Launch(false, {});
    Settle();
}

std::shared_ptr<ui::UIElement> ShellSession::Root() const {
    return _host->Window()->Content();
}

// Gives null when the window's content is not a Frame, or when there is no content yet; callers
// have to expect that.
std::shared_ptr<ui::UIElement> ShellSession::Page() const {
    auto frame = std::dynamic_pointer_cast<ui::Frame>(Root());
    return frame ? frame->Content() : nullptr;
}

foundation::Size ShellSession::WindowSize() const {
    foundation::Rect bounds = _host->Window()->Bounds();
    return foundation::Size(bounds.Width, bounds.Height);
}

// On a desktop profile the orientation follows the new shape: 640 by 360 is landscape, and so is a
// square. On a phone it is left alone, since SetDisplayOrientation sets it there.
void ShellSession::SetWindowSize(foundation::Size size) {
    _host->Window()->SetSize(size);
#if VEK_HARDWARE_SENSORS_LINKED
    // A desktop's display turns with the shape of its window.
    if (_options.Device == DeviceProfileName::Desktop) {
        Devices().SetDisplayOrientation(size.Width >= size.Height ? hardware::ScreenOrientation::Landscape
                                                                  : hardware::ScreenOrientation::Portrait);
    }
#endif
}

// Runs the dispatcher until nothing is queued, without moving the clock. Work still busy on a pool
// thread is not waited for.
void ShellSession::Settle() {
    _host->Dispatcher()->RunUntilIdle();
}

void ShellSession::EmitCameraFrames() {
    // Counts from the session's start rather than adding up steps, so rounding does not pile up.
    // Four steps of 333,333 ticks give 133,333 microseconds, where four rounded steps of 33,333
    // would give 133,332.
    _cameraTimeUs = std::chrono::duration_cast<std::chrono::microseconds>(_clock->Now() - _start).count();
#if VEK_HARDWARE_CAMERA_LINKED
    for (const auto& device : hardware::CameraRegistry::Instance().Cameras()) {
        if (auto camera = std::dynamic_pointer_cast<hardware::SimulatedCamera>(device)) {
            camera->EmitFramesUntil(_cameraTimeUs);
        }
    }
#endif
#if VEK_HARDWARE_AUDIO_LINKED
    // Set only when ConfigureMicrophone chose the tone. It gets the same time as the cameras,
    // which keeps sound and picture together.
    if (_simulatedMicrophone) {
        _simulatedMicrophone->EmitUntil(_cameraTimeUs);
    }
#endif
}

// Both ways run at least one Settle, so a span of zero still lets queued work run.
void ShellSession::AdvanceTime(foundation::TimeSpan span) {
    if (_time != SessionTime::Virtual) {
        // Real time: frames and completions arrive from other threads as they come.
        auto deadline = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < deadline) {
            // Sleeps only when nothing was pending, and then for 2 milliseconds at most or the
            // shorter rest of the span. Work posted by other threads is thus met soon without a
            // busy loop.
            if (_host->Dispatcher()->RunPending() == 0) {
                auto left = deadline - std::chrono::steady_clock::now();
                std::this_thread::sleep_for(
                    std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(2)));
            }
        }
        Settle();
        return;
    }
    // Work already queued belongs to the present moment and runs before the clock moves.
    Settle();
    foundation::TimePoint target = _clock->Now() + span;
    while (_clock->Now() < target) {
        // The last step is cut to land on the target exactly. A span of 100 milliseconds is
        // 1,000,000 ticks: three steps of 333,333 and one of a single tick.
        foundation::TimeSpan step = std::min(kFramePeriod, target - _clock->Now());
        // Time moves first, then the cameras deliver up to the new time, then the work those
        // frames caused runs. Another order would let handlers see frames late or at the wrong
        // time.
        _host->Dispatcher()->AdvanceBy(step);
        EmitCameraFrames();
        Settle();
        if (FirstFrameReportWanted() && PreviewHasFrame()) {
            ReportFirstPreviewFrame();
        }
    }
}

// The checks go from the general to the particular, so the sentence returned names the first thing
// in the way. An element has to be a button, visible and enabled, with its parents taken into
// account, before the click is tried.
std::optional<std::string> ShellSession::Click(const std::string& target, bool byTag) {
    std::string what = byTag ? "click tag:" + target : "click " + target;
    if (Suspended()) {
        return what + kSuspendedRefusal;
    }
    auto element = byTag ? FindByTag(Root(), target) : FindByName(Root(), target);
    if (!element) {
        return what + ": no such element";
    }
    auto button = std::dynamic_pointer_cast<ui::ButtonBase>(element);
    if (!button) {
        return what + ": the element is a " + element->TypeName() + ", not a button";
    }
    if (!button->IsVisibleInTree()) {
        return what + ": refused, the element is collapsed";
    }
    if (!button->IsEnabledInTree()) {
        return what + ": refused, the element is disabled";
    }
    // The button can still turn the click down itself; it gives no reason, so neither does the
    // message.
    if (!button->PerformClick()) {
        return what + ": refused";
    }
    return std::nullopt;
}

std::optional<std::string> ShellSession::TapPreview(double x, double y) {
    if (Suspended()) {
        return std::string("tap") + kSuspendedRefusal;
    }
    auto root = Root();
    // The element of this name is preferred. Without one, the first CaptureElement in the tree
    // serves, so a page that names its preview otherwise can still be tapped.
    std::shared_ptr<ui::UIElement> preview = FindByName(root, "PreviewControl");
    if (!preview) {
        preview = FindFirst(
            root, [](const ui::UIElement& e) { return dynamic_cast<const ui::CaptureElement*>(&e); });
    }
    if (!preview) {
        return "tap: there is no preview element";
    }
    if (!preview->IsVisibleInTree()) {
        return "tap: refused, the preview is collapsed";
    }
    // The script's coordinates count from the preview's own corner, while the event carries window
    // coordinates. For a preview at 0, 40 a tap at 10, 20 is raised at 10, 60.
    foundation::Rect rect = preview->LayoutRect();
    preview->RaiseTapped(foundation::Point(rect.X + x, rect.Y + y));
    return std::nullopt;
}

std::optional<std::string> ShellSession::Slide(const std::string& name, double value) {
    if (Suspended()) {
        return "slide " + name + kSuspendedRefusal;
    }
    auto element = FindByName(Root(), name);
    if (!element) {
        return "slide " + name + ": no such element";
    }
    auto slider = std::dynamic_pointer_cast<ui::Slider>(element);
    if (!slider) {
        return "slide " + name + ": the element is a " + element->TypeName() + ", not a slider";
    }
    if (!slider->IsVisibleInTree()) {
        return "slide " + name + ": refused, the element is collapsed";
    }
    if (!slider->IsEnabledInTree()) {
        return "slide " + name + ": refused, the element is disabled";
    }
    // Goes through the slider's entry for user input, after the same checks a click has to pass,
    // so that the page reacts as to a drag.
    slider->SetValueFromUser(value);
    return std::nullopt;
}

std::optional<std::string> ShellSession::PressCameraKey() {
    if (Suspended()) {
        return std::string("key camera") + kSuspendedRefusal;
    }
#if VEK_HARDWARE_SENSORS_LINKED
    if (!Devices().PressCameraKey()) {
        return std::string("key camera: this device has no camera key");
    }
    return std::nullopt;
#else
    return std::string("key camera: ") + kNotYet;
#endif
}

std::optional<std::string> ShellSession::SetDeviceOrientation(int value) {
#if VEK_HARDWARE_SENSORS_LINKED
    // The number is cast as it stands, so the caller has to keep it within 0 to 5, the range
    // ScriptHelp gives. Unlike a click, turning the device is accepted while the application is
    // suspended.
    if (!Devices().SetSensorOrientation(static_cast<hardware::SensorOrientation>(value))) {
        return std::string("device-orientation: this device has no orientation sensor");
    }
    return std::nullopt;
#else
    (void)value;
    return std::string("device-orientation: ") + kNotYet;
#endif
}

std::optional<std::string> ShellSession::SetDisplayOrientation(int value) {
#if VEK_HARDWARE_SENSORS_LINKED
    // The window takes the shape of the display: landscape orientations are wider than tall.
    bool landscape = value == 1 || value == 4;
    foundation::Size size = WindowSize();
    // Swaps the sides only when the shape does not fit. A window of 360 by 640 asked for value 1
    // becomes 640 by 360; asked for again, it stays.
    if (landscape != (size.Width > size.Height)) {
        // Sets the size on the window directly, because SetWindowSize would first give a desktop
        // the plain orientation of that shape. The exact one, flipped or not, follows below.
        _host->Window()->SetSize(foundation::Size(size.Height, size.Width));
    }
    Devices().SetDisplayOrientation(static_cast<hardware::ScreenOrientation>(value));
    return std::nullopt;
#else
    (void)value;
    return std::string("display-orientation: ") + kNotYet;
#endif
}

std::optional<std::string> ShellSession::SetSoundLevel(const std::string& level) {
#if VEK_HARDWARE_SENSORS_LINKED
    // A word other than "muted" and "low" ends as full, so the caller has to check the spelling.
    hardware::AudioLevel audio = level == "muted" ? hardware::AudioLevel::Muted
                                 : level == "low" ? hardware::AudioLevel::Low
                                                  : hardware::AudioLevel::Full;
    if (audio != hardware::AudioLevel::Muted) {
        // Remembered for ToggleMute: after "low" and a mute, the next toggle goes back to low and
        // not to full.
        _lastAudibleLevel = level;
    }
    Devices().SetSoundLevel(audio);
    return std::nullopt;
#else
    (void)level;
    return std::string("sound: ") + kNotYet;
#endif
}

std::optional<std::string> ShellSession::ToggleMute() {
#if VEK_HARDWARE_SENSORS_LINKED
    bool muted = Devices().SoundLevel() == hardware::AudioLevel::Muted;
    return SetSoundLevel(muted ? _lastAudibleLevel : "muted");
#else
    return std::string("sound: ") + kNotYet;
#endif
}

// Carries a suspension through its states: _suspending while the host works, then _suspended. The
// two flags are separate because a resume asked for in between has to wait.
foundation::Task<void> ShellSession::SuspendThenAsync(bool) {
    _suspending = true;
    try {
        co_await _host->SuspendAsync();
    } catch (...) {
        // A failed suspension is reported and still counts as finished. Otherwise _suspending
        // would stay set and input would be refused for good.
        foundation::ReportUnhandledError(std::current_exception());
    }
    _suspending = false;
    _suspended = true;
    // A resume came in while the host was still suspending. Both flags are cleared before the host
    // resumes, so handlers it runs find the session awake.
    if (_resumeWhenSuspended) {
        _resumeWhenSuspended = false;
        _suspended = false;
        _host->Resume();
    }
}

std::optional<std::string> ShellSession::Suspend() {
    if (_suspending || _suspended) {
        return std::string("suspend: the application is already suspended");
    }
    // Returns without waiting for the end. The suspension goes on as the dispatcher runs, and
    // Suspended() tells when input is refused.
    foundation::Spawn(SuspendThenAsync(false));
    return std::nullopt;
}

std::optional<std::string> ShellSession::Resume() {
    if (_suspending) {
        // As the platform does: resumption follows the end of the suspension.
        _resumeWhenSuspended = true;
        return std::nullopt;
    }
    if (!_suspended) {
        return std::string("resume: the application is not suspended");
    }
    _suspended = false;
    _host->Resume();
    return std::nullopt;
}

// Counts the time of suspending too, so input is refused from the start of the suspension.
bool ShellSession::Suspended() const {
    return _suspended || _suspending;
}

std::optional<std::string> ShellSession::ControlCamera(const std::string& name, CameraAction action,
                                                       const std::string& operation) {
    std::string what = "camera " + name;
#if VEK_HARDWARE_CAMERA_LINKED
    std::shared_ptr<hardware::SimulatedCamera> camera;
    for (const auto& device : hardware::CameraRegistry::Instance().Cameras()) {
        if (device->Id() == name) {
            // Only simulated cameras can be steered. A real one with this id gives null from the
            // cast and is answered like an unknown name.
            camera = std::dynamic_pointer_cast<hardware::SimulatedCamera>(device);
        }
    }
    if (!camera) {
        return what + ": this run has no such camera (see --cameras)";
    }
    // Handled before the lookup below because a raised failure belongs to the whole camera and
    // needs no operation name.
    if (action == CameraAction::RaiseFailed) {
        camera->RaiseFailed(1, "failure raised by the script");
        return std::nullopt;
    }
    // The port's operations under the names the simulated camera records them by.
    static const std::pair<const char*, const char*> recorded[] = {
        {"Open", "InitializeAsync"},
        {"StartPreview", "StartPreviewAsync"},
        {"StopPreview", "StopPreviewAsync"},
        {"SetPreviewRotation", "SetEncodingPropertiesAsync"},
        {"CapturePhoto", "CapturePhotoToStreamAsync"},
        {"PrepareRecord", "PrepareRecordAsync"},
        {"StartRecord", "StartRecordAsync"},
        {"StopRecord", "StopRecordAsync"},
        {"FinishRecord", "FinishRecordAsync"},
        {"Focus", "FocusAsync"},
        {"LockFocus", "LockAsync"},
        {"UnlockFocus", "UnlockAsync"},
        {"SetFocusPreset", "SetPresetAsync"},
        {"SetRegions", "SetRegionsAsync"},
        {"ClearRegions", "ClearRegionsAsync"},
    };
    // Stays null when no row matches, which is how an unknown or differently spelled name is
    // noticed. "LockFocus", for instance, becomes "LockAsync".
    const char* call = nullptr;
    for (const auto& [port, simulated] : recorded) {
        if (operation == port) {
            call = simulated;
        }
    }
    if (call == nullptr) {
        return what + ": no camera operation \"" + operation + "\"";
    }
    // RaiseFailed has already returned, so the default stands for the release. It uses the same
    // translated name as the hold, so a script must name the same operation in both.
    switch (action) {
    case CameraAction::FailNext:
        camera->FailNext(call, foundation::ErrorKind::General,
                         operation + " failed (injected by the script)");
        break;
    case CameraAction::Hold:
        camera->Hold(call);
        break;
    default:
        camera->Release(call);
        break;
    }
    return std::nullopt;
#else
    (void)action;
    (void)operation;
    return what + ": " + kNotYet;
#endif
}

// Gives the application a chance to save and let go of the camera before the process ends, but
// waits no longer than `limit` of real time. A suspension already on its way is waited for, not
// started again.
void ShellSession::SuspendForExit(std::chrono::milliseconds limit) {
    if (!Suspended()) {
        Suspend();
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (_suspending && std::chrono::steady_clock::now() < deadline) {
        if (_host->Dispatcher()->RunPending() == 0) {
            // The release goes on on other threads (camera, pool); look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // If the limit passed first, the suspension may still end later, while the destructor settles.
    // A resume left waiting would then wake the application during its teardown.
    _resumeWhenSuspended = false;
}

bool ShellSession::PreviewHasFrame() const {
    // Passes over capture elements without a source. Only the first with one is judged: if it is
    // collapsed or has no frame yet, the answer is no, and later ones are not looked at.
    auto preview = FindFirst(Root(), [](const ui::UIElement& e) {
        auto* capture = dynamic_cast<const ui::CaptureElement*>(&e);
        return capture != nullptr && capture->Source() != nullptr;
    });
    auto* capture = dynamic_cast<const ui::CaptureElement*>(preview.get());
    return capture != nullptr && capture->IsVisibleInTree() && capture->Source()->LatestPreviewFrame() != nullptr;
}

// Joins what the page says about itself with what the session and the devices know. The line is
// empty when there is no page, when the page cannot dump its state, or when the dump is not a JSON
// object.
std::string ShellSession::StateLine() const {
    StateFacts facts;
    auto* page = dynamic_cast<const ui::IDumpable*>(Page().get());
    if (page == nullptr) {
        return {};
    }
    // Parsing is told not to throw; broken text gives a discarded value, which the check for an
    // object below turns away.
    auto state = nlohmann::json::parse(page->DumpStateJson(), nullptr, false);
    if (!state.is_object()) {
        return {};
    }
    // A key the page does not write reads as false. One that is there has to hold a boolean, since
    // value() throws on another type.
    auto flag = [&state](const char* name) { return state.value(name, false); };
    facts.HasPage = true;
    facts.Previewing = flag("_isPreviewing");
    facts.HasCapture = flag("_mediaCapture");
    facts.Initialized = flag("_isInitialized");
    // Taken from the session, which also counts a suspension still under way.
    facts.Suspended = Suspended();
#if VEK_HARDWARE_SENSORS_LINKED
    facts.Muted = Devices().SoundLevel() == hardware::AudioLevel::Muted;
#endif
#if VEK_HARDWARE_CAMERA_LINKED
    facts.Cameras = hardware::CameraRegistry::Instance().Cameras().size();
    facts.AccessDenied = hardware::CameraRegistry::Instance().AccessDenied();
#endif
#if VEK_MEDIA_LINKED
    facts.CaptureFailure = media::LastCaptureFailure();
#endif
    return StateLineText(facts);
}

// Replaces the earlier hook; the destructor clears it. In a build without the sensors the hook is
// dropped and is not called.
void ShellSession::SetDisplayRequestHook(std::function<void(bool)> hook) {
#if VEK_HARDWARE_SENSORS_LINKED
    Devices().SetDisplayRequestHook(std::move(hook));
#else
    (void)hook;
#endif
}

bool ShellSession::DisplayRequestActive() const {
#if VEK_HARDWARE_SENSORS_LINKED
    // Requests are counted, so the answer stays true until the last of several has been released.
    return Devices().DisplayRequestCount() > 0;
#else
    return false;
#endif
}

} // namespace vek::shell
