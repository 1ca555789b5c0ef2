/*
 * Plays the part of a camera by drawing a test pattern, keeping control values in memory and
 * timing frames on a real or a manually advanced clock. Asynchronous operations are logged, may be
 * held, may fail on request, and then change state under _mutex; the log, failures and holds have
 * _testMutex of their own. Frames come from EmitFramesUntil or the frame thread, and both go
 * through Deliver, which draws and calls the client without holding _mutex. The client is held
 * weakly, so the camera does not keep it alive between callbacks.
 */
#include "hardware/camera/SimulatedCamera.h"

#include "platform/foundation/UnhandledError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vek::hardware {

using foundation::ErrorKind;
using foundation::Task;
using foundation::Throw;

namespace {

// %g keeps six significant digits and drops trailing zeros, so log entries stay short and stable:
// 2.0 reads "2", and 0.1f widened to double still reads "0.1".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool Contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Zoom modes, focus presets, modes and ranges in the platform's numbering.
constexpr int zoomDirect = 1, zoomSmooth = 2;
constexpr int presetAuto = 0, presetManual = 1, presetAutoNormal = 3;
constexpr int modeSingle = 1, modeContinuous = 2;
constexpr int rangeFull = 0, rangeMacro = 1;
constexpr int focusSearching = 2, focusFocused = 3, focusFailed = 4;

} // namespace

// _pattern and _caps read from _config because the parameter has already been moved out, so
// _config must be declared ahead of them in the class. _caps then holds the live control values,
// while _config keeps the starting ones.
SimulatedCamera::SimulatedCamera(Config config)
    : _config(std::move(config)), _pattern(_config.DisplayName), _caps(_config.Capabilities),
      _epoch(std::chrono::steady_clock::now()) {
    // OR-ing width and height leaves bit 0 set when either is odd, so 1280 x 721 is refused. The
    // chroma planes have half the width and height, which needs even sizes, and the frame rate is
    // a divisor in FrameTimeUs.
    if (_config.FramesPerSecond <= 0 || _config.PreviewWidth <= 0 || _config.PreviewHeight <= 0 ||
        _config.PhotoWidth <= 0 || _config.PhotoHeight <= 0 ||
        (_config.PreviewWidth | _config.PreviewHeight) & 1 ||
        (_config.PhotoWidth | _config.PhotoHeight) & 1) {
        Throw(ErrorKind::InvalidArgument, "a camera needs even frame sizes and a positive frame rate");
    }
}

SimulatedCamera::~SimulatedCamera() {
    {
        std::unique_lock lock(_mutex);
        // The frame thread goes first, because Deliver running on it may still store a new
        // _limitThread. The limit thread is joined after the lock is released, as its handler may
        // call back into the camera.
        StopFrameThread(lock);
    }
    if (_limitThread.joinable()) {
        // The last reference may be dropped inside the limit handler itself; a thread cannot join
        // itself, so it is detached.
        if (_limitThread.get_id() == std::this_thread::get_id()) {
            _limitThread.detach();
        } else {
            _limitThread.join();
        }
    }
}

// The three kinds differ on purpose in what they offer: rear sets up torch, zoom, focus and
// regions, front only focus, and external a torch without power control plus direct zoom. Whatever
// a kind does not set keeps the Config default. An unknown kind throws InvalidArgument.
SimulatedCamera::Config SimulatedCamera::DefaultConfig(std::string_view kind) {
    Config config;
    if (kind == "rear") {
        config.Id = "rear";
        config.DisplayName = "Rear camera";
        config.Model = "Simulated rear camera";
        config.Panel = CameraPanel::Back;
        auto& c = config.Capabilities;
        c.Torch = {.Supported = true, .PowerSupported = true, .Enabled = false, .PowerPercent = 0.0f};
        c.Zoom = {.Supported = true,
                  .Min = 1.0f,
                  .Max = 4.0f,
                  .Step = 0.1f,
                  .Value = 1.0f,
                  .Modes = {zoomDirect, zoomSmooth},
                  .Mode = zoomDirect};
        c.Focus.Supported = true;
        c.Focus.Presets = {presetAuto, presetManual, presetAutoNormal};
        c.Focus.Preset = presetAuto;
        c.Focus.Modes = {modeSingle, modeContinuous};
        c.Focus.Ranges = {rangeFull, rangeMacro};
        c.RegionsOfInterest = {.AutoFocusSupported = true, .MaxRegions = 1};
    } else if (kind == "front") {
        config.Id = "front";
        config.DisplayName = "Front camera";
        config.Model = "Simulated front camera";
        config.Panel = CameraPanel::Front;
        auto& c = config.Capabilities;
        c.Focus.Supported = true;
        c.Focus.Presets = {presetAuto, presetAutoNormal};
        c.Focus.Preset = presetAuto;
        c.Focus.Modes = {modeContinuous};
        c.Focus.Ranges = {rangeFull};
    } else if (kind == "external") {
        config.Id = "external";
        config.DisplayName = "External camera";
        config.Model = "Simulated external camera";
        auto& c = config.Capabilities;
        c.Torch = {.Supported = true, .PowerSupported = false, .Enabled = false, .PowerPercent = 0.0f};
        c.Zoom = {.Supported = true,
                  .Min = 1.0f,
                  .Max = 2.0f,
                  .Step = 0.1f,
                  .Value = 1.0f,
                  .Modes = {zoomDirect},
                  .Mode = zoomDirect};
    } else {
        Throw(ErrorKind::InvalidArgument, "no default camera named '" + std::string(kind) + "'");
    }
    return config;
}

std::shared_ptr<SimulatedCamera> SimulatedCamera::CreateDefault(std::string_view kind) {
    return std::make_shared<SimulatedCamera>(DefaultConfig(kind));
}

// --- descriptions and capabilities ---

StreamDescription SimulatedCamera::Stream(CameraStream stream) const {
    // Preview and record share one size and rate, which lets Deliver draw a frame once and hand it
    // to both. A photo has no rate, hence the 0.
    switch (stream) {
    case CameraStream::Photo:
        return {_config.PhotoWidth, _config.PhotoHeight, 0, "JPEG"};
    case CameraStream::Preview:
    case CameraStream::Record:
        break;
    }
    return {_config.PreviewWidth, _config.PreviewHeight, _config.FramesPerSecond, "I420"};
}

std::optional<int32_t> SimulatedCamera::ReportedPreviewRotation() const {
    std::lock_guard lock(_mutex);
    return _reportedRotation;
}

void SimulatedCamera::SetReportedPreviewRotation(std::optional<int32_t> degrees) {
    std::lock_guard lock(_mutex);
    _reportedRotation = degrees;
}

CameraCapabilities SimulatedCamera::Capabilities() const {
    std::lock_guard lock(_mutex);
    return _caps;
}

// Replaces the current values along with what is offered, so a zoom value, torch state or focus
// state set earlier is overwritten too.
void SimulatedCamera::SetCapabilities(CameraCapabilities capabilities) {
    std::lock_guard lock(_mutex);
    _caps = std::move(capabilities);
}

// Deliver compares the limit with each recorded frame's time, so a new value also applies to a
// recording already under way, unless its limit was already raised.
void SimulatedCamera::SetRecordLimitUs(int64_t limitUs) {
    std::lock_guard lock(_mutex);
    _recordLimitUs = limitUs;
}

bool SimulatedCamera::IsOpen() const {
    std::lock_guard lock(_mutex);
    return _open;
}

bool SimulatedCamera::IsPreviewing() const {
    std::lock_guard lock(_mutex);
    return _previewing;
}

bool SimulatedCamera::IsRecording() const {
    std::lock_guard lock(_mutex);
    return _recording;
}

int32_t SimulatedCamera::PreviewRotation() const {
    std::lock_guard lock(_mutex);
    return _previewRotation;
}

std::vector<CameraRegion> SimulatedCamera::Regions() const {
    std::lock_guard lock(_mutex);
    return _regions;
}

bool SimulatedCamera::RegionsLocked() const {
    std::lock_guard lock(_mutex);
    return _regionsLocked;
}

// --- call log, failures and holds ---

void SimulatedCamera::Record(const std::string& operation, std::string arguments) {
    // The log has its own mutex, so tests can read it without waiting for _mutex, and operations
    // can write it before they take the camera's state lock.
    std::lock_guard lock(_testMutex);
    _calls.push_back({operation, std::move(arguments)});
}

std::vector<CameraCall> SimulatedCamera::Calls() const {
    std::lock_guard lock(_testMutex);
    return _calls;
}

std::vector<std::string> SimulatedCamera::CallNames() const {
    std::lock_guard lock(_testMutex);
    std::vector<std::string> names;
    for (const auto& call : _calls) {
        names.push_back(call.Operation);
    }
    return names;
}

void SimulatedCamera::ClearCalls() {
    std::lock_guard lock(_testMutex);
    _calls.clear();
}

// Failures queue up per operation: two calls for the same name make its next two attempts fail, in
// the order given. The name must match the logged one, such as "LockAsync" for LockFocusAsync.
void SimulatedCamera::FailNext(const std::string& operation, ErrorKind kind, std::string message) {
    if (message.empty()) {
        message = operation + " failed (injected)";
    }
    std::lock_guard lock(_testMutex);
    _failures[operation].push_back({kind, std::move(message)});
}

void SimulatedCamera::ThrowIfFailing(const std::string& operation) {
    std::unique_lock lock(_testMutex);
    auto it = _failures.find(operation);
    if (it == _failures.end() || it->second.empty()) {
        return;
    }
    // The failure is taken off the queue before it is thrown, so the attempt after it succeeds
    // unless another is queued. Operations without a queued failure return above.
    Failure failure = std::move(it->second.front());
    it->second.pop_front();
    lock.unlock();
    Throw(failure.kind, failure.message);
}

// Arms a hold for the next call of this operation; nothing is suspended until that call reaches
// WaitIfHeld.
void SimulatedCamera::Hold(const std::string& operation) {
    std::lock_guard lock(_testMutex);
    _holds[operation].armed = true;
}

void SimulatedCamera::Release(const std::string& operation) {
    std::coroutine_handle<> waiting;
    {
        std::lock_guard lock(_testMutex);
        auto it = _holds.find(operation);
        if (it == _holds.end()) {
            return;
        }
        // Takes the handle and disarms the hold in one locked step, so a coroutine is resumed once
        // at most, and a hold that caught nobody is cancelled.
        waiting = std::exchange(it->second.waiting, nullptr);
        it->second.armed = false;
    }
    if (waiting) {
        // Resumed after the lock is released, because the coroutine goes on to ThrowIfFailing,
        // which takes _testMutex. It runs on the releasing thread, up to its end or its next
        // suspension, before Release returns.
        waiting.resume();
    }
}

bool SimulatedCamera::IsWaiting(const std::string& operation) const {
    std::lock_guard lock(_testMutex);
    auto it = _holds.find(operation);
    return it != _holds.end() && it->second.waiting;
}

bool SimulatedCamera::HoldAwaiter::await_suspend(std::coroutine_handle<> handle) {
    std::lock_guard lock(camera->_testMutex);
    auto it = camera->_holds.find(operation);
    // Returning false lets the coroutine carry on at once. That happens without an armed hold, and
    // also when another call is already parked, since there is room for one handle per operation.
    if (it == camera->_holds.end() || !it->second.armed || it->second.waiting) {
        return false;
    }
    // A hold catches one call: it is disarmed as the handle is stored, under the same lock Release
    // takes, so Release sees either an armed hold or a parked coroutine.
    it->second.armed = false;
    it->second.waiting = handle;
    return true;
}

// The order matters to tests: a held call is already visible in Calls, and a failure queued while
// it is held still strikes after Release. The strings are taken by value so that they live in the
// coroutine's frame across the suspension.
Task<void> SimulatedCamera::BeginAsync(std::string operation, std::string arguments) {
    Record(operation, std::move(arguments));
    co_await WaitIfHeld(operation);
    ThrowIfFailing(operation);
}

// Reads _open without locking, so the caller must hold _mutex. Asynchronous operations check after
// BeginAsync, because the camera may have been closed while they were held.
void SimulatedCamera::RequireOpen(const char* operation) const {
    if (!_open) {
        Throw(ErrorKind::InvalidState, std::string(operation) + ": the camera is not open");
    }
}

// --- opening and streams ---

Task<void> SimulatedCamera::OpenAsync(std::weak_ptr<CameraClient> client) {
    // Keeps the camera alive while the coroutine is suspended. Going through the weak pointer
    // yields null instead of throwing when no shared_ptr owns the camera; the caller must then
    // keep it alive. The other asynchronous operations do the same.
    auto self = weak_from_this().lock();
    co_await BeginAsync("InitializeAsync", _config.Id);
    std::lock_guard lock(_mutex);
    // Tested after the hold, so of two overlapping opens the one that gets here first wins,
    // whatever order they were called in.
    if (_open) {
        Throw(ErrorKind::InvalidState, "the camera '" + _config.Id + "' is in use by another capture");
    }
    _open = true;
    _client = std::move(client);
}

void SimulatedCamera::Close() {
    Record("Close", {});
    std::thread limitThread;
    {
        std::unique_lock lock(_mutex);
        // The flags fall before the threads are stopped, so a frame whose number was already taken
        // is turned away in Deliver. Zoom, focus and preview rotation keep their values for the
        // next open.
        _open = false;
        _previewing = false;
        _recording = false;
        _caps.Torch.Enabled = false;
        _regions.clear();
        _regionsLocked = false;
        _client.reset();
        StopFrameThread(lock);
        // Taken only after the frame thread has been stopped, since that thread may still store a
        // new one, and joined below without the lock so that its handler can finish its own calls
        // into the camera.
        limitThread = std::move(_limitThread);
    }
    if (limitThread.joinable()) {
        if (limitThread.get_id() == std::this_thread::get_id()) {
            limitThread.detach();
        } else {
            limitThread.join();
        }
    }
}

Task<void> SimulatedCamera::StartPreviewAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("StartPreviewAsync", {});
    std::unique_lock lock(_mutex);
    RequireOpen("StartPreviewAsync");
    _previewing = true;
    // The lock is passed on because stopping or starting the frame thread may need it. Starting a
    // preview that already runs changes nothing: the existing thread is kept.
    UpdateStreamingLocked(lock);
}

Task<void> SimulatedCamera::StopPreviewAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("StopPreviewAsync", {});
    std::unique_lock lock(_mutex);
    RequireOpen("StopPreviewAsync");
    _previewing = false;
    // The frame thread ends here only if no recording is still using it.
    UpdateStreamingLocked(lock);
}

Task<void> SimulatedCamera::SetPreviewRotationAsync(int32_t degrees) {
    auto self = weak_from_this().lock();
    co_await BeginAsync("SetEncodingPropertiesAsync", "VideoPreview rotation=" + std::to_string(degrees));
    std::lock_guard lock(_mutex);
    RequireOpen("SetEncodingPropertiesAsync");
    // The value is only stored for PreviewRotation to report; Deliver does not turn its frames by
    // it.
    _previewRotation = degrees;
}

// --- torch and zoom ---

void SimulatedCamera::SetTorchEnabled(bool enabled) {
    Record("SetTorchEnabled", enabled ? "true" : "false");
    ThrowIfFailing("SetTorchEnabled");
    std::lock_guard lock(_mutex);
    RequireOpen("SetTorchEnabled");
    if (!_caps.Torch.Supported) {
        Throw(ErrorKind::NotSupported, "this camera has no torch");
    }
    _caps.Torch.Enabled = enabled;
}

void SimulatedCamera::SetTorchPowerPercent(float percent) {
    Record("SetTorchPowerPercent", Number(percent));
    ThrowIfFailing("SetTorchPowerPercent");
    std::lock_guard lock(_mutex);
    RequireOpen("SetTorchPowerPercent");
    if (!_caps.Torch.Supported || !_caps.Torch.PowerSupported) {
        Throw(ErrorKind::NotSupported, "this camera's torch has no power control");
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The zoom check in ConfigureZoom works the same way.
    if (!(percent >= 0.0f && percent <= 100.0f)) {
        Throw(ErrorKind::InvalidArgument, "torch power must be between 0 and 100 percent");
    }
    _caps.Torch.PowerPercent = percent;
}

void SimulatedCamera::ConfigureZoom(float value, int mode) {
    Record("ConfigureZoom", "value=" + Number(value) + " mode=" + std::to_string(mode));
    ThrowIfFailing("ConfigureZoom");
    std::lock_guard lock(_mutex);
    RequireOpen("ConfigureZoom");
    const auto& zoom = _caps.Zoom;
    if (!zoom.Supported) {
        Throw(ErrorKind::NotSupported, "this camera has no zoom");
    }
    if (!(value >= zoom.Min && value <= zoom.Max)) {
        Throw(ErrorKind::InvalidArgument,
              "zoom " + Number(value) + " is outside " + Number(zoom.Min) + " to " + Number(zoom.Max));
    }
    // An empty mode list means no restriction: any mode number is then accepted. Both values are
    // stored only after all checks pass, so a refused call leaves the old zoom in place.
    if (!zoom.Modes.empty() && !Contains(zoom.Modes, mode)) {
        Throw(ErrorKind::InvalidArgument,
              "zoom transition mode " + std::to_string(mode) + " is not supported");
    }
    _caps.Zoom.Value = value;
    _caps.Zoom.Mode = mode;
}

// --- focus and regions ---

Task<void> SimulatedCamera::LockFocusAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("LockAsync", {});
    std::lock_guard lock(_mutex);
    RequireOpen("LockAsync");
    if (!_caps.Focus.Supported) {
        Throw(ErrorKind::NotSupported, "this camera has no focus control");
    }
    _caps.Focus.Locked = true;
}

Task<void> SimulatedCamera::UnlockFocusAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("UnlockAsync", {});
    std::lock_guard lock(_mutex);
    RequireOpen("UnlockAsync");
    if (!_caps.Focus.Supported) {
        Throw(ErrorKind::NotSupported, "this camera has no focus control");
    }
    _caps.Focus.Locked = false;
}

Task<void> SimulatedCamera::SetFocusPresetAsync(int preset) {
    auto self = weak_from_this().lock();
    co_await BeginAsync("SetPresetAsync", std::to_string(preset));
    std::lock_guard lock(_mutex);
    RequireOpen("SetPresetAsync");
    if (!_caps.Focus.Supported) {
        Throw(ErrorKind::NotSupported, "this camera has no focus control");
    }
    // Unlike the mode and range lists of ConfigureFocus, an empty preset list accepts nothing.
    if (!Contains(_caps.Focus.Presets, preset)) {
        Throw(ErrorKind::NotSupported, "focus preset " + std::to_string(preset) + " is not supported");
    }
    _caps.Focus.Preset = preset;
}

void SimulatedCamera::ConfigureFocus(int mode, int range) {
    Record("ConfigureFocus", "mode=" + std::to_string(mode) + " range=" + std::to_string(range));
    ThrowIfFailing("ConfigureFocus");
    std::lock_guard lock(_mutex);
    RequireOpen("ConfigureFocus");
    const auto& focus = _caps.Focus;
    if (!focus.Supported) {
        Throw(ErrorKind::NotSupported, "this camera has no focus control");
    }
    // Modes and ranges are checked separately, and an empty list lets any number through. Nothing
    // is stored until both have passed, so mode and range change together.
    if (!focus.Modes.empty() && !Contains(focus.Modes, mode)) {
        Throw(ErrorKind::InvalidArgument, "focus mode " + std::to_string(mode) + " is not supported");
    }
    if (!focus.Ranges.empty() && !Contains(focus.Ranges, range)) {
        Throw(ErrorKind::InvalidArgument, "focus range " + std::to_string(range) + " is not supported");
    }
    _caps.Focus.Mode = mode;
    _caps.Focus.Range = range;
}

Task<void> SimulatedCamera::FocusAsync() {
    auto self = weak_from_this().lock();
    // Does not use BeginAsync, because the state must turn to searching between the log entry and
    // the hold. A closed camera or missing focus control is therefore reported before any hold.
    Record("FocusAsync", {});
    {
        // The lens searches while the operation runs, so a held focus reads Searching.
        std::lock_guard lock(_mutex);
        RequireOpen("FocusAsync");
        if (!_caps.Focus.Supported) {
            Throw(ErrorKind::NotSupported, "this camera has no focus control");
        }
        _caps.Focus.State = focusSearching;
    }
    co_await WaitIfHeld("FocusAsync");
    try {
        ThrowIfFailing("FocusAsync");
    } catch (...) {
        // An injected failure leaves the state at failed before the error travels on, so a reader
        // of Capabilities sees the same outcome as the awaiting caller.
        std::lock_guard lock(_mutex);
        _caps.Focus.State = focusFailed;
        throw;
    }
    std::lock_guard lock(_mutex);
    // Checked a second time because the camera may have been closed while the focus was held; the
    // state then stays at searching.
    RequireOpen("FocusAsync");
    _caps.Focus.State = focusFocused;
}

Task<void> SimulatedCamera::SetRegionsAsync(std::vector<CameraRegion> regions, bool lockValues) {
    auto self = weak_from_this().lock();
    // The log text is built before the first suspension, for example "1 region(s) lock=true
    // [0.25,0.25,0.5,0.5 weight=1]", so even regions that are refused later appear in the call
    // log.
    std::string arguments =
        std::to_string(regions.size()) + " region(s) lock=" + (lockValues ? "true" : "false");
    for (const auto& r : regions) {
        arguments += " [" + Number(r.X) + "," + Number(r.Y) + "," + Number(r.Width) + "," + Number(r.Height) +
                     " weight=" + std::to_string(r.Weight) + "]";
    }
    co_await BeginAsync("SetRegionsAsync", std::move(arguments));
    std::lock_guard lock(_mutex);
    RequireOpen("SetRegionsAsync");
    const auto& roi = _caps.RegionsOfInterest;
    if (!roi.AutoFocusSupported || roi.MaxRegions == 0) {
        Throw(ErrorKind::NotSupported, "this camera takes no regions of interest");
    }
    if (regions.size() > roi.MaxRegions) {
        Throw(ErrorKind::InvalidArgument,
              "this camera takes at most " + std::to_string(roi.MaxRegions) + " region(s)");
    }
    for (const auto& r : regions) {
        // A region must lie in the frame; an empty preview rectangle upstream gives infinite or
        // undefined bounds, which are refused rather than handed to the lens.
        double limitX = r.BoundsNormalized ? 1.0 : _config.PreviewWidth;
        double limitY = r.BoundsNormalized ? 1.0 : _config.PreviewHeight;
        // Float sums can land a hair over the edge, so normalized bounds may exceed 1 by 0.00001
        // and pixel bounds the frame size by half a pixel. On a 1280 wide frame a right edge of
        // 1280.4 passes and 1281 does not.
        double slack = r.BoundsNormalized ? 1e-5 : 0.5;
        // Needed as its own test: comparisons with NaN are false, so undefined bounds would slip
        // through the range checks below.
        bool finite =
            std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
        if (!finite || r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 ||
            r.X + r.Width > limitX + slack || r.Y + r.Height > limitY + slack) {
            Throw(ErrorKind::InvalidArgument, "a region of interest lies outside the frame");
        }
    }
    // Reached only when every region has passed, so one bad region leaves the earlier set and its
    // lock untouched. An empty list passes too and leaves no regions.
    _regions = std::move(regions);
    _regionsLocked = lockValues;
}

Task<void> SimulatedCamera::ClearRegionsAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("ClearRegionsAsync", {});
    std::lock_guard lock(_mutex);
    RequireOpen("ClearRegionsAsync");
    const auto& roi = _caps.RegionsOfInterest;
    if (!roi.AutoFocusSupported || roi.MaxRegions == 0) {
        Throw(ErrorKind::NotSupported, "this camera takes no regions of interest");
    }
    _regions.clear();
    _regionsLocked = false;
}

// --- photo and recording ---

Task<VideoFramePtr> SimulatedCamera::CapturePhotoAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("CapturePhotoToStreamAsync", {});
    // Zoom and torch are copied under the lock and the picture is drawn after it is released, so a
    // large photo does not hold up the frame thread or control calls.
    float zoom = 1.0f;
    bool torch = false;
    {
        std::lock_guard lock(_mutex);
        RequireOpen("CapturePhotoToStreamAsync");
        zoom = _caps.Zoom.Supported ? _caps.Zoom.Value : 1.0f;
        torch = _caps.Torch.Enabled;
    }
    // The scene of this instant, as the latest frame due now shows it, at the photo's size.
    int64_t now = NowUs();
    // The division only estimates the frame number, because FrameTimeUs rounds down. At 30 frames
    // per second and 33333 us it gives 0, though frame 1 is due at exactly 33333; the second loop
    // below moves on to 1. Time before the epoch maps to frame 0.
    uint64_t index =
        now <= 0 ? 0
                 : static_cast<uint64_t>(now) * static_cast<uint64_t>(_config.FramesPerSecond) / 1'000'000ull;
    while (index > 0 && FrameTimeUs(index) > now) {
        --index;
    }
    while (FrameTimeUs(index + 1) <= now) {
        ++index;
    }
    // The photo carries sequence 0 and does not touch _sequence, so taking one leaves no gap in
    // the numbering of streamed frames.
    co_return _pattern.Frame(_config.PhotoWidth, _config.PhotoHeight, zoom, torch, 0, FrameTimeUs(index));
}

Task<void> SimulatedCamera::PrepareRecordAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("PrepareRecordAsync", {});
    std::lock_guard lock(_mutex);
    // Preparing changes no state: apart from the log, hold and failure steps, it only insists on
    // an open camera.
    RequireOpen("PrepareRecordAsync");
}

Task<void> SimulatedCamera::StartRecordAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("StartRecordAsync", {});
    std::unique_lock lock(_mutex);
    RequireOpen("StartRecordAsync");
    if (_recording) {
        Throw(ErrorKind::InvalidState, "the camera is already recording");
    }
    _recording = true;
    // Cleared here so that each recording can raise its limit once.
    _recordLimitRaised = false;
    // The time is worked out in place rather than through NowUs, which would lock _mutex again
    // while it is held here.
    _recordStartUs =
        _pacing == FramePacing::Manual
            ? _manualNowUs
            : std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - _epoch)
                  .count();
    UpdateStreamingLocked(lock);
}

Task<void> SimulatedCamera::StopRecordAsync() {
    auto self = weak_from_this().lock();
    co_await BeginAsync("StopRecordAsync", {});
    std::unique_lock lock(_mutex);
    // There is no check for an open camera, so stopping after Close, or without a recording, does
    // no harm. A running preview keeps the frame thread going.
    _recording = false;
    UpdateStreamingLocked(lock);
}

Task<void> SimulatedCamera::FinishRecordAsync() {
    auto self = weak_from_this().lock();
    // Only logs the call and honours holds and failures; the recording flag was already cleared by
    // StopRecordAsync.
    co_await BeginAsync("FinishRecordAsync", {});
}

// --- frames ---

int64_t SimulatedCamera::FrameTimeUs(uint64_t index) const {
    // Multiplying before dividing keeps the rounding from adding up: at 30 frames per second,
    // frames 1, 2 and 3 fall at 33333, 66666 and 100000 us.
    return static_cast<int64_t>(index * 1'000'000ull / static_cast<uint64_t>(_config.FramesPerSecond));
}

void SimulatedCamera::SetPacing(FramePacing pacing) {
    std::unique_lock lock(_mutex);
    if (_pacing == pacing) {
        return;
    }
    // The thread must be stopped here, while the old pacing is still set, because
    // UpdateStreamingLocked does nothing under manual pacing. On a change to real time, that call
    // starts a thread if a stream is running.
    StopFrameThread(lock);
    _pacing = pacing;
    UpdateStreamingLocked(lock);
}

FramePacing SimulatedCamera::Pacing() const {
    std::lock_guard lock(_mutex);
    return _pacing;
}

int64_t SimulatedCamera::NowUs() const {
    std::lock_guard lock(_mutex);
    if (_pacing == FramePacing::Manual) {
        return _manualNowUs;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - _epoch)
        .count();
}

// Matches the frame thread to the stream flags and is called after they change. The caller holds
// the lock, but it may be released for a while inside StopFrameThread, so state read before the
// call can be out of date afterwards.
void SimulatedCamera::UpdateStreamingLocked(std::unique_lock<std::mutex>& lock) {
    bool streaming = _previewing || _recording;
    if (_pacing != FramePacing::RealTime) {
        return;
    }
    if (streaming && !_frameThread.joinable()) {
        _frameThreadStop = false;
        _frameThread = std::thread([this] { FrameThreadLoop(); });
    } else if (!streaming && _frameThread.joinable()) {
        StopFrameThread(lock);
    }
}

void SimulatedCamera::StopFrameThread(std::unique_lock<std::mutex>& lock) {
    if (!_frameThread.joinable()) {
        return;
    }
    _frameThreadStop = true;
    _frameWake.notify_all();
    // Moving the thread out under the lock means that a second caller finds _frameThread empty and
    // returns. The lock is then released for the join, since the loop needs it to notice the stop
    // flag.
    std::thread thread = std::move(_frameThread);
    lock.unlock();
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach(); // stopped from one of its own frame callbacks: it ends by itself
    } else {
        thread.join();
    }
    lock.lock();
}

void SimulatedCamera::FrameThreadLoop() {
    std::unique_lock lock(_mutex);
    auto now = [this] {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     _epoch)
            .count();
    };
    // A restarted stream begins with the next frame to come; frames that fell due while nothing
    // was streaming are passed over.
    while (FrameTimeUs(_nextFrame) < now()) {
        ++_nextFrame;
    }
    while (!_frameThreadStop) {
        auto due = _epoch + std::chrono::microseconds(FrameTimeUs(_nextFrame));
        if (_frameWake.wait_until(lock, due, [this] { return _frameThreadStop; })) {
            break;
        }
        // Behind by more than a frame (a slow consumer): skip to the newest due frame.
        int64_t current = now();
        // At 30 frames per second, with frame 3 next and the clock at 175000 us, this moves on to
        // frame 5 (166666); frames 3 and 4 are never drawn.
        while (FrameTimeUs(_nextFrame + 1) <= current) {
            ++_nextFrame;
        }
        uint64_t index = _nextFrame++;
        // Deliver takes _mutex itself and calls the client, so the lock must be free here.
        lock.unlock();
        Deliver(index, FrameTimeUs(index));
        lock.lock();
    }
}

int SimulatedCamera::EmitFramesUntil(int64_t timeUs) {
    int delivered = 0;
    for (;;) {
        uint64_t index = 0;
        int64_t timestamp = 0;
        {
            std::lock_guard lock(_mutex);
            if (_pacing != FramePacing::Manual) {
                Throw(ErrorKind::InvalidState, "EmitFramesUntil needs manual frame pacing");
            }
            // Looked at anew on each round, because a client callback may stop the streams halfway
            // through.
            if (!_previewing && !_recording) {
                // Nothing to draw for: jump over the frames due meanwhile.
                if (timeUs >= 0) {
                    uint64_t first = static_cast<uint64_t>(timeUs) *
                                     static_cast<uint64_t>(_config.FramesPerSecond) / 1'000'000ull;
                    // Ends on the first frame later than timeUs: for 100000 us at 30 frames per
                    // second it starts from 3, which is due at exactly that time, and moves to 4.
                    // A stream started afterwards does not replay old frames.
                    while (FrameTimeUs(first) <= timeUs) {
                        ++first;
                    }
                    _nextFrame = std::max(_nextFrame, first);
                }
                _manualNowUs = std::max(_manualNowUs, timeUs);
                break;
            }
            timestamp = FrameTimeUs(_nextFrame);
            if (timestamp > timeUs) {
                _manualNowUs = std::max(_manualNowUs, timeUs);
                break;
            }
            index = _nextFrame++;
            // The clock moves to the frame's own time before delivery, so a callback that asks for
            // the time, or starts a recording, sees the instant of this frame and not the end of
            // the whole step.
            _manualNowUs = std::max(_manualNowUs, timestamp);
        }
        if (Deliver(index, timestamp)) {
            ++delivered;
        }
    }
    return delivered;
}

// Draws a frame on demand without any stream running or client called. It uses up a sequence
// number, and its timestamp follows from that number rather than from the clock.
VideoFramePtr SimulatedCamera::RenderPreviewFrame() {
    float zoom = 1.0f;
    bool torch = false;
    uint64_t sequence = 0;
    {
        std::lock_guard lock(_mutex);
        zoom = _caps.Zoom.Supported ? _caps.Zoom.Value : 1.0f;
        torch = _caps.Torch.Enabled;
        sequence = ++_sequence;
    }
    return _pattern.Frame(_config.PreviewWidth, _config.PreviewHeight, zoom, torch, sequence,
                          FrameTimeUs(sequence));
}

bool SimulatedCamera::Deliver(uint64_t /*index*/, int64_t timestampUs) {
    std::unique_lock lock(_mutex);
    // The streams are checked again here, since one may have been stopped after the caller
    // released the lock with a frame number in hand.
    bool preview = _previewing;
    // On the host's clock a recording holds the frames after the instant of its start up to its
    // stop: every N seconds of it hold exactly N times the frame rate, wherever they begin.
    bool record = _recording && (_pacing == FramePacing::Manual ? timestampUs > _recordStartUs
                                                                : timestampUs >= _recordStartUs);
    if (!preview && !record) {
        return false;
    }
    std::shared_ptr<CameraClient> client = _client.lock();
    float zoom = _caps.Zoom.Supported ? _caps.Zoom.Value : 1.0f;
    bool torch = _caps.Torch.Enabled;
    // Counted per frame drawn here, not taken from the frame number, so frames skipped on the
    // clock leave no gaps in the sequence.
    uint64_t sequence = ++_sequence;
    bool raiseLimit = false;
    // The flag makes this fire on the first recorded frame at or past the limit and stay quiet
    // afterwards. The handler is called after that frame has been handed over.
    if (record && !_recordLimitRaised && timestampUs - _recordStartUs >= _recordLimitUs) {
        _recordLimitRaised = true;
        raiseLimit = true;
    }
    bool manual = _pacing == FramePacing::Manual;
    lock.unlock();

    VideoFramePtr frame =
        _pattern.Frame(_config.PreviewWidth, _config.PreviewHeight, zoom, torch, sequence, timestampUs);
    if (client) {
        if (preview) {
            client->OnPreviewFrame(frame);
        }
        if (record) {
            client->OnRecordFrame(frame);
        }
    }
    // Lets go of the client before the limit is announced, so this thread does not keep it alive
    // while the handler runs.
    client.reset();
    if (raiseLimit) {
        if (manual) {
            // Under manual pacing the handler is waited for, so its effects are complete before
            // EmitFramesUntil looks at the streams again.
            RaiseOnOwnThread(false, 0, {});
        } else {
            // The frame thread must not wait for the handlers (they may stop this very stream).
            std::weak_ptr<CameraClient> weak;
            std::thread previous;
            {
                std::lock_guard relock(_mutex);
                weak = _client;
                // Moved out under the lock and joined without it, as the earlier handler may need
                // the camera. Assigning over a std::thread that is still joinable would end the
                // program.
                previous = std::move(_limitThread);
            }
            if (previous.joinable()) {
                previous.join();
            }
            // Captures only the weak client and not the camera, so a handler whose thread was
            // detached does not depend on the camera still existing.
            std::thread raiser([weak] {
                try {
                    if (auto c = weak.lock()) {
                        c->OnRecordLimitationExceeded();
                    }
                } catch (...) {
                    foundation::ReportUnhandledError(std::current_exception());
                }
            });
            std::lock_guard relock(_mutex);
            _limitThread = std::move(raiser);
        }
    }
    return true;
}

// --- device events ---

void SimulatedCamera::RaiseOnOwnThread(bool failed, uint32_t code, std::string message) {
    // Calls the client from a fresh thread, as a device would, yet returns only when the handler
    // is done. It takes _mutex to copy the client, so callers must not hold it; the handler itself
    // runs without it and may close the camera.
    std::weak_ptr<CameraClient> weak;
    {
        std::lock_guard lock(_mutex);
        weak = _client;
    }
    std::thread raiser([weak, failed, code, message = std::move(message)] {
        try {
            if (auto c = weak.lock()) {
                if (failed) {
                    c->OnFailed(code, message);
                } else {
                    c->OnRecordLimitationExceeded();
                }
            }
        } catch (...) {
            // An exception that left the thread's function would terminate the program, so it is
            // reported instead.
            foundation::ReportUnhandledError(std::current_exception());
        }
    });
    raiser.join();
}

void SimulatedCamera::RaiseFailed(uint32_t code, const std::string& message) {
    Record("RaiseFailed", std::to_string(code) + " " + message);
    // Only tells the client: the camera stays open and its streams keep running until someone
    // stops or closes them.
    RaiseOnOwnThread(true, code, message);
}

void SimulatedCamera::RaiseRecordLimitationExceeded() {
    Record("RaiseRecordLimitationExceeded", {});
    RaiseOnOwnThread(false, 0, {});
}

} // namespace vek::hardware
