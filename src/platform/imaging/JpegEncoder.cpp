/*
 * Compresses I420 planes with TurboJPEG. Both public functions go through CompressPlanes, which
 * owns the library's buffer and passes a view of it to a callback that makes the returned copy.
 * EncodeCameraJpeg first samples a preview from the planes and wraps it in an EXIF segment, then
 * places that segment while it copies the compressed frame.
 */
#include "platform/imaging/JpegEncoder.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/ImageLimits.h"
#include "platform/imaging/RgbImage.h"
#include "platform/imaging/TurboJpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vek::imaging {

namespace {
using foundation::ErrorKind;

constexpr int kPreviewEdge = 160;
constexpr int kPreviewQuality = 80;
// 2x2 taps per preview pixel keep the preview's cost small next to the encode of the frame.
constexpr int kPreviewTaps = 2;

struct TjBufferDeleter {
    void operator()(unsigned char* buffer) const noexcept { tjFree(buffer); }
};

// Chroma planes are half as wide, rounded up: a width of 5 needs a StrideUV of at least 3.
void CheckPlanes(const YuvPlanes& image) {
    if (image.Y == nullptr || image.U == nullptr || image.V == nullptr || image.Width <= 0 ||
        image.Height <= 0 || image.Width > kMaxImageSide || image.Height > kMaxImageSide ||
        image.StrideY < image.Width || image.StrideUV < (image.Width + 1) / 2) {
        foundation::Throw(ErrorKind::InvalidArgument, "the image planes are empty or malformed");
    }
}

// Encodes into TurboJPEG's buffer and hands it to `take`, so the caller decides the one copy.
template <class Take> auto CompressPlanes(const YuvPlanes& image, int quality, Take take) {
    CheckPlanes(image);
    const unsigned char* planes[3] = {image.Y, image.U, image.V};
    const int strides[3] = {image.StrideY, image.StrideUV, image.StrideUV};
    // A null pointer with flags of 0 lets TurboJPEG allocate the buffer, which must then be
    // released with tjFree.
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    tjhandle handle = ThreadCompressor();
    const int rc = tjCompressFromYUVPlanes(handle, planes, image.Width, strides, image.Height, TJSAMP_420,
                                           &raw, &size, std::clamp(quality, 1, 100), 0);
    // Owned before rc is checked, so the throw below frees it too.
    std::unique_ptr<unsigned char, TjBufferDeleter> buffer(raw);
    if (rc != 0) {
        foundation::Throw(ErrorKind::General, std::string("JPEG encoding failed: ") + tjGetErrorStr2(handle));
    }
    // The buffer is freed on return, so `take` must copy the bytes and not return the span itself.
    return take(std::span<const uint8_t>(raw, size));
}
} // namespace

std::vector<uint8_t> EncodeJpeg(const YuvPlanes& image, int quality) {
    return CompressPlanes(image, quality, [](std::span<const uint8_t> jpeg) {
        return std::vector<uint8_t>(jpeg.begin(), jpeg.end());
    });
}

std::vector<uint8_t> EncodeCameraJpeg(const YuvPlanes& image, int quality, const CaptureMetadata& metadata) {
    // Checked here as well because the preview reads the planes before CompressPlanes gets to its
    // own check.
    CheckPlanes(image);
    int previewW = 0, previewH = 0;
    FitToEdge(image.Width, image.Height, kPreviewEdge, previewW, previewH);
    const std::vector<uint8_t> preview =
        EncodeRgb(SampleYuvToRgb(image, previewW, previewH, kPreviewTaps), kPreviewQuality);
    const std::vector<uint8_t> app1 = BuildExifApp1(image.Width, image.Height, preview, metadata);

    return CompressPlanes(image, quality, [&](std::span<const uint8_t> jpeg) {
        // The EXIF segment follows the start-of-image marker directly, in place of the JFIF one.
        size_t rest = 2;
        if (jpeg.size() > 11 && jpeg[2] == 0xFF && jpeg[3] == 0xE0 && std::memcmp(&jpeg[6], "JFIF", 5) == 0) {
            // The length field counts itself but not the marker, hence 4 + length: a length of 16
            // gives 20. Without a JFIF segment only the start-of-image marker is skipped.
            rest = 4 + ((static_cast<size_t>(jpeg[4]) << 8) | jpeg[5]);
        }
        std::vector<uint8_t> out;
        out.reserve(2 + app1.size() + jpeg.size() - rest);
        out.insert(out.end(), jpeg.begin(), jpeg.begin() + 2);
        out.insert(out.end(), app1.begin(), app1.end());
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(rest), jpeg.end());
        return out;
    });
}

} // namespace vek::imaging
