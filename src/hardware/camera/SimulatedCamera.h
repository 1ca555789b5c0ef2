// A camera without hardware: the embedded default when no real camera is configured, and the
// test double. It draws a test pattern, keeps its controls' values, records every operation made
// on it, and lets a test fail or hold any operation and raise the device's failure events.
#pragma once

#include "hardware/camera/CameraDevice.h"
#include "hardware/camera/TestPattern.h"
#include "platform/foundation/PlatformError.h"

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vek::hardware {

// How frames are timed: by a thread of the camera's own at the frame rate (the windowed
// application), or only when the host calls EmitFramesUntil (headless runs and tests).
enum class FramePacing { Manual = 0, RealTime = 1 };

// One operation made on the camera, in order: its name and a short text of its arguments. The
// names (also those FailNext and Hold take): InitializeAsync, Close, StartPreviewAsync,
// StopPreviewAsync, SetEncodingPropertiesAsync, SetTorchEnabled, SetTorchPowerPercent,
// ConfigureZoom, LockAsync, UnlockAsync, SetPresetAsync, ConfigureFocus, FocusAsync,
// SetRegionsAsync, ClearRegionsAsync, CapturePhotoToStreamAsync, PrepareRecordAsync,
// StartRecordAsync, StopRecordAsync, FinishRecordAsync; and RaiseFailed,
// RaiseRecordLimitationExceeded for the test's own raises. Reads of capabilities and control
// values are not recorded. Close cannot be failed or held.
struct CameraCall {
    std::string Operation;
    std::string Arguments;
};

class SimulatedCamera final : public CameraDevice, public std::enable_shared_from_this<SimulatedCamera> {
public:
    struct Config {
        std::string Id;
        std::string DisplayName;
        std::string Make = "VEK";
        std::string Model;                // empty: the display name
        std::optional<CameraPanel> Panel; // none: an external camera
        int PreviewWidth = 1280;
        int PreviewHeight = 720;
        int FramesPerSecond = 30;
        int PhotoWidth = 2592;
        int PhotoHeight = 1944;
        CameraCapabilities Capabilities;
    };

    explicit SimulatedCamera(Config config);
    ~SimulatedCamera() override;

    // The host's default cameras: "rear", "front" and "external". Throws InvalidArgument otherwise.
    static std::shared_ptr<SimulatedCamera> CreateDefault(std::string_view kind);
    static Config DefaultConfig(std::string_view kind);

    // --- CameraDevice ---
    const std::string& Id() const override { return _config.Id; }
    const std::string& DisplayName() const override { return _config.DisplayName; }
    std::string Make() const override { return _config.Make; }
    std::string Model() const override { return _config.Model.empty() ? _config.DisplayName : _config.Model; }
    std::optional<CameraPanel> Panel() const override { return _config.Panel; }
    StreamDescription Stream(CameraStream stream) const override;
    std::optional<int32_t> ReportedPreviewRotation() const override;
    CameraCapabilities Capabilities() const override;

    foundation::Task<void> OpenAsync(std::weak_ptr<CameraClient> client) override;
    void Close() override;
    foundation::Task<void> StartPreviewAsync() override;
    foundation::Task<void> StopPreviewAsync() override;
    foundation::Task<void> SetPreviewRotationAsync(int32_t degrees) override;
    void SetTorchEnabled(bool enabled) override;
    void SetTorchPowerPercent(float percent) override;
    void ConfigureZoom(float value, int mode) override;
    foundation::Task<void> LockFocusAsync() override;
    foundation::Task<void> UnlockFocusAsync() override;
    foundation::Task<void> SetFocusPresetAsync(int preset) override;
    void ConfigureFocus(int mode, int range) override;
    foundation::Task<void> FocusAsync() override;
    foundation::Task<void> SetRegionsAsync(std::vector<CameraRegion> regions, bool lockValues) override;
    foundation::Task<void> ClearRegionsAsync() override;
    foundation::Task<VideoFramePtr> CapturePhotoAsync() override;
    foundation::Task<void> PrepareRecordAsync() override;
    foundation::Task<void> StartRecordAsync() override;
    foundation::Task<void> StopRecordAsync() override;
    foundation::Task<void> FinishRecordAsync() override;
    bool PacedByHost() const override { return Pacing() == FramePacing::Manual; }

    // --- host and tests ---
    void SetCapabilities(CameraCapabilities capabilities);
    // Makes the preview format already carry a rotation entry (null: it carries none).
    void SetReportedPreviewRotation(std::optional<int32_t> degrees);
    // How long a recording may run, on the camera's clock, before the record-limit event.
    void SetRecordLimitUs(int64_t limitUs);

    void SetPacing(FramePacing pacing);
    FramePacing Pacing() const;
    // Manual pacing: emits every frame due up to `timeUs` on the camera's clock (frame n is due at
    // n / FramesPerSecond seconds) to the running streams, on the calling thread; frames due while
    // no stream runs are skipped. Returns how many frames were delivered.
    int EmitFramesUntil(int64_t timeUs);
    // The camera's clock: the last time emitted to (manual) or the time since construction.
    int64_t NowUs() const;
    // Where the real-time clock counts from (a simulated microphone shares it).
    std::chrono::steady_clock::time_point Epoch() const { return _epoch; }
    // The next preview frame as the camera would draw it now (for benchmarks).
    VideoFramePtr RenderPreviewFrame();

    // Every operation made so far, in order.
    std::vector<CameraCall> Calls() const;
    std::vector<std::string> CallNames() const;
    void ClearCalls();

    // The next call of `operation` fails with this error (after a hold, if one is set).
    void FailNext(const std::string& operation, foundation::ErrorKind kind, std::string message = {});
    // The next asynchronous call of `operation` waits until Release(operation).
    void Hold(const std::string& operation);
    // Lets a waiting call go on (it continues on the calling thread), or cancels a hold that no
    // call has reached yet.
    void Release(const std::string& operation);
    // True while a call of `operation` waits at a hold.
    bool IsWaiting(const std::string& operation) const;

    // Raise the device's failure and record-limit events on a thread of the camera's own, and
    // return once that thread has finished (whatever the handlers started goes on by itself).
    void RaiseFailed(uint32_t code, const std::string& message);
    void RaiseRecordLimitationExceeded();

    bool IsOpen() const;
    bool IsPreviewing() const;
    bool IsRecording() const;
    int32_t PreviewRotation() const;
    std::vector<CameraRegion> Regions() const;
    bool RegionsLocked() const;

private:
    struct HoldState {
        bool armed = false;
        std::coroutine_handle<> waiting;
    };
    struct HoldAwaiter {
        SimulatedCamera* camera;
        std::string operation;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}
    };
    struct Failure {
        foundation::ErrorKind kind;
        std::string message;
    };

    HoldAwaiter WaitIfHeld(std::string operation) { return HoldAwaiter{this, std::move(operation)}; }
    void Record(const std::string& operation, std::string arguments);
    void ThrowIfFailing(const std::string& operation);
    // Records the call, waits at a hold, then fails if told to.
    foundation::Task<void> BeginAsync(std::string operation, std::string arguments);
    void RequireOpen(const char* operation) const; // call with _mutex held
    void UpdateStreamingLocked(std::unique_lock<std::mutex>& lock);
    void StopFrameThread(std::unique_lock<std::mutex>& lock);
    void FrameThreadLoop();
    int64_t FrameTimeUs(uint64_t index) const;
    // Draws and hands out frame `index`; returns false when no stream wanted it.
    bool Deliver(uint64_t index, int64_t timestampUs);
    void RaiseOnOwnThread(bool failed, uint32_t code, std::string message);

    Config _config;
    TestPattern _pattern;

    mutable std::mutex _mutex;
    CameraCapabilities _caps;
    std::optional<int32_t> _reportedRotation;
    std::weak_ptr<CameraClient> _client;
    bool _open = false;
    bool _previewing = false;
    bool _recording = false;
    bool _recordLimitRaised = false;
    int64_t _recordStartUs = 0;
    int64_t _recordLimitUs = 3LL * 3600 * 1'000'000; // three hours, as phone cameras allow
    int32_t _previewRotation = 0;
    std::vector<CameraRegion> _regions;
    bool _regionsLocked = false;

    FramePacing _pacing = FramePacing::Manual;
    int64_t _manualNowUs = 0;
    uint64_t _nextFrame = 0;
    uint64_t _sequence = 0;
    std::chrono::steady_clock::time_point _epoch;
    std::thread _frameThread;
    bool _frameThreadStop = false;
    std::condition_variable _frameWake;
    std::thread _limitThread; // a record-limit raise from a real-time frame thread

    mutable std::mutex _testMutex; // calls, failures, holds
    std::vector<CameraCall> _calls;
    std::map<std::string, std::deque<Failure>> _failures;
    std::map<std::string, HoldState> _holds;
};

} // namespace vek::hardware
