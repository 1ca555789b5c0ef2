// An encoder that writes a decoder's image in the decoder's format, with new metadata, to a stream.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/BitmapProperties.h"
#include "platform/storage/RandomAccessStream.h"

#include <memory>

namespace vek::imaging {

class BitmapEncoder : public std::enable_shared_from_this<BitmapEncoder> {
    struct Token {};

public:
    // Fails with InvalidArgument for a missing or unwritable stream or a missing decoder.
    static foundation::Task<std::shared_ptr<BitmapEncoder>>
    CreateForTranscodingAsync(std::shared_ptr<storage::IRandomAccessStream> output,
                              std::shared_ptr<BitmapDecoder> decoder);

    BitmapEncoder(Token, std::shared_ptr<storage::IRandomAccessStream> output,
                  std::shared_ptr<BitmapDecoder> decoder);

    // The properties written with the image.
    imaging::BitmapProperties& BitmapProperties() noexcept { return _properties; }

    // Writes the image with its properties at the output stream's position and flushes the stream.
    // A JPEG is transcoded losslessly: the data from its start-of-scan marker on is copied unchanged
    // and only the EXIF segment is rewritten. Nothing is written when the image cannot be produced.
    // A second flush fails with InvalidState.
    foundation::Task<void> FlushAsync();

private:
    std::shared_ptr<storage::IRandomAccessStream> _output;
    std::shared_ptr<BitmapDecoder> _decoder;
    imaging::BitmapProperties _properties;
    bool _flushed = false;
};

} // namespace vek::imaging
