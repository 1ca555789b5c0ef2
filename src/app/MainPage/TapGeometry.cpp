// Where the camera picture lies inside the preview element, and a tap turned into a focus region
// normalised to the camera frame. Fields are single precision; the arithmetic is double.
#include "app/MainPage/MainPage.h"

#include <algorithm>

namespace VEK {

using devices::DisplayOrientations;

// Fits the stream into the element with its aspect ratio kept and centres it, so the bars beside
// or above the picture lie outside the result. A camera must be held, since its controller is
// asked before anything else.
foundation::Rect MainPage::GetPreviewStreamRectInControl() const {
    foundation::Rect result;
    auto properties = std::dynamic_pointer_cast<media::VideoEncodingProperties>(
        Capture()->VideoDeviceController()->GetMediaStreamProperties(media::MediaStreamType::VideoPreview));
    if (!PreviewControl) {
        return result;
    }
    // Without a laid-out element or a known stream size there is no ratio to compute, and the
    // default rectangle is returned.
    if (PreviewControl->ActualHeight() < 1.0 || PreviewControl->ActualWidth() < 1.0) {
        return result;
    }
    if (!properties || properties->Height() == 0 || properties->Width() == 0) {
        return result;
    }
    double streamWidth = properties->Width();
    double streamHeight = properties->Height();
    auto orientation = _displayOrientation.load();
    if (orientation == DisplayOrientations::Portrait || orientation == DisplayOrientations::PortraitFlipped) {
        // In the portrait orientations the picture is shown turned by a quarter.
        std::swap(streamWidth, streamHeight);
    }
    result.Width = static_cast<float>(PreviewControl->ActualWidth());
    result.Height = static_cast<float>(PreviewControl->ActualHeight());
    // An element wider in proportion than the stream gets bars left and right, otherwise above and
    // below. For 800x480 and a 640x480 stream, 1.67 > 1.33 gives a width of 640 and X = 80, with
    // the full height kept.
    if (PreviewControl->ActualWidth() / PreviewControl->ActualHeight() > streamWidth / streamHeight) {
        double width = (PreviewControl->ActualHeight() / streamHeight) * streamWidth;
        result.X = static_cast<float>((PreviewControl->ActualWidth() - width) * 0.5);
        result.Width = static_cast<float>(width);
    } else {
        double height = (PreviewControl->ActualWidth() / streamWidth) * streamHeight;
        result.Y = static_cast<float>((PreviewControl->ActualHeight() - height) * 0.5);
        result.Height = static_cast<float>(height);
    }
    return result;
}

// The tap is the centre of a region of the given size, in the same coordinates as previewRect.
// Both sides of previewRect must be above zero, because they become divisors below.
foundation::Rect MainPage::ConvertUiTapToPreviewRect(foundation::Point tap, foundation::Size size,
                                                     foundation::Rect previewRect) const {
    double left = tap.X - size.Width * 0.5;
    double top = tap.Y - size.Height * 0.5;

    switch (_displayOrientation.load()) {
    case DisplayOrientations::Portrait: {
        double turnedLeft = top;
        double turnedTop = previewRect.Width - left;
        left = turnedLeft;
        top = turnedTop;
        break;
    }
    case DisplayOrientations::LandscapeFlipped:
        left = previewRect.Width - left;
        top = previewRect.Height - top;
        break;
    case DisplayOrientations::PortraitFlipped: {
        double turnedLeft = previewRect.Width - top;
        double turnedTop = left;
        left = turnedLeft;
        top = turnedTop;
        break;
    }
    default:
        break;
    }

    double frameWidth, frameHeight, frameLeft, frameTop;
    auto orientation = _displayOrientation.load();
    // A quarter turn lays the frame's width along the preview's height, so the sides and the
    // offsets trade places together.
    if (orientation == DisplayOrientations::Portrait || orientation == DisplayOrientations::PortraitFlipped) {
        frameWidth = previewRect.Height;
        frameHeight = previewRect.Width;
        frameLeft = previewRect.Top();
        frameTop = previewRect.Left();
    } else {
        frameWidth = previewRect.Width;
        frameHeight = previewRect.Height;
        frameLeft = previewRect.Left();
        frameTop = previewRect.Top();
    }

    double normalWidth = size.Width / frameWidth;
    double normalHeight = size.Height / frameHeight;
    // In the default case, a tap at (400, 240) with a 64x48 region and a preview of 640x480 at X =
    // 80 has left = 368, so x = (368 - 80) / 640 = 0.45.
    double x = (left - frameLeft) / frameWidth;
    x = std::max(x, 0.0);
    // The limit leaves room for the region itself: at a width of 0.1, x stops at 0.9 and the right
    // edge at 1. This holds only while the region is no larger than the frame, as a normalWidth
    // above 1 would make x negative.
    x = std::min(1 - normalWidth, x);
    double y = (top - frameTop) / frameHeight;
    y = std::max(y, 0.0);
    y = std::min(1 - normalHeight, y);
    return foundation::Rect(x, y, normalWidth, normalHeight);
}

} // namespace VEK
