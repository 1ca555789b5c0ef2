// libFuzzer target for everything that reads untrusted image data: the header check of the
// bitmap decoder, the RGBA decoder, the thumbnailer and the orientation rewrite.
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/ImageDecoder.h"
#include "platform/imaging/JpegLayout.h"
#include "platform/imaging/Thumbnailer.h"
#include "platform/storage/RandomAccessStream.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>

using namespace vek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);

    // The header check; with the inline executor and no dispatcher the task completes at once.
    bool decodable = false;
    {
        auto stream = std::make_shared<storage::InMemoryRandomAccessStream>();
        stream->Write(bytes);
        stream->Seek(size / 2);
        auto task = imaging::BitmapDecoder::CreateAsync(stream);
        try {
            decodable = task.IsDone() && task.Get() != nullptr;
        } catch (const std::exception&) {
        }
    }

    (void)imaging::MakeJpegThumbnail(bytes, 80);
    (void)imaging::DecodeJpegToRgba(bytes, 100);
    // A full-size decode only for small images, so one run stays fast; the limits themselves are
    // exercised by the scaled decodes above.
    if (const auto layout = imaging::ParseJpegLayout(bytes);
        layout && static_cast<uint64_t>(layout->Width) * layout->Height <= 1u << 20) {
        (void)imaging::DecodeJpegToRgba(bytes);
    }
    if (decodable) {
        try {
            (void)imaging::WriteJpegOrientation(bytes, 6);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
