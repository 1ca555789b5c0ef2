// The one wrapper of TurboJPEG: RAII handles, checked header inspection and scaled decoding.
#pragma once

#include "platform/imaging/JpegLayout.h"
#include "platform/imaging/RgbImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vek::imaging {

struct TjHandleDeleter {
    void operator()(void* handle) const noexcept;
};
using TjHandle = std::unique_ptr<void, TjHandleDeleter>;

// This thread's compressor and decompressor (made on first use; a handle is not thread-safe).
void* ThreadCompressor();
void* ThreadDecompressor();

struct JpegInfo {
    int Width = 0;
    int Height = 0;
    int Subsampling = 0; // TJSAMP_*
    JpegLayout Layout;
};

// Checks that the data is a JPEG whose header TurboJPEG accepts and that keeps the limits of
// ImageLimits.h. nullopt, with a reason, otherwise. Nothing is decoded.
std::optional<JpegInfo> InspectJpeg(std::span<const uint8_t> jpeg, std::string* whyNot = nullptr);

// The size a decode at the smallest DCT scale keeping the longer edge >= minEdge gives (full size
// when minEdge <= 0 or when even full size is smaller).
struct ScaledSize {
    int Width = 0;
    int Height = 0;
};
ScaledSize PickDctScale(int width, int height, int minEdge);

// Decodes at that scale into `channels` (3: RGB, 4: RGBA) bytes per pixel, refusing outputs over
// kMaxDecodedBytes. Warnings (a truncated scan) still give the picture; errors give nullopt.
std::optional<RgbImage> DecodeScaled(std::span<const uint8_t> jpeg, const JpegInfo& info, int minEdge,
                                     int channels);

// Encodes packed RGB as a 4:2:0 JPEG.
std::vector<uint8_t> EncodeRgb(const RgbImage& image, int quality);

} // namespace vek::imaging
