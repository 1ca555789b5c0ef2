// Orientation arithmetic: degrees and photo tags from the device and display orientations, the
// camera's own orientation, and the preview rotation handed to the camera service.
#include "app/MainPage/MainPage.h"

namespace VEK {

using devices::DisplayOrientations;
using devices::SimpleOrientation;

int MainPage::ConvertDeviceOrientationToDegrees(SimpleOrientation orientation) {
    switch (orientation) {
    case SimpleOrientation::Rotated90DegreesCounterclockwise:
        return 90;
    case SimpleOrientation::Rotated180DegreesCounterclockwise:
        return 180;
    case SimpleOrientation::Rotated270DegreesCounterclockwise:
        return 270;
    default:
        return 0;
    }
}

int MainPage::ConvertDisplayOrientationToDegrees(DisplayOrientations orientation) {
    // Compared for equality with single flags: a combination of flags is none of them.
    switch (orientation) {
    case DisplayOrientations::Portrait:
        return 90;
    case DisplayOrientations::LandscapeFlipped:
        return 180;
    case DisplayOrientations::PortraitFlipped:
        return 270;
    default:
        return 0;
    }
}

PhotoOrientation MainPage::ConvertOrientationToPhotoOrientation(SimpleOrientation orientation) {
    switch (orientation) {
    case SimpleOrientation::Rotated90DegreesCounterclockwise:
        return PhotoOrientation::Rotate90;
    case SimpleOrientation::Rotated180DegreesCounterclockwise:
        return PhotoOrientation::Rotate180;
    case SimpleOrientation::Rotated270DegreesCounterclockwise:
        return PhotoOrientation::Rotate270;
    default:
        return PhotoOrientation::Normal;
    }
}

SimpleOrientation MainPage::GetCameraOrientation() const {
    if (_externalCamera) {
        return SimpleOrientation::NotRotated;
    }
    SimpleOrientation result = _deviceOrientation.load();
    if (_displayInformation->NativeOrientation() == DisplayOrientations::Portrait) {
        // A native-portrait device's camera sensor is mounted a quarter turn from the display.
        switch (result) {
        case SimpleOrientation::NotRotated:
            result = SimpleOrientation::Rotated270DegreesCounterclockwise;
            break;
        case SimpleOrientation::Rotated90DegreesCounterclockwise:
            result = SimpleOrientation::NotRotated;
            break;
        case SimpleOrientation::Rotated180DegreesCounterclockwise:
            result = SimpleOrientation::Rotated90DegreesCounterclockwise;
            break;
        case SimpleOrientation::Rotated270DegreesCounterclockwise:
            result = SimpleOrientation::Rotated180DegreesCounterclockwise;
            break;
        default:
            break;
        }
    }
    if (_mirroringPreview) {
        if (result == SimpleOrientation::Rotated90DegreesCounterclockwise) {
            result = SimpleOrientation::Rotated270DegreesCounterclockwise;
        } else if (result == SimpleOrientation::Rotated270DegreesCounterclockwise) {
            result = SimpleOrientation::Rotated90DegreesCounterclockwise;
        }
    }
    return result;
}

foundation::Task<void> MainPage::SetPreviewRotationAsync() {
    if (_externalCamera) {
        co_return;
    }
    int degrees = ConvertDisplayOrientationToDegrees(_displayOrientation.load());
    if (_mirroringPreview) {
        degrees = (360 - degrees) % 360;
    }
    // Held for the whole operation: this may run on the display event's thread while the UI
    // thread releases the camera.
    auto capture = Capture();
    if (!capture) {
        co_return; // released on the UI thread since the caller looked at the preview
    }
    auto properties =
        capture->VideoDeviceController()->GetMediaStreamProperties(media::MediaStreamType::VideoPreview);
    properties->Properties().Add(RotationKey, foundation::PropertyValue::CreateInt32(degrees));
    co_await capture->SetEncodingPropertiesAsync(media::MediaStreamType::VideoPreview, properties, nullptr);
}

} // namespace VEK
