#include "platform/media/VideoDeviceController.h"

#include "platform/foundation/PlatformError.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/ImageEncodingProperties.h"
#include "platform/media/RotationKey.h"
#include "platform/media/VideoEncodingProperties.h"

namespace vek::media {

std::shared_ptr<IMediaEncodingProperties>
VideoDeviceController::GetMediaStreamProperties(MediaStreamType streamType) const {
    auto camera = _session->Camera("GetMediaStreamProperties");
    switch (streamType) {
    case MediaStreamType::VideoPreview:
    case MediaStreamType::VideoRecord: {
        bool preview = streamType == MediaStreamType::VideoPreview;
        auto stream =
            camera->Stream(preview ? hardware::CameraStream::Preview : hardware::CameraStream::Record);
        auto properties = std::make_shared<VideoEncodingProperties>(
            static_cast<uint32_t>(stream.Width), static_cast<uint32_t>(stream.Height), stream.Subtype,
            static_cast<uint32_t>(stream.FramesPerSecond));
        if (preview) {
            if (auto rotation = camera->ReportedPreviewRotation()) {
                properties->Properties().Insert(RotationKey,
                                                foundation::PropertyValue::CreateInt32(*rotation));
            }
        }
        return properties;
    }
    case MediaStreamType::Photo: {
        auto stream = camera->Stream(hardware::CameraStream::Photo);
        auto properties = ImageEncodingProperties::CreateJpeg();
        properties->Width(static_cast<uint32_t>(stream.Width));
        properties->Height(static_cast<uint32_t>(stream.Height));
        return properties;
    }
    case MediaStreamType::Audio:
        break;
    }
    foundation::Throw(foundation::ErrorKind::NotSupported,
                      "GetMediaStreamProperties: the camera has no audio stream");
}

std::shared_ptr<media::TorchControl> VideoDeviceController::TorchControl() const {
    _session->Camera("VideoDeviceController.TorchControl");
    return std::make_shared<media::TorchControl>(_session);
}

std::shared_ptr<media::ZoomControl> VideoDeviceController::ZoomControl() const {
    _session->Camera("VideoDeviceController.ZoomControl");
    return std::make_shared<media::ZoomControl>(_session);
}

std::shared_ptr<media::FocusControl> VideoDeviceController::FocusControl() const {
    _session->Camera("VideoDeviceController.FocusControl");
    return std::make_shared<media::FocusControl>(_session);
}

std::shared_ptr<media::RegionsOfInterestControl> VideoDeviceController::RegionsOfInterestControl() const {
    _session->Camera("VideoDeviceController.RegionsOfInterestControl");
    return std::make_shared<media::RegionsOfInterestControl>(_session);
}

} // namespace vek::media
