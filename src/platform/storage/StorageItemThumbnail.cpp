/*
 * Keeps the process-wide thumbnail scale and presents encoded picture bytes as a read-only stream
 * over an in-memory one.
 */
#include "platform/storage/StorageItemThumbnail.h"

#include "platform/foundation/PlatformError.h"

#include <atomic>
#include <cmath>

namespace vek::storage {

namespace {
std::atomic<double> thumbnailScale{1.0};
}

void SetThumbnailScale(double scale) {
    // NaN needs the isfinite test, because NaN <= 0.0 is false.
    if (!std::isfinite(scale) || scale <= 0.0) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "the thumbnail scale must be positive");
    }
    thumbnailScale.store(scale);
}

double ThumbnailScale() {
    return thumbnailScale.load();
}

StorageItemThumbnail::StorageItemThumbnail(std::vector<uint8_t> jpeg) {
    _data.Write(jpeg);
    // Writing moved the position to the end; reading must start at the first byte.
    _data.Seek(0);
}

foundation::Task<void> StorageItemThumbnail::WriteAsync(std::vector<uint8_t>) {
    foundation::Throw(foundation::ErrorKind::AccessDenied, "a thumbnail is read-only");
    // Never reached, but it makes the function a coroutine, so the exception travels in the task
    // instead of leaving the call directly.
    co_return;
}

} // namespace vek::storage
