/*
 * Turns a JPEG or an I420 frame into a small upright JPEG. Both paths share one order: shrink to
 * the target edge, turn, then encode, so the turn touches few pixels. A JPEG is inspected first
 * and then decoded from its EXIF preview or, failing that, from the main image. The JPEG path
 * reports failure as nullopt, while the frame path throws.
 */
#include "platform/imaging/Thumbnailer.h"

#include "platform/foundation/PlatformError.h"
#include "platform/imaging/ExifMetadata.h"
#include "platform/imaging/ImageLimits.h"
#include "platform/imaging/RgbImage.h"
#include "platform/imaging/TurboJpeg.h"

#include <algorithm>
#include <cstdlib>

namespace vek::imaging {

namespace {
using foundation::ErrorKind;

constexpr int kThumbnailQuality = 85;
constexpr int kMaxThumbnailEdge = 4096;

// A preview is used only when it shows the same picture: its aspect matches the image's within
// about two preview pixels.
bool SameAspect(int previewW, int previewH, int width, int height) {
    // Cross-multiplying in 64 bits avoids division and int overflow. For a 160x120 preview, a
    // 4000x3000 image gives 0 and passes; a 4000x2250 image gives -120000, beyond the limit of
    // 8000.
    const int64_t cross = static_cast<int64_t>(previewW) * height - static_cast<int64_t>(previewH) * width;
    return std::llabs(cross) <= 2LL * std::max(width, height);
}

std::optional<RgbImage> DecodeForThumbnail(std::span<const uint8_t> jpeg, const JpegInfo& info,
                                           int targetEdge) {
    // The reduced decode lands at or above the target when the image is large enough, and
    // averaging does the rest: 4000x3000 for edge 256 decodes to 500x375, then shrinks to about
    // 256x192.
    auto decoded = DecodeScaled(jpeg, info, targetEdge, 3);
    if (!decoded) {
        return std::nullopt;
    }
    int w = 0, h = 0;
    FitToEdge(decoded->Width, decoded->Height, targetEdge, w, h);
    return ResizeArea(*decoded, w, h);
}
} // namespace

std::optional<std::vector<uint8_t>> MakeJpegThumbnail(std::span<const uint8_t> jpeg, int targetEdge) {
    if (targetEdge <= 0 || targetEdge > kMaxThumbnailEdge) {
        return std::nullopt;
    }
    try {
        const auto info = InspectJpeg(jpeg);
        if (!info) {
            return std::nullopt;
        }
        ExifSummary exif;
        if (!info->Layout.Exif.empty()) {
            exif = ReadExif(info->Layout.Exif).value_or(ExifSummary{});
        }
        std::optional<RgbImage> small;
        if (!exif.Preview.empty()) {
            const auto preview = InspectJpeg(exif.Preview);
            if (preview && std::max(preview->Width, preview->Height) >= targetEdge &&
                SameAspect(preview->Width, preview->Height, info->Width, info->Height)) {
                small = DecodeForThumbnail(exif.Preview, *preview, targetEdge);
            }
        }
        // Also reached when the preview was chosen but failed to decode. The coefficient limit
        // guards the main image alone, so a large progressive photo can still be served by its
        // preview.
        if (!small && info->Layout.CoefficientBytes() <= kMaxThumbnailCoefficientBytes) {
            small = DecodeForThumbnail(jpeg, *info, targetEdge);
        }
        if (!small) {
            return std::nullopt;
        }
        // The orientation comes from the main image's EXIF data, even when the pixels came from
        // the preview.
        return EncodeRgb(ApplyOrientation(std::move(*small), exif.Orientation), kThumbnailQuality);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<uint8_t> MakeFrameThumbnail(const YuvPlanes& frame, int rotationDegrees, int targetEdge) {
    // Chroma rows round up for odd widths: a 641-pixel frame needs a StrideUV of at least 321.
    if (frame.Y == nullptr || frame.U == nullptr || frame.V == nullptr || frame.Width <= 0 ||
        frame.Height <= 0 || frame.StrideY < frame.Width || frame.StrideUV < (frame.Width + 1) / 2) {
        foundation::Throw(ErrorKind::InvalidArgument, "the frame is empty or malformed");
    }
    if (targetEdge <= 0 || targetEdge > kMaxThumbnailEdge) {
        foundation::Throw(ErrorKind::InvalidArgument, "the thumbnail edge must be between 1 and 4096 pixels");
    }
    const int orientation = OrientationForClockwiseRotation(rotationDegrees);
    int w = 0, h = 0;
    // Fitting before the turn is fine because a quarter turn swaps the edges but keeps the longer
    // one's length.
    FitToEdge(frame.Width, frame.Height, targetEdge, w, h);
    return EncodeRgb(ApplyOrientation(SampleYuvToRgb(frame, w, h), orientation), kThumbnailQuality);
}

} // namespace vek::imaging
