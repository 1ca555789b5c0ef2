#include "hardware/gstreamer/GstCamera.h"

#include "hardware/gstreamer/GstRuntime.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"

namespace vek::hardware::gst {

using foundation::ErrorKind;
using foundation::Task;
using foundation::Throw;

// --- sources ---

CameraSource SourceFromDevice(const MediaDevicePtr& device) {
    CameraSource source;
    source.Id = device->Id;
    source.DisplayName = device->DisplayName;
    std::string location = device->Property("api.libcamera.location");
    if (location == "front") {
        source.Panel = CameraPanel::Front;
    } else if (location == "back") {
        source.Panel = CameraPanel::Back;
    }
    CapsPtr caps = device->Caps();
    source.Modes = ModesFromCaps(caps.get());
    source.CreateElement = [device] { return device->CreateElement(); };
    source.MonitoredId = device->Id;
    return source;
}

CameraSource SourceFromDescription(std::string id, std::string displayName, const std::string& description) {
    EnsureGstreamer();
    auto parse = [description] {
        GError* raw = nullptr;
        GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &raw);
        ErrorPtr error(raw);
        if (!bin) {
            Throw(ErrorKind::InvalidArgument,
                  "the source '" + description + "' does not parse: " + (error ? error->message : "?"));
        }
        return ElementPtr(GST_ELEMENT(gst_object_ref_sink(bin)));
    };
    CameraSource source;
    source.Id = std::move(id);
    source.DisplayName = std::move(displayName);
    ElementPtr probe = parse();
    PadPtr pad(gst_element_get_static_pad(probe.get(), "src"));
    if (pad) {
        CapsPtr caps(gst_pad_query_caps(pad.get(), nullptr));
        source.Modes = ModesFromCaps(caps.get());
    }
    source.CreateElement = parse;
    return source;
}

// --- GstCamera ---

GstCamera::GstCamera(CameraSource source, std::function<void(const std::string&)> notice)
    : _source(std::move(source)), _notice(std::move(notice)) {
    std::string refusal;
    _choice = ChooseStream(_source.Modes, refusal);
    if (!_choice) {
        _refusal = "the camera '" + _source.DisplayName + "' " + refusal;
    }
    if (!_source.MonitoredId.empty()) {
        std::string watched = _source.MonitoredId;
        _removal =
            DeviceMonitor::Instance().Subscribe([this, watched](const MediaDevicePtr& device, bool added) {
                if (!added && device->Id == watched) {
                    OnLost(kCameraRemovedCode, "the camera '" + _source.DisplayName + "' was disconnected");
                }
            });
    }
}

GstCamera::~GstCamera() {
    _removal.Reset();
    Close();
    JoinEventThread();
}

uint64_t GstCamera::FramesDelivered() const {
    std::lock_guard lock(_mutex);
    return _pipeline ? _pipeline->FramesDelivered() : 0;
}

StreamDescription GstCamera::Stream(CameraStream stream) const {
    if (!_choice) {
        return {};
    }
    if (stream == CameraStream::Photo) {
        return {_choice->OutputWidth, _choice->OutputHeight, 0, "JPEG"};
    }
    return {_choice->OutputWidth, _choice->OutputHeight, _choice->OutputRate, "I420"};
}

int32_t GstCamera::PreviewRotation() const {
    std::lock_guard lock(_mutex);
    return _previewRotation;
}

void GstCamera::RequireOpen(const char* operation) const {
    if (!_open) {
        Throw(ErrorKind::InvalidState, std::string(operation) + ": the camera is not open");
    }
}

Task<void> GstCamera::OpenAsync(std::weak_ptr<CameraClient> client) {
    auto self = shared_from_this();
    if (_refusal) {
        Throw(ErrorKind::NotSupported, *_refusal);
    }
    if (!_source.MonitoredId.empty() && !DeviceMonitor::Instance().Find(_source.MonitoredId)) {
        Throw(ErrorKind::NotFound, "the camera '" + _source.DisplayName + "' is no longer connected");
    }
    {
        std::lock_guard lock(_mutex);
        if (_open) {
            Throw(ErrorKind::InvalidState, "the camera is already in use");
        }
        _open = true;
        _lost = false;
        _client = std::move(client);
    }
    co_return;
}

void GstCamera::Close() {
    std::shared_ptr<VideoPipeline> pipeline;
    {
        std::lock_guard lock(_mutex);
        _open = false;
        _previewing = false;
        _recording = false;
        _client.reset();
        _latest.reset();
        pipeline = std::move(_pipeline);
        _frameCame.notify_all();
    }
    if (pipeline) {
        pipeline->Stop();
    }
}

void GstCamera::JoinEventThread() {
    std::thread thread;
    {
        std::lock_guard lock(_mutex);
        thread = std::move(_eventThread);
    }
    if (!thread.joinable()) {
        return;
    }
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach(); // released from its own failure handler: it ends by itself
    } else {
        thread.join();
    }
}

std::shared_ptr<VideoPipeline> GstCamera::MakePipelineLocked() {
    VideoPipeline::Callbacks callbacks;
    callbacks.Frame = [this](const VideoFramePtr& frame) { OnFrame(frame); };
    callbacks.Failure = [this](const std::string& reason) {
        OnLost(kCameraStreamFailedCode, "the camera '" + _source.DisplayName + "' stopped: " + reason);
    };
    _pipeline = std::make_shared<VideoPipeline>(_source.CreateElement(), *_choice, std::move(callbacks));
    _frames = 0;
    _streamProblem.clear();
    return _pipeline;
}

Task<void> GstCamera::EnsureStreamingAsync(const char* operation) {
    auto self = shared_from_this();
    std::shared_ptr<VideoPipeline> started;
    {
        std::lock_guard lock(_mutex);
        RequireOpen(operation);
        if (!_pipeline) {
            started = MakePipelineLocked();
        }
    }
    if (started) {
        try {
            started->Start();
        } catch (...) {
            std::lock_guard lock(_mutex);
            if (_pipeline == started) {
                _pipeline.reset();
            }
            throw;
        }
    }
    // The first frame proves the stream runs (a PipeWire node that cannot link sends nothing).
    auto waitForFrame = [self]() -> std::string {
        std::unique_lock lock(self->_mutex);
        self->_frameCame.wait_for(lock, kFrameLimit, [&] {
            return self->_frames > 0 || !self->_streamProblem.empty() || !self->_pipeline;
        });
        if (self->_frames > 0) {
            return {};
        }
        if (!self->_streamProblem.empty()) {
            return self->_streamProblem;
        }
        if (!self->_pipeline) {
            return "the camera was closed while it started";
        }
        return "the camera '" + self->_source.DisplayName + "' sent no picture within " +
               std::to_string(kFrameLimit.count() / 1000) + " seconds";
    };
    std::string problem = co_await foundation::RunOnExecutorAsync(std::move(waitForFrame));
    if (!problem.empty()) {
        std::shared_ptr<VideoPipeline> failed;
        {
            std::lock_guard lock(_mutex);
            if (_pipeline && _frames == 0) {
                failed = std::move(_pipeline);
            }
        }
        if (failed) {
            failed->Stop();
        }
        Throw(ErrorKind::General, std::string(operation) + ": " + problem);
    }
}

void GstCamera::StopStreamingIfUnused() {
    std::shared_ptr<VideoPipeline> pipeline;
    {
        std::lock_guard lock(_mutex);
        if (_previewing || _recording) {
            return;
        }
        pipeline = std::move(_pipeline);
        _latest.reset();
    }
    if (pipeline) {
        pipeline->Stop();
    }
}

void GstCamera::OnFrame(const VideoFramePtr& frame) {
    std::shared_ptr<CameraClient> client;
    bool preview = false;
    bool record = false;
    {
        std::lock_guard lock(_mutex);
        if (!_open) {
            return;
        }
        ++_frames;
        _latest = frame;
        preview = _previewing;
        record = _recording;
        client = _client.lock();
    }
    _frameCame.notify_all();
    if (client) {
        if (preview) {
            client->OnPreviewFrame(frame);
        }
        if (record) {
            client->OnRecordFrame(frame);
        }
    }
}

void GstCamera::OnLost(uint32_t code, const std::string& reason) {
    std::weak_ptr<CameraClient> client;
    std::thread previous;
    {
        std::lock_guard lock(_mutex);
        _streamProblem = reason;
        _frameCame.notify_all();
        // A stream that fails before its first frame fails the start that waits for it instead.
        bool starting = _pipeline && _frames == 0 && code != kCameraRemovedCode;
        if (!_open || _lost || starting) {
            return;
        }
        _lost = true;
        client = _client;
        previous = std::move(_eventThread);
    }
    if (previous.joinable()) {
        previous.join();
    }
    // The event is raised on a thread of its own: its handlers release this camera, which stops
    // the stream that reported the loss and so must not be waited for by it.
    std::thread raiser([this, client, code, reason] {
        try {
            if (_notice) {
                _notice(reason);
            }
            if (auto c = client.lock()) {
                c->OnFailed(code, reason);
            }
        } catch (...) {
            foundation::ReportUnhandledError(std::current_exception());
        }
    });
    std::lock_guard lock(_mutex);
    _eventThread = std::move(raiser);
}

Task<void> GstCamera::StartPreviewAsync() {
    auto self = shared_from_this();
    {
        std::lock_guard lock(_mutex);
        RequireOpen("StartPreviewAsync");
        _previewing = true;
    }
    try {
        co_await EnsureStreamingAsync("StartPreviewAsync");
    } catch (...) {
        {
            std::lock_guard lock(_mutex);
            _previewing = false;
        }
        StopStreamingIfUnused();
        throw;
    }
}

Task<void> GstCamera::StopPreviewAsync() {
    auto self = shared_from_this();
    {
        std::lock_guard lock(_mutex);
        RequireOpen("StopPreviewAsync");
        _previewing = false;
    }
    StopStreamingIfUnused();
    co_return;
}

Task<void> GstCamera::SetPreviewRotationAsync(int32_t degrees) {
    auto self = shared_from_this();
    std::lock_guard lock(_mutex);
    RequireOpen("SetEncodingPropertiesAsync");
    // As the simulated camera: the turn is kept for the preview's consumer, the frames stay as shot.
    _previewRotation = degrees;
    co_return;
}

void GstCamera::NotSupported(const char* what) const {
    Throw(ErrorKind::NotSupported, "the camera '" + _source.DisplayName + "' has no " + what);
}

void GstCamera::SetTorchEnabled(bool) {
    NotSupported("torch");
}
void GstCamera::SetTorchPowerPercent(float) {
    NotSupported("torch");
}
void GstCamera::ConfigureZoom(float, int) {
    NotSupported("zoom");
}
void GstCamera::ConfigureFocus(int, int) {
    NotSupported("focus control");
}

Task<void> GstCamera::LockFocusAsync() {
    NotSupported("focus control");
    co_return;
}
Task<void> GstCamera::UnlockFocusAsync() {
    NotSupported("focus control");
    co_return;
}
Task<void> GstCamera::SetFocusPresetAsync(int) {
    NotSupported("focus control");
    co_return;
}
Task<void> GstCamera::FocusAsync() {
    NotSupported("focus control");
    co_return;
}
Task<void> GstCamera::SetRegionsAsync(std::vector<CameraRegion>, bool) {
    NotSupported("regions of interest");
    co_return;
}
Task<void> GstCamera::ClearRegionsAsync() {
    NotSupported("regions of interest");
    co_return;
}

Task<VideoFramePtr> GstCamera::CapturePhotoAsync() {
    auto self = shared_from_this();
    co_await EnsureStreamingAsync("CapturePhotoToStreamAsync");
    uint64_t seen = 0;
    {
        std::lock_guard lock(_mutex);
        seen = _frames;
    }
    // The photo is the next frame of the running stream, at the stream's size.
    auto nextFrame = [self, seen]() -> VideoFramePtr {
        std::unique_lock lock(self->_mutex);
        self->_frameCame.wait_for(lock, kFrameLimit, [&] {
            return self->_frames > seen || !self->_pipeline || !self->_streamProblem.empty();
        });
        return self->_frames > seen ? self->_latest : nullptr;
    };
    VideoFramePtr frame = co_await foundation::RunOnExecutorAsync(std::move(nextFrame));
    StopStreamingIfUnused();
    if (!frame) {
        Throw(ErrorKind::General, "CapturePhotoToStreamAsync: the camera '" + _source.DisplayName +
                                      "' gave no picture for the photo");
    }
    co_return frame;
}

Task<void> GstCamera::PrepareRecordAsync() {
    auto self = shared_from_this();
    std::lock_guard lock(_mutex);
    RequireOpen("PrepareRecordAsync");
    co_return;
}

Task<void> GstCamera::StartRecordAsync() {
    auto self = shared_from_this();
    {
        std::lock_guard lock(_mutex);
        RequireOpen("StartRecordAsync");
        if (_recording) {
            Throw(ErrorKind::InvalidState, "the camera is already recording");
        }
        _recording = true;
    }
    try {
        co_await EnsureStreamingAsync("StartRecordAsync");
    } catch (...) {
        {
            std::lock_guard lock(_mutex);
            _recording = false;
        }
        StopStreamingIfUnused();
        throw;
    }
}

Task<void> GstCamera::StopRecordAsync() {
    auto self = shared_from_this();
    {
        std::lock_guard lock(_mutex);
        _recording = false;
    }
    StopStreamingIfUnused();
    co_return;
}

Task<void> GstCamera::FinishRecordAsync() {
    co_return;
}

} // namespace vek::hardware::gst
