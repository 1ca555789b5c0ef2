/*
 * Answers size queries for an image known only by its address by reading the file's header once
 * and keeping the result. Once SetPixels has succeeded, or when there is no address, the base
 * class's size is used instead.
 */
#include "platform/ui/BitmapImage.h"

#include "platform/ui/ImageDecoding.h"
#include "platform/ui/Package.h"

namespace vek::ui {

void BitmapImage::ProbeHeader() const {
    if (_probed) {
        return;
    }
    // Set before the attempt, so a failed probe is not repeated on later queries.
    _probed = true;
    if (!_uri) {
        return;
    }
    try {
        if (auto size = detail::ProbeImageFileSize(Package::ResolvePath(*_uri))) {
            _probedWidth = size->first;
            _probedHeight = size->second;
        }
    } catch (const foundation::PlatformError&) {
        // An address outside the package: the size stays unknown.
    }
}

int32_t BitmapImage::PixelWidth() const {
    if (Generation() != 0 || !_uri) {
        return BitmapSource::PixelWidth();
    }
    ProbeHeader();
    return _probedWidth;
}

int32_t BitmapImage::PixelHeight() const {
    if (Generation() != 0 || !_uri) {
        return BitmapSource::PixelHeight();
    }
    ProbeHeader();
    return _probedHeight;
}

} // namespace vek::ui
