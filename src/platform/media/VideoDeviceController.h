// The capture object's camera controls and stream formats.
#pragma once

#include "platform/media/FocusControl.h"
#include "platform/media/IMediaEncodingProperties.h"
#include "platform/media/MediaStreamType.h"
#include "platform/media/RegionsOfInterestControl.h"
#include "platform/media/TorchControl.h"
#include "platform/media/ZoomControl.h"

#include <memory>

namespace vek::media {

namespace detail {
class CaptureSession;
}

class VideoDeviceController {
public:
    explicit VideoDeviceController(std::shared_ptr<detail::CaptureSession> session)
        : _session(std::move(session)) {}

    // A fresh properties object on each call: a VideoEncodingProperties for VideoPreview and
    // VideoRecord, an ImageEncodingProperties for Photo, each with an empty Properties() set
    // (unless the camera itself reports a rotation). Audio fails with NotSupported: the cameras
    // here have no microphone. InvalidState once the capture object is closed.
    std::shared_ptr<IMediaEncodingProperties> GetMediaStreamProperties(MediaStreamType streamType) const;

    std::shared_ptr<media::TorchControl> TorchControl() const;
    std::shared_ptr<media::ZoomControl> ZoomControl() const;
    std::shared_ptr<media::FocusControl> FocusControl() const;
    std::shared_ptr<media::RegionsOfInterestControl> RegionsOfInterestControl() const;

private:
    std::shared_ptr<detail::CaptureSession> _session;
};

} // namespace vek::media
