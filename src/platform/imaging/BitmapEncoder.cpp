/*
 * Pairs a decoder's encoded bytes with new properties and writes the result to an output stream.
 * CreateForTranscodingAsync checks both ends, the caller then sets properties, and FlushAsync does
 * the work once: it rewrites the orientation on an executor, then writes and flushes the stream.
 */
#include "platform/imaging/BitmapEncoder.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/imaging/ExifMetadata.h"

namespace vek::imaging {

using foundation::ErrorKind;

BitmapEncoder::BitmapEncoder(Token, std::shared_ptr<storage::IRandomAccessStream> output,
                             std::shared_ptr<BitmapDecoder> decoder)
    : _output(std::move(output)), _decoder(std::move(decoder)) {}

foundation::Task<std::shared_ptr<BitmapEncoder>>
BitmapEncoder::CreateForTranscodingAsync(std::shared_ptr<storage::IRandomAccessStream> output,
                                         std::shared_ptr<BitmapDecoder> decoder) {
    if (!output || output->IsClosed() || !output->CanWrite()) {
        foundation::Throw(ErrorKind::InvalidArgument,
                          "the transcoding encoder needs an open, writable output stream");
    }
    if (!decoder) {
        foundation::Throw(ErrorKind::InvalidArgument, "the transcoding encoder needs a decoder");
    }
    co_return std::make_shared<BitmapEncoder>(Token{}, std::move(output), std::move(decoder));
}

foundation::Task<void> BitmapEncoder::FlushAsync() {
    auto self = shared_from_this(); // the encoder lives until its flush ends
    if (_flushed) {
        foundation::Throw(ErrorKind::InvalidState, "the encoder has already been flushed");
    }
    // Set before the first suspension, so a second call made while this one is still waiting is
    // refused. It is not reset on failure, so a failed flush cannot be repeated on the same
    // encoder.
    _flushed = true;
    auto encoded = _decoder->EncodedData();
    // Read before suspending: properties changed after this call has started do not affect the
    // output.
    const auto orientation = _properties.Orientation();
    // The work is a named local: no temporary lives across the suspension.
    auto transcode = [encoded, orientation] {
        // Without an orientation the encoded bytes are passed on as an unchanged copy.
        return orientation ? WriteJpegOrientation(*encoded, *orientation) : *encoded;
    };
    auto bytes = co_await foundation::RunOnExecutorAsync(std::move(transcode));
    // Reached only once the complete output exists, so an error while producing it leaves the
    // stream untouched.
    co_await _output->WriteAsync(std::move(bytes));
    co_await _output->FlushAsync();
}

} // namespace vek::imaging
