/*
 * Loads a whole encoded image into a shared, immutable buffer and has an executor inspect it as a
 * JPEG before a decoder is made from the buffer and the reported size. CreateAsync is a coroutine,
 * so a failed check does not throw at the call but surfaces when the task is awaited or its result
 * taken.
 */
#include "platform/imaging/BitmapDecoder.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/imaging/TurboJpeg.h"

#include <string>

namespace vek::imaging {

using foundation::ErrorKind;

// Public so that make_shared can reach it; the private Token type steers callers to CreateAsync.
BitmapDecoder::BitmapDecoder(Token, std::shared_ptr<const std::vector<uint8_t>> encoded, uint32_t width,
                             uint32_t height)
    : _encoded(std::move(encoded)), _width(width), _height(height) {}

foundation::Task<std::shared_ptr<BitmapDecoder>>
BitmapDecoder::CreateAsync(std::shared_ptr<storage::IRandomAccessStream> stream) {
    if (!stream || stream->IsClosed() || !stream->CanRead()) {
        foundation::Throw(ErrorKind::InvalidArgument, "BitmapDecoder needs an open, readable stream");
    }
    // Checked before anything is read, so an oversized stream costs no memory. A size of exactly
    // MaxEncodedBytes passes.
    if (stream->Size() > MaxEncodedBytes) {
        foundation::Throw(ErrorKind::InvalidArgument,
                          "the stream is too large to be an image the decoder accepts");
    }
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    if (auto* memory = dynamic_cast<storage::InMemoryRandomAccessStream*>(stream.get())) {
        // A captured photo: one copy of the buffer, whatever the position (which is left at the end,
        // as a read to the end leaves it).
        encoded = std::make_shared<const std::vector<uint8_t>>(memory->Snapshot());
        memory->Seek(encoded->size());
    } else {
        // The coroutine's own shared_ptr parameter keeps the stream alive while this read is
        // suspended.
        encoded = std::make_shared<const std::vector<uint8_t>>(co_await storage::ReadAllAsync(*stream));
    }
    // The work is a named local: no temporary lives across the suspension.
    auto inspect = [encoded] {
        std::string whyNot;
        const auto info = InspectJpeg(*encoded, &whyNot);
        if (!info) {
            foundation::Throw(ErrorKind::InvalidArgument,
                              "the stream does not hold a decodable image: " + whyNot);
        }
        return ScaledSize{info->Width, info->Height};
    };
    const auto size = co_await foundation::RunOnExecutorAsync(std::move(inspect));
    co_return std::make_shared<BitmapDecoder>(Token{}, std::move(encoded), static_cast<uint32_t>(size.Width),
                                              static_cast<uint32_t>(size.Height));
}

} // namespace vek::imaging
