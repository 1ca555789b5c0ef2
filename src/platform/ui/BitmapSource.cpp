/*
 * Turns an encoded stream into RGBA pixels in two awaited steps, reading and then decoding, and
 * stores them through SetPixels. SetPixels checks its input before changing a member, so a failure
 * leaves the earlier image in place.
 */
#include "platform/ui/BitmapSource.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/ui/ImageDecoding.h"

namespace vek::ui {

foundation::Task<void> BitmapSource::SetSourceAsync(std::shared_ptr<storage::IRandomAccessStream> stream) {
    if (!stream) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "SetSourceAsync needs a stream");
    }
    // Held in the coroutine frame so that an object owned by a shared_ptr survives both waits.
    auto keep = weak_from_this().lock();
    std::vector<uint8_t> bytes = co_await storage::ReadAllAsync(*stream);
    // Decoding is blocking work: it runs on the executor, and the pixels are set back on this thread.
    auto encoded = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    auto decode = [encoded] { return detail::DecodeImage(*encoded); };
    detail::DecodedImage image = co_await foundation::RunOnExecutorAsync(std::move(decode));
    SetPixels(image.Width, image.Height, std::move(image.Rgba));
}

void BitmapSource::SetPixels(int32_t width, int32_t height, std::vector<uint8_t> rgba) {
    // A 2 by 3 image needs 24 bytes. The sizes are widened before multiplying, so the product is
    // not limited to int32_t.
    if (width < 0 || height < 0 ||
        (!rgba.empty() && rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "the pixel buffer does not match the size");
    }
    _width = width;
    _height = height;
    _pixels = rgba.empty() ? nullptr : std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
    ++_generation;
}

} // namespace vek::ui
