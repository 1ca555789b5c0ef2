// A real camera behind the camera port: a device listed by the device monitor (or any GStreamer
// source with its modes), streamed through one VideoPipeline that preview, photos and recording
// share. It offers no torch, zoom or focus; device controls are not read from real devices yet.
#pragma once

#include "hardware/camera/CameraDevice.h"
#include "hardware/gstreamer/CameraModes.h"
#include "hardware/gstreamer/DeviceMonitor.h"
#include "hardware/gstreamer/VideoPipeline.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vek::hardware::gst {

// What a camera is made from.
struct CameraSource {
    std::string Id;
    std::string DisplayName;
    std::optional<CameraPanel> Panel; // none: an external camera
    std::vector<VideoMode> Modes;     // what the source can stream
    std::function<ElementPtr()> CreateElement;
    // The monitor's device whose removal means the camera is unplugged (empty: none is watched).
    std::string MonitoredId;
};

// The source made from a device the monitor lists: its caps, its element, and the panel named by
// its libcamera location ("front", "back"; anything else or nothing: external).
CameraSource SourceFromDevice(const MediaDevicePtr& device);
// A source from a GStreamer pipeline description ("videotestsrc is-live=true ! video/x-raw,..."),
// its modes read from the description's output before it runs, so the description should end in
// the caps it streams (an open range is taken as offering 1280x720); throws InvalidArgument when
// it does not parse.
CameraSource SourceFromDescription(std::string id, std::string displayName, const std::string& description);

// The codes of the failure event (the platform's HRESULT values for these cases).
constexpr uint32_t kCameraRemovedCode = 0xC00DABE0; // the video device is no longer present
constexpr uint32_t kCameraStreamFailedCode = 0x80004005;
// How long a start or a photo waits for a frame before it fails.
constexpr std::chrono::milliseconds kFrameLimit{3000};

class GstCamera final : public CameraDevice, public std::enable_shared_from_this<GstCamera> {
public:
    // `notice` receives the camera's messages for the user (a failure, a converted format); may be empty.
    GstCamera(CameraSource source, std::function<void(const std::string&)> notice);
    ~GstCamera() override;

    // Why the camera cannot stream at all (no usable mode), or nothing.
    const std::optional<std::string>& Refusal() const { return _refusal; }
    // The stream chosen from the source's modes (none when refused).
    const std::optional<StreamChoice>& Choice() const { return _choice; }
    // Frames handed on by the running stream so far (0 when none runs).
    uint64_t FramesDelivered() const;

    // --- CameraDevice ---
    const std::string& Id() const override { return _source.Id; }
    const std::string& DisplayName() const override { return _source.DisplayName; }
    std::optional<CameraPanel> Panel() const override { return _source.Panel; }
    StreamDescription Stream(CameraStream stream) const override;
    std::optional<int32_t> ReportedPreviewRotation() const override { return std::nullopt; }
    CameraCapabilities Capabilities() const override { return {}; }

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

    int32_t PreviewRotation() const;

private:
    void RequireOpen(const char* operation) const; // with _mutex held
    // Starts the stream unless it runs, then waits for its first frame; throws when none comes.
    foundation::Task<void> EnsureStreamingAsync(const char* operation);
    // Stops the stream when neither the preview nor a recording needs it.
    void StopStreamingIfUnused();
    // A new pipeline for the source, made the camera's stream (with _mutex held).
    std::shared_ptr<VideoPipeline> MakePipelineLocked();
    void OnFrame(const VideoFramePtr& frame);
    void OnLost(uint32_t code, const std::string& reason);
    void JoinEventThread();
    [[noreturn]] void NotSupported(const char* what) const;

    CameraSource _source;
    std::function<void(const std::string&)> _notice;
    std::optional<StreamChoice> _choice;
    std::optional<std::string> _refusal;

    mutable std::mutex _mutex;
    std::condition_variable _frameCame;
    std::weak_ptr<CameraClient> _client;
    bool _open = false;
    bool _previewing = false;
    bool _recording = false;
    bool _lost = false;         // the failure event was raised for this opening
    std::string _streamProblem; // why the running stream ended, if it did
    int32_t _previewRotation = 0;
    std::shared_ptr<VideoPipeline> _pipeline;
    uint64_t _frames = 0; // frames of the current stream
    VideoFramePtr _latest;
    std::thread _eventThread;
    DeviceMonitor::Subscription _removal;
};

} // namespace vek::hardware::gst
