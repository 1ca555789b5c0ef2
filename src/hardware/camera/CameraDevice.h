// The camera port: what the platform's capture service asks of a camera. The simulated camera
// implements it; a real device (V4L2, libcamera) would too.
#pragma once

#include "hardware/VideoFrame.h"
#include "hardware/camera/CameraCapabilities.h"
#include "hardware/camera/CameraClient.h"
#include "platform/foundation/Task.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek::hardware {

class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    virtual const std::string& Id() const = 0;
    virtual const std::string& DisplayName() const = 0;
    // Who made the camera and its model, as a photo's EXIF data names them; an empty make is left
    // out. A device that knows no better gives its display name as the model.
    virtual std::string Make() const { return {}; }
    virtual std::string Model() const { return DisplayName(); }
    // None for an external camera (no known place on the enclosure).
    virtual std::optional<CameraPanel> Panel() const = 0;
    virtual StreamDescription Stream(CameraStream stream) const = 0;
    // A rotation that the device itself already reports in its preview format, if any (a device
    // quirk that tests use; the platform then refuses to add another).
    virtual std::optional<int32_t> ReportedPreviewRotation() const = 0;

    // Capabilities and current control values, read whole.
    virtual CameraCapabilities Capabilities() const = 0;

    // Takes the camera for one client; frames and events go to it until Close. A camera serves
    // one client at a time: opening a camera that is open fails with InvalidState.
    virtual foundation::Task<void> OpenAsync(std::weak_ptr<CameraClient> client) = 0;
    // Stops every stream, puts the torch out and lets the client go. Harmless when not open.
    virtual void Close() = 0;

    virtual foundation::Task<void> StartPreviewAsync() = 0;
    virtual foundation::Task<void> StopPreviewAsync() = 0;
    virtual foundation::Task<void> SetPreviewRotationAsync(int32_t degrees) = 0;

    virtual void SetTorchEnabled(bool enabled) = 0;
    virtual void SetTorchPowerPercent(float percent) = 0;
    virtual void ConfigureZoom(float value, int mode) = 0;

    virtual foundation::Task<void> LockFocusAsync() = 0;
    virtual foundation::Task<void> UnlockFocusAsync() = 0;
    virtual foundation::Task<void> SetFocusPresetAsync(int preset) = 0;
    virtual void ConfigureFocus(int mode, int range) = 0;
    virtual foundation::Task<void> FocusAsync() = 0;
    virtual foundation::Task<void> SetRegionsAsync(std::vector<CameraRegion> regions, bool lockValues) = 0;
    virtual foundation::Task<void> ClearRegionsAsync() = 0;

    // One full-resolution frame of the photo stream.
    virtual foundation::Task<VideoFramePtr> CapturePhotoAsync() = 0;

    // Recording: frames of the record stream go to OnRecordFrame from the start to the stop.
    virtual foundation::Task<void> PrepareRecordAsync() = 0;
    virtual foundation::Task<void> StartRecordAsync() = 0;
    virtual foundation::Task<void> StopRecordAsync() = 0;
    virtual foundation::Task<void> FinishRecordAsync() = 0;
    // True when frames come on the host's virtual clock rather than in real time: then a frame
    // handed to OnRecordFrame may be waited for (virtual time stops until the recorder has it),
    // and none is ever dropped.
    virtual bool PacedByHost() const { return false; }
};

} // namespace vek::hardware
