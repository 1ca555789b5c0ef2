// One run of the application under the shell: the platform's host, the simulated devices and
// cameras configured from the command line, and the operations a script or the window performs on
// the running application (clicks, taps, device changes, suspension, the passing of time).
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateTime.h"
#include "platform/foundation/Task.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/ui/UIElement.h"
#include "shell/ShellOptions.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace vek::hardware {
class SimulatedMicrophone;
}

namespace vek::shell {

// How the session keeps time: a virtual clock that only moves with AdvanceTime and cameras that
// emit frames when told (headless), or the steady clock, a thread pool and cameras with their own
// frame threads (the window).
enum class SessionTime { Virtual = 0, RealTime = 1 };

// Turns `--cameras auto` into real or simulated cameras: the real ones when any is listed now,
// else the simulated pair, which one line on `err` says. Other choices stay as they are. A session
// given options that are still Auto uses the simulated cameras.
ShellOptions ResolveCameraChoice(ShellOptions options, std::ostream& err);
// Real cameras deliver frames in real time, so a session on them keeps real time, headless too.
SessionTime TimeForCameras(const ShellOptions& options, SessionTime preferred);

class ShellSession {
public:
    // Configures the devices and cameras and makes the host (its dispatcher is bound to the
    // calling thread). The application is not started yet.
    ShellSession(const ShellOptions& options, SessionTime time);
    ~ShellSession();
    ShellSession(const ShellSession&) = delete;
    ShellSession& operator=(const ShellSession&) = delete;

    // Starts the application: `start` runs Application::Start under the host (the shell passes
    // the application's Program::Main, tests a small application of their own), then the first
    // launch follows.
    void Start(const std::function<void()>& start);

    ui::ApplicationHost& Host() { return *_host; }
    ui::CoreDispatcher& Dispatcher() { return *_host->Dispatcher(); }
    const ShellOptions& Options() const { return _options; }
    // The window's content and the page its frame shows (null when none).
    std::shared_ptr<ui::UIElement> Root() const;
    std::shared_ptr<ui::UIElement> Page() const;
    foundation::Size WindowSize() const;
    void SetWindowSize(foundation::Size size);

    // Runs the work that is due now until nothing more is (virtual time does not move).
    void Settle();
    // Lets `span` of the application's time pass. Virtual time: in steps of one camera frame
    // period, emitting camera frames, firing timers and animations and settling after each step.
    // Real time: runs the dispatcher's work as it comes until `span` of wall time has passed.
    void AdvanceTime(foundation::TimeSpan span);

    // What the commands do; each returns an error text for standard error, or nothing.
    std::optional<std::string> Click(const std::string& nameOrTag, bool byTag);
    std::optional<std::string> TapPreview(double x, double y);
    std::optional<std::string> Slide(const std::string& name, double value);
    std::optional<std::string> PressCameraKey();
    std::optional<std::string> SetDeviceOrientation(int value);
    std::optional<std::string> SetDisplayOrientation(int value);
    std::optional<std::string> SetSoundLevel(const std::string& level);
    std::optional<std::string> ToggleMute();
    std::optional<std::string> Suspend();
    std::optional<std::string> Resume();
    bool Suspended() const;

    // The script's hand on a simulated camera ("rear", "front", "external"): the next call of a
    // camera-port operation ("Open", "StopPreview", ...) fails, or waits until released while time
    // goes on; or the camera raises its failure event from a thread of its own.
    enum class CameraAction { FailNext = 0, Hold = 1, Release = 2, RaiseFailed = 3 };
    std::optional<std::string> ControlCamera(const std::string& name, CameraAction action,
                                             const std::string& operation);
    // The window closes: the application is suspended (its camera released) as when it leaves
    // the screen, waiting at most `limit` for the suspension's deferrals.
    void SuspendForExit(std::chrono::milliseconds limit);

    // The line the window shows over the preview when none runs (see StateLine.h); empty when
    // there is nothing to say.
    std::string StateLine() const;
    // Whether the page's preview element shows a camera frame now.
    bool PreviewHasFrame() const;

    // The hook for DisplayRequest: the window keeps the screensaver off while it is active.
    void SetDisplayRequestHook(std::function<void(bool active)> hook);
    bool DisplayRequestActive() const;

    // The time cameras have reached in virtual time (microseconds since the session began).
    int64_t CameraTimeUs() const { return _cameraTimeUs; }

private:
    void ConfigureDevices();
    void ConfigureCameras();
    void ConfigureMicrophone();
    void EmitCameraFrames();
    foundation::Task<void> SuspendThenAsync(bool resumeAfter);

    ShellOptions _options;
    SessionTime _time;
    // The simulated microphone when recordings use it (the host paces it with the cameras).
    std::shared_ptr<hardware::SimulatedMicrophone> _simulatedMicrophone;
    std::shared_ptr<foundation::Clock> _clock;
    std::unique_ptr<ui::ApplicationHost> _host;
    foundation::TimePoint _start;
    foundation::LocalTimeSource _previousLocalTime; // restored when a virtual-time session ends
    bool _ownsLocalTime = false;
    int64_t _cameraTimeUs = 0;
    bool _suspending = false;
    bool _suspended = false;
    bool _resumeWhenSuspended = false;
    std::string _lastAudibleLevel = "full";
};

} // namespace vek::shell
